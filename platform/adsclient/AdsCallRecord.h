#pragma once
// The calls made on the ads client and what it reported back, in order, for the whole process (emptied by
// the process reset). Lines such as "AdsLoader.requestAds <tag URL>", "AdsManager.initialize",
// "AdsManager.start", "event STARTED", "contentPause", "error <message>".

#include <string>
#include <vector>

namespace AdsClient {

class AdsCallRecord {
  public:
    static void add(std::string line);
    static std::vector<std::string> lines();
    // The lines that start with `prefix`.
    static std::vector<std::string> linesStartingWith(const std::string& prefix);
    static void clear();
};

}  // namespace AdsClient

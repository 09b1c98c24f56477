#pragma once
// The calls made on the ads client and what it reported back, in order: the last `keptLines` of the
// process (emptied by the process reset; each ad played adds some, so that a session of hours keeps no
// more of them than its first minutes). Lines such as "AdsLoader.requestAds <tag URL>",
// "AdsManager.initialize", "AdsManager.start", "event STARTED", "contentPause", "error <message>".

#include <cstddef>
#include <string>
#include <vector>

namespace AdsClient {

class AdsCallRecord {
  public:
    static constexpr std::size_t keptLines = 512;
    static void add(std::string line);
    static std::vector<std::string> lines();
    // The lines that start with `prefix`.
    static std::vector<std::string> linesStartingWith(const std::string& prefix);
    static void clear();
};

}  // namespace AdsClient

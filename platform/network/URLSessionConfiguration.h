#pragma once
// The settings of a session, copied into it when it is made.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/URL.h"

namespace Foundation {

struct URLSessionConfiguration {
    // Longest wait for the next bytes of a request (seconds). The smaller of this and the request's own
    // timeoutInterval applies.
    TimeInterval timeoutIntervalForRequest = 60;
    // Longest time a whole transfer may take.
    TimeInterval timeoutIntervalForResource = 7 * 24 * 3600;
    URLRequest::CachePolicy requestCachePolicy = URLRequest::CachePolicy::useProtocolCachePolicy;
    // Added to every request that does not set the field itself.
    std::vector<std::pair<std::string, std::string>> httpAdditionalHeaders;
    // Set for background configurations. Transfers here always run in the process.
    std::optional<std::string> identifier;

    // A fresh copy of the default settings.
    static URLSessionConfiguration defaultConfiguration() { return {}; }
    static URLSessionConfiguration background(std::string identifier) {
        URLSessionConfiguration c;
        c.identifier = std::move(identifier);
        return c;
    }
};

}  // namespace Foundation

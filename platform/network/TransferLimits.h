#pragma once
// How long each kind of transfer may go on: the longest wait for its next bytes, and the deadline of the
// whole transfer, after which it ends timed out (-1001) however steadily bytes still trickle in. A kind's
// session is made from its limits:
//
//   auto session = URLSession::make(kPictureLimits.configuration());

#include "foundation/URL.h"
#include "network/URLSessionConfiguration.h"

namespace Foundation {

struct TransferLimits {
    TimeInterval idle;      // seconds without bytes
    TimeInterval deadline;  // seconds for the whole transfer

    URLSessionConfiguration configuration() const {
        auto configuration = URLSessionConfiguration::defaultConfiguration();
        applyTo(configuration);
        return configuration;
    }
    void applyTo(URLSessionConfiguration& configuration) const {
        configuration.timeoutIntervalForRequest = idle;
        configuration.timeoutIntervalForResource = deadline;
    }
};

// A reply of the service: a page of JSON or text, a few hundred kilobytes at most.
inline constexpr TransferLimits kReplyLimits{60, 90};
// A cover or another picture.
inline constexpr TransferLimits kPictureLimits{15, 30};
// One transfer of a song or video being played (a seek starts another).
inline constexpr TransferLimits kMediaStreamLimits{30, 20 * 60};
// A song or video downloaded to keep.
inline constexpr TransferLimits kDownloadLimits{60, 60 * 60};

}  // namespace Foundation

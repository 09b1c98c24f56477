/*
 * Turns an event type into the upper-case name that AdEvent hands out and that the ads call record
 * writes after "event ".
 */
#include "adsclient/AdEvent.h"

namespace AdsClient {

std::string adEventTypeName(AdEventType type) {
    // Having no default lets the compiler warn when a new enumerator lacks its case.
    switch (type) {
        case AdEventType::AD_BREAK_READY:
            return "AD_BREAK_READY";
        case AdEventType::CLICKED:
            return "CLICKED";
        case AdEventType::COMPLETE:
            return "COMPLETE";
        case AdEventType::ALL_ADS_COMPLETED:
            return "ALL_ADS_COMPLETED";
        case AdEventType::FIRST_QUARTILE:
            return "FIRST_QUARTILE";
        case AdEventType::LOADED:
            return "LOADED";
        case AdEventType::MIDPOINT:
            return "MIDPOINT";
        case AdEventType::PAUSE:
            return "PAUSE";
        case AdEventType::RESUME:
            return "RESUME";
        case AdEventType::SKIPPED:
            return "SKIPPED";
        case AdEventType::STARTED:
            return "STARTED";
        case AdEventType::THIRD_QUARTILE:
            return "THIRD_QUARTILE";
    }
    // Reached only by a number cast to the type without being an enumerator, such as 2.
    return "UNKNOWN";
}

}  // namespace AdsClient

/*
 * Pairs an ad event's type with its name, looked up on each call.
 */
#pragma once
// An event of a running ad.

#include <string>

namespace AdsClient {

// An entry added without a number takes the previous one plus one: after MIDPOINT that is 15,
// already PAUSE.
enum class AdEventType {
    AD_BREAK_READY = 1,
    CLICKED = 5,
    COMPLETE = 6,
    ALL_ADS_COMPLETED = 7,
    FIRST_QUARTILE = 8,
    LOADED = 13,
    MIDPOINT = 14,
    PAUSE = 15,
    RESUME = 16,
    SKIPPED = 17,
    STARTED = 18,
    THIRD_QUARTILE = 20,
};

// "LOADED", "STARTED", …
std::string adEventTypeName(AdEventType type);

class AdEvent {
  public:
    explicit AdEvent(AdEventType type) : type_(type) {}
    AdEventType type() const { return type_; }
    std::string typeString() const { return adEventTypeName(type_); }

  private:
    AdEventType type_;
};

}  // namespace AdsClient

#pragma once
// What a running ad tells its owner. Every call comes on the main thread.

#include "adsclient/AdError.h"
#include "adsclient/AdEvent.h"

namespace AdsClient {

class AdsManager;

class AdsManagerDelegate {
  public:
    virtual ~AdsManagerDelegate() = default;
    virtual void adsManagerDidReceiveAdEvent(AdsManager& manager, const AdEvent& event) = 0;
    virtual void adsManagerDidReceiveAdError(AdsManager& manager, const AdError& error) = 0;
    virtual void adsManagerDidRequestContentPause(AdsManager& manager) = 0;
    virtual void adsManagerDidRequestContentResume(AdsManager& manager) = 0;
};

}  // namespace AdsClient

#pragma once
// What the loader tells its owner about one ads request. Every call comes on the main thread.

#include <memory>

#include "adsclient/AdError.h"
#include "adsclient/AdsManager.h"

namespace AdsClient {

class AdsLoader;

class AdsLoaderDelegate {
  public:
    virtual ~AdsLoaderDelegate() = default;
    virtual void adsLoaderAdsLoaded(AdsLoader& loader, const std::shared_ptr<AdsManager>& manager) = 0;
    virtual void adsLoaderFailedWithError(AdsLoader& loader, const AdError& error) = 0;
};

}  // namespace AdsClient

#pragma once
// Loads ads. requestAds fetches the request's tag URL (http or https only; at most 3 redirects and 1 MiB
// per document), reads it as an ad document and either follows a wrapper's tag URL (up to 3 wrappers) or
// takes an inline ad's first playable media file. The delegate then gets a manager for the ad, or a failure
// with a message. Each request goes on by itself; the delegate is held weakly.

#include <cstdint>
#include <memory>
#include <string>

#include "adsclient/AdsLoaderDelegate.h"
#include "adsclient/AdsRequest.h"

namespace AdsClient {

struct AdsSettings {};

class AdsLoader : public std::enable_shared_from_this<AdsLoader> {
  public:
    static constexpr int kMaximumWrappers = 3;
    static constexpr int kMaximumRedirects = 3;
    static constexpr std::int64_t kMaximumDocumentBytes = 1 << 20;

    explicit AdsLoader(AdsSettings settings = {}) : settings_(settings) {}

    std::shared_ptr<AdsLoaderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AdsLoaderDelegate> delegate) { delegate_ = std::move(delegate); }

    void requestAds(const AdsRequest& request);

  private:
    void fetch(std::shared_ptr<AdsRequest> request, const std::string& url, int wrappers);
    void failed(const std::string& message);

    [[maybe_unused]] AdsSettings settings_;
    std::weak_ptr<AdsLoaderDelegate> delegate_;
};

}  // namespace AdsClient

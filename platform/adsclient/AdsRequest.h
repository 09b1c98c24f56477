/*
 * Carries the inputs of one ad load, set at construction and read through const accessors
 * afterwards. The container and the playhead are shared with the caller, so both live at least as
 * long as the request does.
 */
#pragma once
// One ask for an ad: its tag URL, where it shows and the content it goes with.

#include <any>
#include <memory>
#include <string>

#include "adsclient/AVPlayerContentPlayhead.h"
#include "adsclient/AdDisplayContainer.h"

namespace AdsClient {

class AdsRequest {
  public:
    // Neither pointer is checked: a null container or playhead is kept and handed back as it came.
    AdsRequest(std::string adTagUrl, std::shared_ptr<AdDisplayContainer> adDisplayContainer,
               std::shared_ptr<AVPlayerContentPlayhead> contentPlayhead, std::any userContext = {})
        : adTagUrl_(std::move(adTagUrl)),
          adDisplayContainer_(std::move(adDisplayContainer)),
          contentPlayhead_(std::move(contentPlayhead)),
          userContext_(std::move(userContext)) {}

    const std::string& adTagUrl() const { return adTagUrl_; }
    const std::shared_ptr<AdDisplayContainer>& adDisplayContainer() const { return adDisplayContainer_; }
    const std::shared_ptr<AVPlayerContentPlayhead>& contentPlayhead() const { return contentPlayhead_; }
    // Empty when the caller gave no context; reading it takes std::any_cast with the exact type
    // stored.
    const std::any& userContext() const { return userContext_; }

  private:
    std::string adTagUrl_;
    std::shared_ptr<AdDisplayContainer> adDisplayContainer_;
    std::shared_ptr<AVPlayerContentPlayhead> contentPlayhead_;
    std::any userContext_;
};

}  // namespace AdsClient

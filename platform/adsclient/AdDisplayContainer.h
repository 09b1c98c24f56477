#pragma once
// Where an ad shows: a container view, and the controller that presents it (held weakly).

#include <memory>

#include "uikit/UIView.h"
#include "uikit/UIViewController.h"

namespace AdsClient {

class AdDisplayContainer {
  public:
    AdDisplayContainer(std::shared_ptr<UIKit::UIView> adContainer,
                       std::weak_ptr<UIKit::UIViewController> viewController)
        : adContainer_(std::move(adContainer)), viewController_(std::move(viewController)) {}

    const std::shared_ptr<UIKit::UIView>& adContainer() const { return adContainer_; }
    std::shared_ptr<UIKit::UIViewController> adContainerViewController() const {
        return viewController_.lock();
    }

  private:
    std::shared_ptr<UIKit::UIView> adContainer_;
    std::weak_ptr<UIKit::UIViewController> viewController_;
};

}  // namespace AdsClient

#pragma once
// What one transition works with: the container, both controllers and views, whether it presents, and
// the controller and view that move (the presented ones when presenting, the dismissed ones otherwise).

#include <memory>

#include "uikit/UIView.h"
#include "uikit/UIViewController.h"

namespace lvt {

struct PresenterTransitionContext {
    std::shared_ptr<UIKit::UIView> containerView;
    UIKit::CGRect initialFrame;
    UIKit::CGRect finalFrame;
    bool isPresenting = true;
    std::shared_ptr<UIKit::UIViewController> fromViewController;
    std::shared_ptr<UIKit::UIViewController> toViewController;
    std::shared_ptr<UIKit::UIView> fromView;
    std::shared_ptr<UIKit::UIView> toView;
    std::shared_ptr<UIKit::UIViewController> animatingViewController;
    std::shared_ptr<UIKit::UIView> animatingView;
};

}  // namespace lvt

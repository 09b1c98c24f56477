#pragma once
// The settings of one presentation, which a Presenter keeps and hands to each PresenterController.

#include <memory>
#include <optional>

#include "ui/BackgroundTapAction.h"
#include "ui/DismissSwipeDirection.h"
#include "ui/KeyboardTranslationType.h"
#include "ui/PresentationType.h"
#include "ui/PresenterShadow.h"
#include "uikit/UIColor.h"
#include "uikit/UIView.h"
#include "uikit/UIVisualEffectView.h"

namespace lvt {

struct PresenterSettings {
    PresentationType presentationType = PresentationType::popup();
    // None: only alert and popup get rounded corners.
    std::optional<bool> roundCorners;
    UIKit::CGFloat cornerRadius = 4;
    // None clears the shadow.
    std::optional<PresenterShadow> dropShadow;
    // A tap on the chrome around the presented view.
    BackgroundTapAction backgroundTap = BackgroundTapAction::dismiss;
    // A vertical pan on the presented view can dismiss it.
    bool dismissOnSwipe = false;
    DismissSwipeDirection dismissOnSwipeDirection = DismissSwipeDirection::defaultDirection;
    // The chrome: the colour at the opacity, or a blur of the style.
    UIKit::UIColor backgroundColor = UIKit::UIColor::black();
    float backgroundOpacity = 0.7f;
    bool blurBackground = false;
    UIKit::UIBlurEffectStyle blurStyle = UIKit::UIBlurEffectStyle::dark;
    // Placed on top of the chrome.
    std::shared_ptr<UIKit::UIView> customBackgroundView;
    KeyboardTranslationType keyboardTranslationType = KeyboardTranslationType::none;
    // Tap and swipe dismissals are animated.
    bool dismissAnimated = true;
    // In window coordinates; none means the whole container.
    std::optional<UIKit::CGRect> contextFrameForPresentation;
    // A tap on the background view outside the context frame.
    BackgroundTapAction outsideContextTap = BackgroundTapAction::passthrough;
};

}  // namespace lvt

#pragma once
// The look of a toast. Every value has the overlay's default; callers change the few they need.

#include <optional>

#include "uikit/NSAttributedString.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"

namespace HUD {

enum class ToastPosition { top, center, bottom };

struct ToastStyle {
    UIKit::UIColor backgroundColor = UIKit::UIColor::white(0, 0.8);
    UIKit::UIColor titleColor = UIKit::UIColor::white();
    UIKit::UIColor messageColor = UIKit::UIColor::white();
    UIKit::UIFont titleFont = UIKit::UIFont::boldSystemFont(16);
    UIKit::UIFont messageFont = UIKit::UIFont::systemFont(16);
    UIKit::NSTextAlignment titleAlignment = UIKit::NSTextAlignment::left;
    UIKit::NSTextAlignment messageAlignment = UIKit::NSTextAlignment::left;
    // Widest a toast gets, as a share of its host's width.
    double maxWidthPercentage = 0.8;
    UIKit::CGFloat horizontalPadding = 10;
    UIKit::CGFloat verticalPadding = 10;
    UIKit::CGFloat cornerRadius = 10;
    // Side of the square of the activity indicator.
    UIKit::CGFloat activitySize = 100;
    // Fade in and out, in seconds.
    double fadeDuration = 0.2;
};

}  // namespace HUD

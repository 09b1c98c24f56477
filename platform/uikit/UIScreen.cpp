/*
 * Holds the process's single screen and device, each created on first use together with a
 * registered reset. Rotation swaps the stored size and passes the new bounds to the application's
 * windows.
 */
#include "uikit/UIScreen.h"

#include <sys/utsname.h>
#include <cstdio>

#include "foundation/ProcessReset.h"
#include "uikit/UIApplication.h"
#include "uikit/UIWindow.h"

namespace UIKit {

UIScreen::UIScreen() {}

UIScreen& UIScreen::main() {
    // Never deleted, so the returned reference and the pointer captured by the reset stay valid.
    static UIScreen* screen = [] {
        auto* s = new UIScreen();
        Foundation::ProcessReset::add("UIKit.UIScreen", [s] { s->reset(); });
        return s;
    }();
    return *screen;
}

CGRect UIScreen::nativeBounds() const {
    if (nativeSet_)
        return nativeBounds_;
    // The shorter side becomes the width, so a rotated 667 x 375 screen at scale 2 still gives 750
    // x 1334.
    CGFloat w = std::min(size_.width, size_.height), h = std::max(size_.width, size_.height);
    return {0, 0, w * scale_, h * scale_};
}

void UIScreen::rotate() {
    size_ = {size_.height, size_.width};
    // Full-screen windows follow the screen and lay out again.
    for (const auto& w : UIApplication::shared().windows()) {
        w->setFrame(bounds());
        w->layoutIfNeeded();
    }
}

void UIScreen::reset() {
    size_ = {375, 667};
    scale_ = 2;
    nativeSet_ = false;
}

UIDevice& UIDevice::current() {
    static UIDevice* device = [] {
        auto* d = new UIDevice();
        Foundation::ProcessReset::add("UIKit.UIDevice", [d] { d->reset(); });
        return d;
    }();
    return *device;
}

bool UIDevice::isAtLeast(int major, int minor) const {
    int ma = 0, mi = 0;
    // Parts that cannot be read stay 0: "13" counts as 13.0.
    std::sscanf(systemVersion_.c_str(), "%d.%d", &ma, &mi);
    // The minor number matters only when the majors are equal: 14.0 is at least 13.2.
    return ma > major || (ma == major && mi >= minor);
}

std::string UIDevice::modelIdentifier() const {
    if (!model_.empty())
        return model_;
    struct utsname u {};
    if (uname(&u) != 0)
        return "unknown";
    return u.machine;
}

void UIDevice::reset() {
    *this = UIDevice();
}

}  // namespace UIKit

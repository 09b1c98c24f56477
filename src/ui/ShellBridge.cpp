/*
 * Answers each query from a provider function if one is set, and otherwise from a built-in
 * fallback. The providers are kept as process-wide state obtained through ProcessReset, and they
 * run on every call, so results are not cached here.
 */
#include "ui/ShellBridge.h"

#include "foundation/ProcessReset.h"
#include "uikit/UIApplication.h"
#include "uikit/UIWindow.h"

namespace lvt {

namespace {

struct Providers {
    std::function<UIKit::CGFloat()> bottomSafeHeight;
    std::function<UIKit::UIColor()> accentColor;
};

Providers& providers() {
    return Foundation::ProcessReset::state<Providers>("lvt.ShellBridge");
}

}  // namespace

UIKit::CGFloat ShellBridge::bottomSafeHeight() {
    // An empty function counts as no provider, so setting one brings the fallback back.
    if (providers().bottomSafeHeight)
        return providers().bottomSafeHeight();
    auto window = UIKit::UIApplication::shared().keyWindow();
    // With no key window the inset is 0.
    return window ? window->safeAreaInsets().bottom : 0;
}

void ShellBridge::setBottomSafeHeightProvider(std::function<UIKit::CGFloat()> provider) {
    providers().bottomSafeHeight = std::move(provider);
}

UIKit::UIColor ShellBridge::accentColor() {
    if (providers().accentColor)
        return providers().accentColor();
    return UIKit::UIColor::fromRGB(0xFF2D55);
}

void ShellBridge::setAccentColorProvider(std::function<UIKit::UIColor()> provider) {
    providers().accentColor = std::move(provider);
}

}  // namespace lvt

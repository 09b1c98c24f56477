#include "uikit/UIGraphics.h"

#include <vector>

#include "foundation/ProcessReset.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"

namespace UIKit {

namespace {
std::vector<std::unique_ptr<CGContext>>& stack() {
    static auto* s = [] {
        auto* v = new std::vector<std::unique_ptr<CGContext>>();
        Foundation::ProcessReset::add("UIKit.UIGraphics", [v] { v->clear(); });
        return v;
    }();
    return *s;
}
}  // namespace

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool, CGFloat scale) {
    if (scale <= 0)
        scale = UIScreen::main().scale();
    stack().push_back(std::make_unique<CGContext>(size, scale));
}

CGContext* UIGraphicsGetCurrentContext() {
    return stack().empty() ? nullptr : stack().back().get();
}

std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
    auto* ctx = UIGraphicsGetCurrentContext();
    if (!ctx)
        return nullptr;
    return UIImage::fromCGImage(ctx->makeImage(), ctx->scale());
}

void UIGraphicsEndImageContext() {
    if (!stack().empty())
        stack().pop_back();
}

}  // namespace UIKit

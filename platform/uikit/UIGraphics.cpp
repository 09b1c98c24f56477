/*
 * Keeps one process-wide stack of drawing contexts, shared by the image-context and push/pop
 * functions. Beginning an image context adds one the stack owns, while a push adds a borrowed
 * pointer. End and pop each remove the top entry only when it is of their own kind, so the calls
 * have to nest.
 */
#include "uikit/UIGraphics.h"

#include <vector>

#include "foundation/ProcessReset.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"

namespace UIKit {

namespace {
struct Entry {
    std::unique_ptr<CGContext> owned;
    CGContext* context = nullptr;
};

std::vector<Entry>& stack() {
    static auto* s = [] {
        auto* v = new std::vector<Entry>();
        Foundation::ProcessReset::add("UIKit.UIGraphics", [v] { v->clear(); });
        return v;
    }();
    return *s;
}
}  // namespace

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool, CGFloat scale) {
    if (scale <= 0)
        scale = UIScreen::main().scale();
    auto context = std::make_unique<CGContext>(size, scale);
    // The raw pointer is taken before the move empties context.
    CGContext* raw = context.get();
    stack().push_back({std::move(context), raw});
}

CGContext* UIGraphicsGetCurrentContext() {
    return stack().empty() ? nullptr : stack().back().context;
}

std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
    // A borrowed context on top gives null, even when an image context lies beneath it.
    if (stack().empty() || !stack().back().owned)
        return nullptr;
    auto* ctx = stack().back().context;
    return UIImage::fromCGImage(ctx->makeImage(), ctx->scale());
}

void UIGraphicsEndImageContext() {
    if (!stack().empty() && stack().back().owned)
        stack().pop_back();
}

void UIGraphicsPushContext(CGContext* context) {
    if (context)
        stack().push_back({nullptr, context});
}

void UIGraphicsPopContext() {
    if (!stack().empty() && !stack().back().owned)
        stack().pop_back();
}

}  // namespace UIKit

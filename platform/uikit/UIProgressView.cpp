/*
 * Shows one clamped fraction in two ways: as a bar subview sized during layout, and as a fill
 * painted over the track when drawing. A change of progress therefore asks for both a layout and a
 * redraw.
 */
#include "uikit/UIProgressView.h"

#include <algorithm>
#include <cstdio>

#include "uikit/UIGraphics.h"

namespace UIKit {

namespace {

class UIProgressBarView : public UIView {
  public:
};

}  // namespace

void UIProgressView::didInit() {
    UIView::didInit();
    bar_ = make<UIProgressBarView>();
    addSubview(bar_);
    setNeedsLayout();
}

void UIProgressView::setProgress(float progress, bool) {
    // 1.4 is stored as 1, so passing 1.4 again compares equal and costs no layout.
    const float clamped = std::clamp(progress, 0.0f, 1.0f);
    if (clamped == progress_)
        return;
    progress_ = clamped;
    setNeedsLayout();
    setNeedsDisplay();
}

void UIProgressView::layoutSubviews() {
    UIView::layoutSubviews();
    CGRect b = bounds();
    // Progress 0.25 in bounds 200 wide gives a bar 50 wide.
    bar_->setFrame({b.origin.x, b.origin.y, b.size.width * progress_, b.size.height});
}

void UIProgressView::draw(const CGRect&) {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    const CGRect b = bounds();
    context->setFillColor(trackTintColor.value_or(UIColor::white(0.85)).cgColor());
    context->fill(b);
    // The first colour present wins: progressTintColor, then tintColor(), then system blue.
    context->setFillColor(progressTintColor.value_or(tintColor().value_or(UIColor::systemBlue())).cgColor());
    context->fill({b.origin.x, b.origin.y, b.size.width * progress_, b.size.height});
}

std::optional<std::string> UIProgressView::dumpText() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(progress_));
    return std::string(buf);
}

}  // namespace UIKit

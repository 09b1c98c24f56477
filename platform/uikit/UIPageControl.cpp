#include "uikit/UIPageControl.h"

#include <algorithm>

#include "uikit/UIGraphics.h"

namespace UIKit {

void UIPageControl::draw(const CGRect&) {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context || numberOfPages_ <= 0 || isHiddenForPageCount())
        return;
    const CGFloat dot = 7, gap = 9;
    const long shown = std::min<long>(numberOfPages_, 200);
    const CGFloat width = static_cast<CGFloat>(shown) * dot + static_cast<CGFloat>(shown - 1) * gap;
    CGFloat x = bounds().midX() - width / 2;
    const CGFloat y = bounds().midY() - dot / 2;
    for (long i = 0; i < shown; ++i, x += dot + gap) {
        const auto colour = i == currentPage_ ? currentPageIndicatorTintColor.value_or(UIColor::white())
                                              : pageIndicatorTintColor.value_or(UIColor::white(1, 0.3));
        context->setFillColor(colour.cgColor());
        context->fillEllipse({x, y, dot, dot});
    }
}

void UIPageControl::setNumberOfPages(long n) {
    numberOfPages_ = std::max(0L, n);
    setCurrentPage(currentPage_);
}

void UIPageControl::setCurrentPage(long page) {
    currentPage_ = std::clamp(page, 0L, std::max(0L, numberOfPages_ - 1));
    setNeedsDisplay();
}

void UIPageControl::endTracking(const UITouch* touch, const UIEvent* event) {
    UIControl::endTracking(touch, event);
    if (!touch)
        return;
    CGPoint p = touch->location(selfAs<UIView>());
    if (!bounds().contains(p))
        return;
    long before = currentPage_;
    setCurrentPage(p.x < bounds().midX() ? currentPage_ - 1 : currentPage_ + 1);
    if (currentPage_ != before)
        sendActions(UIControlEventValueChanged, event);
}

std::optional<std::string> UIPageControl::dumpText() const {
    return "page " + std::to_string(currentPage_ + 1) + "/" + std::to_string(numberOfPages_);
}

}  // namespace UIKit

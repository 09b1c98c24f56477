/*
 * Draws the dots and turns taps into page changes. Both setters go through the same clamping, and
 * dotsShown() decides for measuring and drawing alike how many dots there are.
 */
#include "uikit/UIPageControl.h"

#include <algorithm>

#include "uikit/UIGraphics.h"

namespace UIKit {

namespace {

constexpr CGFloat kPageDot = 7, kPageGap = 9;

}  // namespace

long UIPageControl::dotsShown() const {
    return numberOfPages_ <= 0 || isHiddenForPageCount() ? 0 : std::min<long>(numberOfPages_, 200);
}

CGRect UIPageControl::dotsRect() const {
    const long shown = dotsShown();
    // Three dots take 3 * 7 + 2 * 9 = 39 points, so in bounds 100 wide from 0 the row starts at
    // 30.5. For no dots the width would be -9, which is why drawnRect() checks the count first.
    const CGFloat width = static_cast<CGFloat>(shown) * kPageDot + static_cast<CGFloat>(shown - 1) * kPageGap;
    return {bounds().midX() - width / 2, bounds().midY() - kPageDot / 2, width, kPageDot};
}

CGRect UIPageControl::drawnRect() const {
    return dotsShown() > 0 ? bounds().unionWith(dotsRect()) : bounds();
}

void UIPageControl::draw(const CGRect&) {
    CGContext* context = UIGraphicsGetCurrentContext();
    const long shown = dotsShown();
    if (!context || shown <= 0)
        return;
    const CGFloat dot = kPageDot, gap = kPageGap;
    const CGRect row = dotsRect();
    CGFloat x = row.minX();
    const CGFloat y = row.minY();
    for (long i = 0; i < shown; ++i, x += dot + gap) {
        const auto colour = i == currentPage_ ? currentPageIndicatorTintColor.value_or(UIColor::white())
                                              : pageIndicatorTintColor.value_or(UIColor::white(1, 0.3));
        context->setFillColor(colour.cgColor());
        context->fillEllipse({x, y, dot, dot});
    }
}

void UIPageControl::setNumberOfPages(long n) {
    n = std::max(0L, n);
    if (n == numberOfPages_)
        return;
    // Stored before setCurrentPage(), which clamps against it: going from 5 pages to 2 while on
    // index 4 moves to index 1.
    numberOfPages_ = n;
    setNeedsDisplay();
    setCurrentPage(currentPage_);
}

void UIPageControl::setCurrentPage(long page) {
    // The inner max keeps the upper bound at 0 when there are no pages, as std::clamp needs bounds
    // in order.
    page = std::clamp(page, 0L, std::max(0L, numberOfPages_ - 1));
    if (page == currentPage_)
        return;
    currentPage_ = page;
    setNeedsDisplay();
}

void UIPageControl::endTracking(const UITouch* touch, const UIEvent* event) {
    UIControl::endTracking(touch, event);
    if (!touch)
        return;
    CGPoint p = touch->location(selfAs<UIView>());
    if (!bounds().contains(p))
        return;
    // Clamping can leave the page as it was, for instance on a left tap at index 0, and then no
    // event is sent.
    long before = currentPage_;
    setCurrentPage(p.x < bounds().midX() ? currentPage_ - 1 : currentPage_ + 1);
    if (currentPage_ != before)
        sendActions(UIControlEventValueChanged, event);
}

std::optional<std::string> UIPageControl::dumpText() const {
    // Pages are counted from 1 here, so index 0 of 3 reads "page 1/3".
    return "page " + std::to_string(currentPage_ + 1) + "/" + std::to_string(numberOfPages_);
}

}  // namespace UIKit

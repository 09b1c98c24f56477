#include "uikit/UIPageControl.h"

#include <algorithm>

namespace UIKit {

void UIPageControl::setNumberOfPages(long n) {
    numberOfPages_ = std::max(0L, n);
    setCurrentPage(currentPage_);
}

void UIPageControl::setCurrentPage(long page) {
    currentPage_ = std::clamp(page, 0L, std::max(0L, numberOfPages_ - 1));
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

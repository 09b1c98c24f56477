#pragma once
// A row of page dots. A tap on the left half of the control goes one page back, on the right half one
// page on, and sends .valueChanged when the page changed. Setting the page in code sends nothing; the
// page stays within 0 ... numberOfPages - 1.

#include <optional>
#include <string>

#include "uikit/UIControl.h"
#include "uikit/UIDrawnProperty.h"

namespace UIKit {

class UIPageControl : public UIControl {
  public:
    using UIControl::UIControl;

    long numberOfPages() const { return numberOfPages_; }
    void setNumberOfPages(long n);
    long currentPage() const { return currentPage_; }
    void setCurrentPage(long page);
    UIDrawnProperty<bool> hidesForSinglePage{this, false};
    UIDrawnProperty<std::optional<UIColor>> pageIndicatorTintColor{this};
    UIDrawnProperty<std::optional<UIColor>> currentPageIndicatorTintColor{this};

    // Hidden for a single page when hidesForSinglePage is set.
    bool isHiddenForPageCount() const { return hidesForSinglePage && numberOfPages_ <= 1; }

    void endTracking(const UITouch* touch, const UIEvent* event) override;
    // One 7-point dot per page, 9 points apart, centred; the current page's dot in its own colour.
    void draw(const CGRect& rect) override;
    // The bounds and the row of dots, wider than the view when the pages are many.
    CGRect drawnRect() const override;
    std::optional<std::string> dumpText() const override;

  private:
    long dotsShown() const;
    CGRect dotsRect() const;

    long numberOfPages_ = 0;
    long currentPage_ = 0;
};

}  // namespace UIKit

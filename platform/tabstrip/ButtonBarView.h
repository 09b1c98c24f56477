#pragma once
// The bar of page titles: one cell per page, side by side at equal widths, and the selected bar, a
// thin strip at the bottom under the current page's cell.

#include <memory>
#include <vector>

#include "uikit/UILabel.h"
#include "uikit/UIView.h"

namespace TabStrip {

class ButtonBarCell : public UIKit::UIView {
  public:
    using UIView::UIView;
    const std::shared_ptr<UIKit::UILabel>& label() const { return label_; }
    void layoutSubviews() override;

  protected:
    void didInit() override;

  private:
    std::shared_ptr<UIKit::UILabel> label_;
};

class ButtonBarView : public UIKit::UIView {
  public:
    using UIView::UIView;

    const std::vector<std::shared_ptr<ButtonBarCell>>& cells() const { return cells_; }
    std::shared_ptr<ButtonBarCell> cell(int index) const;
    const std::shared_ptr<UIKit::UIView>& selectedBar() const { return selectedBar_; }
    UIKit::CGFloat selectedBarHeight = 5;

    // Replaces the cells, one per title.
    void setCells(std::vector<std::shared_ptr<ButtonBarCell>> cells);
    // Puts the selected bar `progress` of the way from cell `from` to cell `to`.
    void moveSelectedBar(int from, int to, double progress);
    void layoutSubviews() override;

  protected:
    void didInit() override;

  private:
    UIKit::CGRect cellFrame(int index) const;
    std::vector<std::shared_ptr<ButtonBarCell>> cells_;
    std::shared_ptr<UIKit::UIView> selectedBar_;
    int barFrom_ = 0, barTo_ = 0;
    double barProgress_ = 0;
};

}  // namespace TabStrip

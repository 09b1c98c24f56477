/*
 * Lays out a row of title cells at equal widths and slides a strip along the bottom from one cell
 * to another. moveSelectedBar stores the two cells and the progress, and each layout pass replays
 * them, so the strip keeps its relative place when the bar is resized or its cells are replaced.
 * didInit must have run before setCells, because the cells are inserted below the strip it makes.
 */
#include "tabstrip/ButtonBarView.h"

#include <algorithm>

namespace TabStrip {

void ButtonBarCell::didInit() {
    UIView::didInit();
    label_ = UIKit::make<UIKit::UILabel>();
    label_->setTextAlignment(UIKit::NSTextAlignment::center);
    addSubview(label_);
}

void ButtonBarCell::layoutSubviews() {
    UIView::layoutSubviews();
    label_->setFrame(bounds());
}

void ButtonBarView::didInit() {
    UIView::didInit();
    selectedBar_ = UIKit::make<UIKit::UIView>();
    addSubview(selectedBar_);
}

std::shared_ptr<ButtonBarCell> ButtonBarView::cell(int index) const {
    if (index < 0 || index >= static_cast<int>(cells_.size()))
        return nullptr;
    return cells_[static_cast<std::size_t>(index)];
}

void ButtonBarView::setCells(std::vector<std::shared_ptr<ButtonBarCell>> cells) {
    for (const auto& c : cells_)
        c->removeFromSuperview();
    cells_ = std::move(cells);
    for (const auto& c : cells_)
        insertSubviewBelow(c, selectedBar_);
    setNeedsLayout();
    layoutIfNeeded();
}

UIKit::CGRect ButtonBarView::cellFrame(int index) const {
    const auto b = bounds();
    const double width = cells_.empty() ? 0 : b.size.width / static_cast<double>(cells_.size());
    return {width * index, 0, width, b.size.height};
}

// With four cells in a width of 400, going from 1 to 2 at progress 0.25 gives x = 100 + (200 -
// 100) * 0.25 = 125 and a width of 100.
void ButtonBarView::moveSelectedBar(int from, int to, double progress) {
    barFrom_ = from;
    barTo_ = to;
    barProgress_ = std::clamp(progress, 0.0, 1.0);
    auto a = cellFrame(from), z = cellFrame(to);
    double x = a.origin.x + (z.origin.x - a.origin.x) * barProgress_;
    double w = a.size.width + (z.size.width - a.size.width) * barProgress_;
    selectedBar_->setFrame({x, bounds().size.height - selectedBarHeight, w, selectedBarHeight});
}

void ButtonBarView::layoutSubviews() {
    UIView::layoutSubviews();
    for (std::size_t i = 0; i < cells_.size(); ++i)
        cells_[i]->setFrame(cellFrame(static_cast<int>(i)));
    moveSelectedBar(barFrom_, barTo_, barProgress_);
}

}  // namespace TabStrip

/*
 * Builds a table cell from a content view and two optional background views, and keeps them
 * stacked and sized to the cell. A change of background, selection or highlight, like a layout
 * pass, ends in placeBackgrounds, which works out the arrangement afresh from the current fields.
 * didInit has to make the content view first, since the selected background is placed relative to
 * it.
 */
#include "uikit/UITableViewCell.h"

namespace UIKit {

namespace {

class UITableViewCellContentView : public UIView {
  public:
};

}  // namespace

void UITableViewCell::didInit() {
    UIView::didInit();
    contentView_ = make<UITableViewCellContentView>();
    contentView_->setFrame(bounds());
    contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(contentView_);
}

void UITableViewCell::setBackgroundView(std::shared_ptr<UIView> view) {
    if (backgroundView_)
        backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    placeBackgrounds();
}

void UITableViewCell::setSelectedBackgroundView(std::shared_ptr<UIView> view) {
    if (selectedBackgroundView_)
        selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    placeBackgrounds();
}

// Backgrounds lie behind the content view; the selected one shows only while selected or highlighted.
void UITableViewCell::placeBackgrounds() {
    if (backgroundView_) {
        // Index 0 puts it at the back, so the order from the back is background, selected
        // background, content.
        insertSubview(backgroundView_, 0);
        backgroundView_->setFrame(bounds());
    }
    if (selectedBackgroundView_) {
        bool shown = (selected_ || highlighted_) && selectionStyle != UITableViewCellSelectionStyle::none;
        if (shown) {
            insertSubviewBelow(selectedBackgroundView_, contentView_);
            selectedBackgroundView_->setFrame(bounds());
        } else {
            selectedBackgroundView_->removeFromSuperview();
        }
    }
}

void UITableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
    placeBackgrounds();
}

void UITableViewCell::setHighlighted(bool highlighted, bool) {
    highlighted_ = highlighted;
    placeBackgrounds();
}

void UITableViewCell::layoutSubviews() {
    UIView::layoutSubviews();
    // A content view that has been moved to another parent keeps the frame it has there.
    if (contentView_ && contentView_->superview().get() == this)
        contentView_->setFrame(bounds());
    placeBackgrounds();
}

}  // namespace UIKit

/*
 * Keeps a cell's two full-size subviews matched to its bounds: a content view made during init,
 * and an optional background view that callers can swap or clear with null. Layout resizes each
 * one only while it is still a direct subview of the cell.
 */
#include "uikit/UICollectionViewCell.h"

namespace UIKit {

namespace {

class UICollectionViewCellContentView : public UIView {
  public:
};

}  // namespace

void UICollectionViewCell::didInit() {
    UIView::didInit();
    contentView_ = make<UICollectionViewCellContentView>();
    contentView_->setFrame(bounds());
    contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(contentView_);
}

void UICollectionViewCell::setBackgroundView(std::shared_ptr<UIView> view) {
    if (backgroundView_)
        backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        // Index 0 puts the background beneath the content view.
        insertSubview(backgroundView_, 0);
        backgroundView_->setFrame(bounds());
    }
}

void UICollectionViewCell::layoutSubviews() {
    UIView::layoutSubviews();
    if (contentView_ && contentView_->superview().get() == this)
        contentView_->setFrame(bounds());
    if (backgroundView_ && backgroundView_->superview().get() == this)
        backgroundView_->setFrame(bounds());
}

}  // namespace UIKit

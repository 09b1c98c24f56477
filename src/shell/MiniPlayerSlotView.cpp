/*
 * Splits its bounds between a content view and a slot below it, anew at each layout pass, from the
 * slot's current height constraint.
 */
#include "shell/MiniPlayerSlotView.h"

#include <algorithm>

#include "uikit/NSLayoutConstraint.h"

namespace lvt {

using namespace UIKit;

void MiniPlayerSlotView::stack(const std::shared_ptr<UIView>& content, const std::shared_ptr<UIView>& slot,
                               std::string heightConstraint) {
    content_ = content;
    slot_ = slot;
    heightConstraint_ = std::move(heightConstraint);
    addSubview(content);
    addSubview(slot);
    layoutSubviews();
}

void MiniPlayerSlotView::layoutSubviews() {
    UIView::layoutSubviews();
    auto content = content_.lock();
    auto slot = slot_.lock();
    // Layout can run before stack() or after a view is released; nothing is placed then.
    if (!content || !slot)
        return;
    const CGSize size = bounds().size;
    CGFloat slotHeight = slot->frame().height();
    if (auto height = slot->constraintWithIdentifier(heightConstraint_))
        slotHeight = height->constant();
    // Keeps both heights from going negative. With a height of 640 and a constraint of 60, the
    // content gets 580 and the slot starts at 580.
    slotHeight = std::clamp<CGFloat>(slotHeight, 0, size.height);
    content->setFrame({0, 0, size.width, size.height - slotHeight});
    slot->setFrame({0, size.height - slotHeight, size.width, slotHeight});
}

}  // namespace lvt

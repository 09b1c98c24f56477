/*
 * Centres a bezel holding a spinner or custom view over a label, and runs the fades that bring the
 * overlay in and out. Mode and custom view changes request a layout; layoutSubviews then places
 * everything, taking the bezel's size from contentSize. Showing and hiding share the state, one
 * pending timer and a generation counter, by which a fade's completion can tell that a later call
 * has overtaken it. Immediate and faded hides both end in finishHiding.
 */
#include "hud/HUDView.h"

#include <algorithm>

namespace HUD {

using UIKit::CGFloat;
using UIKit::CGRect;
using UIKit::CGSize;

namespace {
constexpr CGFloat kSpacing = 4;
constexpr CGFloat kSpinnerSide = 37;
}  // namespace

std::shared_ptr<HUDView> HUDView::forView(const std::shared_ptr<UIKit::UIView>& host) {
    auto hud = UIKit::make<HUDView>(host ? host->bounds() : CGRect{});
    hud->setAutoresizingMask(UIKit::UIViewAutoresizingFlexibleWidth |
                             UIKit::UIViewAutoresizingFlexibleHeight);
    return hud;
}

HUDView::~HUDView() {
    if (delayedHide_)
        delayedHide_->invalidate();
}

void HUDView::didInit() {
    UIView::didInit();
    setBackgroundColor(UIKit::UIColor::clear());
    // Matches the initial hidden state: a HUD added to its host stays invisible until show raises
    // the alpha.
    setAlpha(0);
    bezel_ = UIKit::make<HUDBezelView>();
    bezel_->setColor(UIKit::UIColor::white(0.8, 0.6));
    bezel_->layer()->setCornerRadius(5);
    addSubview(bezel_);
    spinner_ = UIKit::make<UIKit::UIActivityIndicatorView>(UIKit::UIActivityIndicatorViewStyle::whiteLarge);
    spinner_->setFrame({0, 0, kSpinnerSide, kSpinnerSide});
    spinner_->color = UIKit::UIColor::white(0, 0.7);
    spinner_->startAnimating();
    bezel_->addSubview(spinner_);
    label_ = UIKit::make<UIKit::UILabel>();
    label_->setFont(UIKit::UIFont::boldSystemFont(16));
    label_->setTextColor(UIKit::UIColor::white(0, 0.7));
    label_->setTextAlignment(UIKit::NSTextAlignment::center);
    bezel_->addSubview(label_);
}

void HUDView::setMode(HUDMode m) {
    mode_ = m;
    setNeedsLayout();
}

void HUDView::setCustomView(std::shared_ptr<UIKit::UIView> view) {
    // The old view leaves at once, while the new one joins the bezel in the next layoutSubviews,
    // if the mode calls for it.
    if (customView_)
        customView_->removeFromSuperview();
    customView_ = std::move(view);
    setNeedsLayout();
}

CGSize HUDView::contentSize() const {
    // Four margins: two inside the bezel and two kept free outside it. In a HUD 320 wide with
    // margin 20 the text gets at most 240, so the bezel is at most 280. A custom view's width is
    // not limited.
    const CGFloat maxLabelWidth = std::max<CGFloat>(0, bounds().size.width - 4 * margin);
    CGSize top;
    if (mode_ == HUDMode::indeterminate)
        top = {kSpinnerSide, kSpinnerSide};
    else if (customView_)
        top = customView_->bounds().size;
    CGSize text;
    if (label_->text() && !label_->text()->empty()) {
        text = label_->sizeThatFits({maxLabelWidth, UIKit::CGFloatGreatestFiniteMagnitude});
        text.width = std::min(text.width, maxLabelWidth);
    }
    CGFloat gap = (top.height > 0 && text.height > 0) ? kSpacing : 0;
    return {std::max(top.width, text.width), top.height + gap + text.height};
}

void HUDView::layoutSubviews() {
    UIView::layoutSubviews();
    CGSize content = contentSize();
    CGSize box{content.width + 2 * margin, content.height + 2 * margin};
    const CGRect b = bounds();
    bezel_->setFrame({b.size.width / 2 + offset.x - box.width / 2,
                      b.size.height / 2 + offset.y - box.height / 2, box.width, box.height});

    CGFloat y = margin;
    spinner_->setHidden(mode_ != HUDMode::indeterminate);
    if (mode_ == HUDMode::indeterminate) {
        spinner_->setFrame({(box.width - kSpinnerSide) / 2, y, kSpinnerSide, kSpinnerSide});
        y += kSpinnerSide;
    } else if (customView_) {
        if (customView_->superview() != bezel_)
            bezel_->addSubview(customView_);
        CGSize s = customView_->bounds().size;
        customView_->setFrame({(box.width - s.width) / 2, y, s.width, s.height});
        y += s.height;
    }
    if (customView_ && mode_ != HUDMode::customView)
        customView_->removeFromSuperview();
    bool hasText = label_->text() && !label_->text()->empty();
    label_->setHidden(!hasText);
    if (hasText) {
        // Has to agree with the gap in contentSize, since the label takes the height that is left.
        // With the spinner and text 20 high the box is 101; y goes 20, 57, 61, and the label gets
        // 101 - 20 - 61 = 20.
        if (y > margin)
            y += kSpacing;
        CGFloat height = box.height - margin - y;
        label_->setFrame({margin, y, content.width, height});
    }
}

void HUDView::show(bool animated) {
    cancelDelayedHide();
    // Makes the completion of a fade-out still in progress stale, so it cannot finish hiding a HUD
    // that has been shown again.
    ++generation_;
    state_ = State::visible;
    // margin and offset are plain fields that request no layout when set, so it is forced here,
    // before the fade starts.
    setNeedsLayout();
    layoutIfNeeded();
    if (animated) {
        UIKit::UIView::performWithoutAnimation([this] { setAlpha(0); });
        UIKit::UIView::animate(kAnimationDuration, [this] { setAlpha(1); });
    } else {
        setAlpha(1);
    }
}

void HUDView::hide(bool animated) {
    if (state_ != State::visible)
        return;
    cancelDelayedHide();
    state_ = State::hiding;
    unsigned generation = ++generation_;
    if (!animated) {
        setAlpha(0);
        finishHiding();
        return;
    }
    // The completion owns the HUD until the fade ends. If the first show made generation 1 and
    // this hide 2, a show during the fade makes it 3 and the completion, still holding 2, does
    // nothing.
    auto self = selfAs<HUDView>();
    UIKit::UIView::animate(
        kAnimationDuration, [this] { setAlpha(0); },
        [self, generation](bool) {
            if (self->generation_ == generation && self->state_ == State::hiding)
                self->finishHiding();
        });
}

void HUDView::hide(bool animated, double afterDelay) {
    if (state_ != State::visible)
        return;
    cancelDelayedHide();
    // The weak pointer keeps a waiting timer from prolonging the HUD's life. A second delayed hide
    // replaces the first.
    std::weak_ptr<HUDView> weak = selfAs<HUDView>();
    delayedHide_ = Foundation::Timer::scheduledTimer(afterDelay, false, [weak, animated](Foundation::Timer&) {
        if (auto hud = weak.lock()) {
            hud->delayedHide_.reset();
            hud->hide(animated);
        }
    });
}

void HUDView::cancelDelayedHide() {
    if (delayedHide_) {
        delayedHide_->invalidate();
        delayedHide_.reset();
    }
}

void HUDView::finishHiding() {
    // Leaving the superview may drop the last outside reference, and the delegate still needs the
    // object afterwards.
    auto keep = selfAs<HUDView>();
    state_ = State::hidden;
    if (removeFromSuperViewOnHide)
        removeFromSuperview();
    if (auto d = delegate())
        d->hudWasHidden(*this);
}

}  // namespace HUD

/*
 * Keeps a navigation bar's background view and title view in step with the bar. didInit copies the
 * appearance values into the new bar and creates the background; from then on frame, bounds and
 * layout changes resize it. setTopViewController swaps in the title view of the controller's
 * navigation item, and layoutSubviews places it. The controller is held weakly, so the bar does
 * not keep it alive.
 */
#include "uikit/UINavigationBar.h"

#include "coregraphics/CGImage.h"
#include "uikit/UIImage.h"

#include "foundation/ProcessReset.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UIViewController.h"

namespace UIKit {

UINavigationBar::Appearance& UINavigationBar::appearance() {
    static auto* a = [] {
        auto* ap = new Appearance();
        Foundation::ProcessReset::add("UIKit.UINavigationBar.appearance", [ap] { *ap = Appearance(); });
        return ap;
    }();
    return *a;
}

void UINavigationBar::didInit() {
    UIView::didInit();
    // Values left unset in the appearance do not touch the bar's own defaults. Changing the
    // appearance later has no effect on this bar, since the values are copied here.
    const auto& ap = appearance();
    if (ap.tintColor)
        setTintColor(ap.tintColor);
    if (ap.barTintColor)
        barTintColor = ap.barTintColor;
    if (ap.isTranslucent)
        isTranslucent = *ap.isTranslucent;
    if (ap.shadowImage)
        shadowImage = ap.shadowImage;
    // The separate flag lets a null image count as a deliberate setting, which the pointer alone
    // could not show.
    if (ap.backgroundImageSet)
        backgroundImages_[UIBarMetrics::defaultMetrics] = ap.backgroundImage;
    background_ = make<UIBarBackgroundView>(UIDevice::current().isAtLeast(10) ? "_UIBarBackground"
                                                                              : "_UINavigationBarBackground");
    background_->setFrame(bounds());
    // Index 0 puts the background behind the title view, which is added on top later.
    insertSubview(background_, 0);
    showBackgroundImage();
}

// The bar's background view shows the default metrics' background image, stretched over it.
void UINavigationBar::showBackgroundImage() {
    // An image can be set before didInit has made the background view; didInit calls this method
    // again once it exists.
    if (!background_)
        return;
    auto image = backgroundImage(UIBarMetrics::defaultMetrics);
    auto cg = image ? image->cgImage() : nullptr;
    // No image, an image without a bitmap and a bitmap with no pixels all clear the contents, so
    // an earlier picture does not linger.
    background_->layer()->setContents(cg && cg->width() > 0 && cg->height() > 0 ? cg : nullptr);
    if (image)
        background_->layer()->setContentsScale(image->scale());
    background_->setNeedsDisplay();
}

std::shared_ptr<UIImage> UINavigationBar::backgroundImage(UIBarMetrics m) const {
    auto it = backgroundImages_.find(m);
    return it == backgroundImages_.end() ? nullptr : it->second;
}

void UINavigationBar::setBackgroundImage(std::shared_ptr<UIImage> image, UIBarMetrics m) {
    backgroundImages_[m] = std::move(image);
    if (m == UIBarMetrics::defaultMetrics)
        showBackgroundImage();
}

CGFloat UINavigationBar::titleVerticalPositionAdjustment(UIBarMetrics m) const {
    auto it = titleAdjustments_.find(m);
    return it == titleAdjustments_.end() ? 0 : it->second;
}

void UINavigationBar::setTitleVerticalPositionAdjustment(CGFloat adjustment, UIBarMetrics m) {
    titleAdjustments_[m] = adjustment;
    setNeedsLayout();
}

void UINavigationBar::setTopViewController(const std::shared_ptr<UIViewController>& vc) {
    top_ = vc;
    auto wanted = vc ? vc->navigationItem().titleView : nullptr;
    if (titleView_ != wanted) {
        // The old title view may have been moved to another parent in the meantime; it is removed
        // only while it is still in this bar.
        if (titleView_ && titleView_->superview().get() == this)
            titleView_->removeFromSuperview();
        titleView_ = wanted;
        if (titleView_)
            addSubview(titleView_);
    }
    setNeedsLayout();
}

void UINavigationBar::setFrame(const CGRect& frame) {
    UIView::setFrame(frame);
    // bounds() is read after the base class has applied the change, and the background uses it
    // because a subview's frame is in the bar's own coordinates.
    if (background_)
        background_->setFrame(bounds());
}

void UINavigationBar::setBounds(const CGRect& b) {
    UIView::setBounds(b);
    if (background_)
        background_->setFrame(bounds());
}

void UINavigationBar::layoutSubviews() {
    if (background_)
        background_->setFrame(bounds());
    if (titleView_) {
        CGRect area{8, 0, bounds().size.width - 16, bounds().size.height};
        if (titleView_->intrinsicContentSize().width == UILayoutFittingExpandedSize.width) {
            titleView_->setFrame(area);
        } else {
            // Keeps the title view's size and centres it. In a 320 x 44 bar the area is 304 wide
            // from x = 8, with its middle at (160, 22), so a 100 x 30 view goes to (110, 7).
            CGSize s = titleView_->bounds().size;
            titleView_->setFrame({area.midX() - s.width / 2, area.midY() - s.height / 2, s.width, s.height});
        }
    }
}

std::optional<std::string> UINavigationBar::dumpText() const {
    auto vc = top_.lock();
    if (!vc)
        return std::nullopt;
    // The navigation item's title wins; the controller's own title is used when that one is empty.
    const auto& title = vc->navigationItem().title.empty() ? vc->title() : vc->navigationItem().title;
    if (title.empty())
        return std::nullopt;
    return title;
}

}  // namespace UIKit

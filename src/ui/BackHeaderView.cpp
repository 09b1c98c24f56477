/*
 * Builds the header's content and passes its three taps on to a weakly held delegate. The layout
 * function connects the home and search controls and sets the outlets; loadView then adds the back
 * area's recogniser through the btnBack outlet, so it depends on the base call having loaded the
 * content first.
 */
#include "ui/BackHeaderView.h"

#include "ui/ViewExtensions.h"
#include "uikit/UIAccessibility.h"
#include "uikit/UIImageView.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

constexpr CGFloat kDesignWidth = 375, kHeight = 50, kControlWidth = 44;

std::shared_ptr<UIImageView> icon(const std::string& name, const CGRect& frame) {
    auto view = make<UIImageView>(frame);
    view->setImage(UIImage::named(name));
    view->setContentMode(UIViewContentMode::center);
    view->setAutoresizingMask(UIViewAutoresizingFlexibleHeight);
    return view;
}

// The back area and the home control at the left, the search button at the right.
std::shared_ptr<UIView> headerInterface(const std::shared_ptr<BackHeaderView>& header) {
    // Frames are laid out for a width of 375, and the autoresizing masks adapt them to the real
    // bounds.
    auto content = make<UIView>(CGRect{0, 0, kDesignWidth, kHeight});
    content->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);

    auto back = make<UIView>(CGRect{0, 0, kControlWidth, kHeight});
    back->setAutoresizingMask(UIViewAutoresizingFlexibleHeight);
    back->addSubview(icon("ic_header_back", back->bounds()));
    setAccessibilityLabel(*back, "Quay lại");

    auto home = icon("ic_header_home", {kControlWidth, 0, kControlWidth, kHeight});
    // Image views ignore touches by default, so the home recogniser would never fire without this.
    home->setUserInteractionEnabled(true);
    setAccessibilityLabel(*home, "Trang chủ");
    auto homeTap = std::make_shared<UITapGestureRecognizer>();
    if (header)
        homeTap->addTarget(header, &BackHeaderView::btnHomeTapGestureRecognizer);
    home->addGestureRecognizer(homeTap);

    // The button starts at 375 - 44 = 331; its flexible left margin then holds it against the
    // right edge at other widths.
    auto search = make<UIButton>(CGRect{kDesignWidth - kControlWidth, 0, kControlWidth, kHeight});
    search->setImage(UIImage::named("ic_header_search"));
    setAccessibilityLabel(*search, "Tìm kiếm");
    search->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleHeight);
    if (header)
        search->addTarget(header, &BackHeaderView::btnSearchTouchInside, UIControlEventTouchUpInside);

    addSubviews(*content, {back, home, search});
    if (header) {
        header->btnBack = back;
        header->btnSearch = search;
    }
    return content;
}

}  // namespace

void BackHeaderView::loadView() {
    // The builder has to be registered before the base call, which loads the content from it.
    registerInterfaceFile<BackHeaderView>(headerInterface);
    BaseView::loadView();
    // An interface file registered elsewhere may leave this outlet unset; that is treated as a
    // failure here, because the back tap would have nothing to attach to.
    auto back = btnBack.lock();
    if (!back)
        UINib::fail("BackHeaderView: the back area outlet is not connected");
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->numberOfTapsRequired = 1;
    tap->addTarget(selfAs<BackHeaderView>(), &BackHeaderView::actionRemoveController);
    back->addGestureRecognizer(tap);
    back->setUserInteractionEnabled(true);
}

void BackHeaderView::actionRemoveController(UIGestureRecognizer&) {
    if (auto d = delegate.lock())
        d->onBackTapped();
}

void BackHeaderView::btnHomeTapGestureRecognizer(UIGestureRecognizer&) {
    if (auto d = delegate.lock())
        d->onHomeTapped();
}

void BackHeaderView::btnSearchTouchInside(UIButton&) {
    if (auto d = delegate.lock())
        d->onSearchTapped();
}

}  // namespace lvt

/*
 * Builds the header's views in code and passes taps on its two buttons to the delegate. loadView
 * registers the builder and lets the base class load the interface; the builder fills the header's
 * weak outlets and wires the buttons. Each touch handler then locks the delegate and hands it the
 * button tapped.
 */
#include "ui/HomeHeaderView.h"

#include "ui/ViewExtensions.h"
#include "uikit/UIAccessibility.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

// The menu button on the left, the emblem in the middle and the search button on the right.
std::shared_ptr<UIView> headerInterface(const std::shared_ptr<HomeHeaderView>& header) {
    auto content = make<UIView>(CGRect{0, 0, 375, 50});
    content->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    auto background = make<UIView>(CGRect{0, 0, 375, 50});
    background->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    auto menu = make<UIButton>(CGRect{0, 0, 50, 50});
    menu->setImage(UIImage::named("ic_header_menu"), UIControlStateNormal);
    setAccessibilityLabel(*menu, "Menu");
    auto emblem = make<UIImageView>(UIImage::named("img_lvt_logo_popup"));
    // Centred at the design width, as 137.5 + 100 + 137.5 = 375. Both side margins flex equally,
    // so at a width of 415 the emblem moves to x = 157.5, while the search button, flexing only on
    // its left, moves to 365.
    emblem->setFrame({137.5, 10, 100, 30});
    emblem->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin);
    auto search = make<UIButton>(CGRect{325, 0, 50, 50});
    search->setImage(UIImage::named("ic_header_search"), UIControlStateNormal);
    setAccessibilityLabel(*search, "Tìm kiếm");
    search->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    addSubviews(*content, {background, menu, emblem, search});
    // The outlets are weak, so it is the content view's hierarchy that keeps these views alive.
    // Without a header the views are built but left unconnected.
    if (header) {
        header->viewMainBackground = background;
        header->btnMenu = menu;
        header->btnSearch = search;
        menu->addTarget(header, &HomeHeaderView::btnMenuTouchUpInside, UIControlEventTouchUpInside);
        search->addTarget(header, &HomeHeaderView::btnSearchTouchUpInside, UIControlEventTouchUpInside);
    }
    return content;
}

}  // namespace

void HomeHeaderView::loadView() {
    // Must come before the base call, which needs the builder registered to load the interface.
    registerInterfaceFile<HomeHeaderView>(headerInterface);
    BaseView::loadView();
}

void HomeHeaderView::btnMenuTouchUpInside(UIButton& sender) {
    if (auto d = delegate.lock())
        d->menuTapped(sender);
}

void HomeHeaderView::btnSearchTouchUpInside(UIButton& sender) {
    if (auto d = delegate.lock())
        d->searchTapped(sender);
}

}  // namespace lvt

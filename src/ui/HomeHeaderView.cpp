#include "ui/HomeHeaderView.h"

#include "uikit/UIAccessibility.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UINib.h"
#include "uikit/UIScreen.h"

namespace lvt {

using namespace UIKit;

namespace {

// The menu button on the left, the emblem in the middle and the search button on the right.
UINib::Objects headerInterface(const std::shared_ptr<UIResponder>& owner) {
    auto header = std::dynamic_pointer_cast<HomeHeaderView>(owner);
    auto content = make<UIView>(CGRect{0, 0, 375, 50});
    content->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    auto background = make<UIView>(CGRect{0, 0, 375, 50});
    background->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    auto menu = make<UIButton>(CGRect{0, 0, 50, 50});
    menu->setImage(UIImage::named("ic_header_menu"), UIControlStateNormal);
    setAccessibilityLabel(*menu, "Menu");
    auto emblem = make<UIImageView>(UIImage::named("img_lvt_logo_popup"));
    emblem->setFrame({137.5, 10, 100, 30});
    emblem->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin);
    auto search = make<UIButton>(CGRect{325, 0, 50, 50});
    search->setImage(UIImage::named("ic_header_search"), UIControlStateNormal);
    setAccessibilityLabel(*search, "Tìm kiếm");
    search->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    for (const auto& v : std::vector<std::shared_ptr<UIView>>{background, menu, emblem, search})
        content->addSubview(v);
    if (header) {
        header->viewMainBackground = background;
        header->btnMenu = menu;
        header->btnSearch = search;
        menu->addTarget(header, &HomeHeaderView::btnMenuTouchUpInside, UIControlEventTouchUpInside);
        search->addTarget(header, &HomeHeaderView::btnSearchTouchUpInside, UIControlEventTouchUpInside);
    }
    return UINib::Objects{content};
}

}  // namespace

void HomeHeaderView::loadView() {
    registerInterfaceFile("HomeHeaderView", headerInterface);
    BaseView::loadView();
}

CGSize HomeHeaderView::intrinsicContentSize() const {
    if (UIDevice::current().isAtLeast(11))
        return UILayoutFittingExpandedSize;
    return BaseView::intrinsicContentSize();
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

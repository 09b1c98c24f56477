#include "ui/BackHeaderView.h"

#include "uikit/UINib.h"
#include "uikit/UIScreen.h"

namespace lvt {

using namespace UIKit;

void BackHeaderView::loadView() {
    BaseView::loadView();
    auto back = btnBack.lock();
    if (!back)
        UINib::fail("BackHeaderView: the back area outlet is not connected");
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->numberOfTapsRequired = 1;
    tap->addTarget(selfAs<BackHeaderView>(), &BackHeaderView::actionRemoveController);
    back->addGestureRecognizer(tap);
    back->setUserInteractionEnabled(true);
}

CGSize BackHeaderView::intrinsicContentSize() const {
    if (UIDevice::current().isAtLeast(11))
        return UILayoutFittingExpandedSize;
    return BaseView::intrinsicContentSize();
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

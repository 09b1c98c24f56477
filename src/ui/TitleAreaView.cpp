/*
 * From system 11 on, reports the expanded fitting size in place of the base class's.
 */
#include "ui/TitleAreaView.h"

#include "uikit/UIScreen.h"

namespace lvt {

UIKit::CGSize TitleAreaView::intrinsicContentSize() const {
    if (UIKit::UIDevice::current().isAtLeast(11))
        return UIKit::UILayoutFittingExpandedSize;
    return BaseView::intrinsicContentSize();
}

}  // namespace lvt

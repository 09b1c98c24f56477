#include "ui/LoadingView.h"

#include "gifview/GIFImage.h"
#include "gifview/GIFManager.h"
#include "uikit/UINib.h"
#include "uikit/UIScreen.h"

namespace lvt {

using namespace UIKit;

void LoadingView::loadView() {
    BaseView::loadView();
    auto imageView = imgLoading.lock();
    if (!imageView)
        UINib::fail("LoadingView: the image outlet is not connected");
    if (auto gif = GIFView::GIFImage::named(kAnimationName, 0.8))
        GIFView::setGifImage(imageView, gif, GIFView::GIFManager::shared(), -1);
}

CGSize LoadingView::intrinsicContentSize() const {
    if (UIDevice::current().isAtLeast(11))
        return UILayoutFittingExpandedSize;
    return BaseView::intrinsicContentSize();
}

}  // namespace lvt

/*
 * Builds a centred image view and starts the loading animation in it. The builder is registered
 * before the base class loads the interface, and it stores the image view in the weak imgLoading
 * outlet. Only after that can loadView lock the outlet and attach the animation.
 */
#include "ui/LoadingView.h"

#include "gifview/GIFImage.h"
#include "gifview/GIFManager.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

constexpr CGFloat kImageSide = 60;

// The image view in the middle, whatever the view's size.
std::shared_ptr<UIView> loadingInterface(const std::shared_ptr<LoadingView>& view) {
    auto content = make<UIView>(CGRect{0, 0, kImageSide, kImageSide});
    content->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    auto image = make<UIImageView>(CGRect{0, 0, kImageSide, kImageSide});
    image->setContentMode(UIViewContentMode::scaleAspectFit);
    // All four margins flex and the size does not, so the image stays 60 x 60 in the middle as the
    // content grows.
    image->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                               UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    content->addSubview(image);
    if (view)
        view->imgLoading = image;
    return content;
}

}  // namespace

void LoadingView::loadView() {
    registerInterfaceFile<LoadingView>(loadingInterface);
    BaseView::loadView();
    auto imageView = imgLoading.lock();
    // An unconnected outlet is treated as a setup error, whereas an animation that cannot be
    // obtained just leaves the image view without one.
    if (!imageView)
        UINib::fail("LoadingView: the image outlet is not connected");
    if (auto gif = GIFView::GIFImage::named(kAnimationName, 0.8))
        GIFView::setGifImage(imageView, gif, GIFView::GIFManager::shared(), -1);
}

}  // namespace lvt

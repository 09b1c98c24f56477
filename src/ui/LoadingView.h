#pragma once
// A view playing the animated loading image "source.gif" in a loop for as long as it exists (a one-frame
// stand-in while the app's resources hold none). Its interface file centres imgLoading.

#include <memory>

#include "gifview/GIFImage.h"
#include "ui/BaseView.h"
#include "uikit/UIImageView.h"

namespace lvt {

class LoadingView : public BaseView {
  public:
    static inline const std::string kAnimationName = "source.gif";

    using BaseView::BaseView;
    std::string className() const override { return "LoadingView"; }

    std::weak_ptr<UIKit::UIImageView> imgLoading;

    // The resource of that name at quality 0.8, else the stand-in.
    static std::shared_ptr<GIFView::GIFImage> animation();

    void loadView() override;
    UIKit::CGSize intrinsicContentSize() const override;
};

}  // namespace lvt

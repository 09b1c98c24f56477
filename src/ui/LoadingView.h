#pragma once
// A view playing the animated loading image "source.gif" in a loop for as long as it exists. Its interface
// file centres imgLoading.

#include <memory>

#include "ui/BaseView.h"
#include "uikit/UIImageView.h"

namespace lvt {

class LoadingView : public BaseView {
  public:
    static inline const std::string kAnimationName = "source.gif";

    using BaseView::BaseView;

    std::weak_ptr<UIKit::UIImageView> imgLoading;

    void loadView() override;
    UIKit::CGSize intrinsicContentSize() const override;
};

}  // namespace lvt

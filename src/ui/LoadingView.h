#pragma once
// A view playing the animated loading image "source.gif" in a loop for as long as it exists. Its interface
// file centres imgLoading.

#include <memory>

#include "ui/TitleAreaView.h"
#include "uikit/UIImageView.h"

namespace lvt {

class LoadingView : public TitleAreaView {
  public:
    static inline const std::string kAnimationName = "source.gif";

    using TitleAreaView::TitleAreaView;

    std::weak_ptr<UIKit::UIImageView> imgLoading;

    void loadView() override;
};

}  // namespace lvt

#pragma once
// A view that, as a navigation bar's title view, fills the bar's title area on systems from 11 on (on
// older ones it keeps its own size).

#include "ui/BaseView.h"

namespace lvt {

class TitleAreaView : public BaseView {
  public:
    using BaseView::BaseView;

    UIKit::CGSize intrinsicContentSize() const override;
};

}  // namespace lvt

#pragma once
// A label whose text sits at the top, in the middle or at the bottom of its bounds.

#include "uikit/UIDrawnProperty.h"
#include "uikit/UILabel.h"

namespace lvt {

class VerticalAlignLabel : public UIKit::UILabel {
  public:
    enum class VerticalAlignment { top = 0, middle = 1, bottom = 2 };

    using UILabel::UILabel;

    UIKit::UIDrawnProperty<VerticalAlignment> verticalAlignment{this, VerticalAlignment::top};

    UIKit::CGRect textRect(const UIKit::CGRect& bounds, int limitedToNumberOfLines) const override;
    void drawText(const UIKit::CGRect& rect) override;
};

}  // namespace lvt

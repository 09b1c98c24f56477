#pragma once
// A label with inner margins: the text is drawn inside them and the intrinsic size includes them.

#include "uikit/UIDrawnProperty.h"
#include "uikit/UILabel.h"

namespace lvt {

class PaddingLabel : public UIKit::UILabel {
  public:
    using UILabel::UILabel;

    // Drawn at once; the intrinsic size follows at the next layout.
    UIKit::UIDrawnProperty<UIKit::CGFloat> topInset{this, 0};
    UIKit::UIDrawnProperty<UIKit::CGFloat> bottomInset{this, 0};
    UIKit::UIDrawnProperty<UIKit::CGFloat> leftInset{this, 0};
    UIKit::UIDrawnProperty<UIKit::CGFloat> rightInset{this, 0};

    void drawText(const UIKit::CGRect& rect) override;
    UIKit::CGSize intrinsicContentSize() const override;
};

}  // namespace lvt

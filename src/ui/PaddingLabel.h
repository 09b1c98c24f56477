#pragma once
// A label with inner margins: the text is drawn inside them and the intrinsic size includes them.

#include "uikit/UILabel.h"

namespace lvt {

class PaddingLabel : public UIKit::UILabel {
  public:
    using UILabel::UILabel;

    // Take effect at the next drawing or layout.
    UIKit::CGFloat topInset = 0;
    UIKit::CGFloat bottomInset = 0;
    UIKit::CGFloat leftInset = 0;
    UIKit::CGFloat rightInset = 0;

    void drawText(const UIKit::CGRect& rect) override;
    UIKit::CGSize intrinsicContentSize() const override;
};

}  // namespace lvt

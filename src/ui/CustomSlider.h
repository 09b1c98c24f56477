#pragma once
// A slider with a 6-point track whose part after the thumb is invisible. The plain and interface-file
// creations clear that part and make the slider continuous; creation by frame keeps the defaults.

#include "uikit/UISlider.h"

namespace lvt {

class CustomSlider : public UIKit::UISlider {
  public:
    static constexpr UIKit::CGFloat kTrackHeight = 6;

    CustomSlider();
    explicit CustomSlider(const UIKit::CGRect& frame) : UISlider(frame) {}
    explicit CustomSlider(const UIKit::NSCoder& coder);

    UIKit::CGRect trackRect(const UIKit::CGRect& bounds) const override;
};

}  // namespace lvt

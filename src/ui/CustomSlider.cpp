/*
 * Both styling constructors repeat the same two settings, while trackRect applies to sliders
 * however they were created.
 */
#include "ui/CustomSlider.h"

namespace lvt {

CustomSlider::CustomSlider() : UISlider(UIKit::CGRect{}) {
    maximumTrackTintColor = UIKit::UIColor::clear();
    isContinuous = true;
}

CustomSlider::CustomSlider(const UIKit::NSCoder& coder) : UISlider(coder) {
    maximumTrackTintColor = UIKit::UIColor::clear();
    isContinuous = true;
}

UIKit::CGRect CustomSlider::trackRect(const UIKit::CGRect& bounds) const {
    UIKit::CGRect r = UISlider::trackRect(bounds);
    // Only the height changes; the base's origin and width stay.
    r.size.height = kTrackHeight;
    return r;
}

}  // namespace lvt

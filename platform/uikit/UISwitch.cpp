#include "uikit/UISwitch.h"

namespace UIKit {

void UISwitch::setOn(bool on, bool) {
    on_ = on;
}

void UISwitch::endTracking(const UITouch* touch, const UIEvent* event) {
    UIControl::endTracking(touch, event);
    if (!touch || !bounds().contains(touch->location(selfAs<UIView>())))
        return;
    on_ = !on_;
    sendActions(UIControlEventValueChanged, event);
}

}  // namespace UIKit

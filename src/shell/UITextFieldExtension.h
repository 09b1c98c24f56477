#pragma once
// Paddings of a text field that interface files set: each is the width of the field's left (or right)
// view, a plain view that is always shown.

namespace UIKit {
class UITextField;
}

namespace lvt {

struct UITextFieldExtension {
    // The width of the left view; 0 without one.
    static double paddingLeftCustom(const UIKit::UITextField& field);
    // Makes a plain view of (0, 0, padding, the field's height) the left view, always shown.
    static void setPaddingLeftCustom(UIKit::UITextField& field, double padding);
    static double paddingRightCustom(const UIKit::UITextField& field);
    static void setPaddingRightCustom(UIKit::UITextField& field, double padding);
};

}  // namespace lvt

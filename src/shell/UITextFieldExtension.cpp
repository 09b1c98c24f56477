/*
 * Stores a text field's padding as the width of its side views, so there is no separate value to
 * keep in step: setting 10 makes a view 10 wide, and reading returns that width.
 */
#include "shell/UITextFieldExtension.h"

#include "uikit/UITextField.h"

namespace lvt {

namespace {

// The height is the field's at the time of the call, and each set replaces the former side view.
std::shared_ptr<UIKit::UIView> paddingView(const UIKit::UITextField& field, double padding) {
    return UIKit::make<UIKit::UIView>(UIKit::CGRect{0, 0, padding, field.frame().size.height});
}

double widthOf(const std::shared_ptr<UIKit::UIView>& view) {
    return view ? view->frame().size.width : 0;
}

}  // namespace

double UITextFieldExtension::paddingLeftCustom(const UIKit::UITextField& field) {
    return widthOf(field.leftView());
}

void UITextFieldExtension::setPaddingLeftCustom(UIKit::UITextField& field, double padding) {
    field.setLeftView(paddingView(field, padding));
    field.leftViewMode = UIKit::UITextFieldViewMode::always;
}

double UITextFieldExtension::paddingRightCustom(const UIKit::UITextField& field) {
    return widthOf(field.rightView());
}

void UITextFieldExtension::setPaddingRightCustom(UIKit::UITextField& field, double padding) {
    field.setRightView(paddingView(field, padding));
    field.rightViewMode = UIKit::UITextFieldViewMode::always;
}

}  // namespace lvt

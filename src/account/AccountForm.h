#pragma once
// The base of the sign-in and registration forms. A form loads the interface file named after its class
// (registered on first use) over its bounds and is the delegate of its fields: editing may always begin,
// a field that ends editing gives up the keyboard, and return moves the focus along the fields in order
// and submits at the last one. The fields' look is shared by both.

#include <memory>
#include <string>
#include <vector>

#include "uikit/UITextField.h"
#include "uikit/UIView.h"
#include "uikit/UIViewController.h"

namespace lvt {

class AccountForm : public UIKit::UIView, public UIKit::UITextFieldDelegate {
  public:
    static constexpr UIKit::CGFloat kFieldHeight = 44;
    static constexpr UIKit::CGFloat kFieldSpacing = 56;

    using UIView::UIView;
    std::shared_ptr<UIKit::UIView> contentView;

    // The fields in the order return walks them.
    virtual std::vector<std::weak_ptr<UIKit::UITextField>> fields() const = 0;
    // Return on the last field.
    virtual void submit() = 0;

    bool textFieldShouldBeginEditing(UIKit::UITextField&) override { return true; }
    void textFieldDidEndEditing(UIKit::UITextField& field) override { field.resignFirstResponder(); }
    bool textFieldShouldReturn(UIKit::UITextField& field) override;
    // The field that has the focus, else the one whose return is submitting the form now; null when none.
    std::shared_ptr<UIKit::UITextField> editedField() const;

    // The `index`-th field of a form `width` wide; password fields mask their text.
    static std::shared_ptr<UIKit::UITextField> makeField(int index, UIKit::CGFloat width,
                                                         const std::string& placeholder, bool secure);

    struct FieldOptions {
        std::string placeholder;
        bool secure = false;
    };
    // The content of a form `width` wide: one field per entry of `fields`, in order, under each other; the
    // last one's return key says "go". The fields come back in `made`, in the same order.
    static std::shared_ptr<UIKit::UIView> makeContent(UIKit::CGFloat width,
                                                      const std::vector<FieldOptions>& fields,
                                                      std::vector<std::shared_ptr<UIKit::UITextField>>& made);

  protected:
    void didInit() override;
    // Registers the form's interface file.
    virtual void registerOwnInterfaceFile() = 0;

  private:
    std::weak_ptr<UIKit::UITextField> returnedFrom_;
};

}  // namespace lvt

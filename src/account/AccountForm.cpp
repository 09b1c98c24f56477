/*
 * Builds the shared form layout and moves the keyboard focus through it. On initialisation the
 * form loads its content and makes itself the delegate of its fields, which is how a press of
 * return arrives here. The order given by the subclass decides which field comes next and which
 * one submits.
 */
#include "account/AccountForm.h"

#include <algorithm>

#include "shell/UIFontExtension.h"
#include "ui/ViewExtensions.h"
#include "uikit/UIColor.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void AccountForm::didInit() {
    UIView::didInit();
    // Builders are registered per class name, so a second form of the same class finds the first
    // one's and skips this.
    if (!UINib::hasBuilder(className()))
        registerOwnInterfaceFile();
    auto content = loadFromNib(selfAs<UIView>());
    content->setFrame(bounds());
    content->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(content);
    auto self = selfAs<AccountForm>();
    // Comes after the content is loaded, since the fields belong to that content; a field that is
    // not there is skipped.
    for (const auto& field : fields())
        if (auto f = field.lock())
            f->setDelegate(self);
}

bool AccountForm::textFieldShouldReturn(UITextField& field) {
    field.resignFirstResponder();
    const auto chain = fields();
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (chain[i].lock().get() != &field)
            continue;
        if (i + 1 == chain.size()) {
            // The field gave up the focus above, so a submit handler asking for the edited field
            // would find none. Remembering it for just the length of submit() lets editedField()
            // still name it.
            returnedFrom_ = chain[i];
            submit();
            returnedFrom_.reset();
        } else if (auto next = chain[i + 1].lock()) {
            next->becomeFirstResponder();
        }
        break;
    }
    return true;
}

std::shared_ptr<UITextField> AccountForm::editedField() const {
    for (const auto& field : fields())
        if (auto f = field.lock(); f && f->isFirstResponder())
            return f;
    return returnedFrom_.lock();
}

std::shared_ptr<UITextField> AccountForm::makeField(int index, CGFloat width, const std::string& placeholder,
                                                    bool secure) {
    // Field 0 starts at y = 8 and field 1 at 64; a step of 56 with a height of 44 leaves a gap of
    // 12.
    auto field = make<UITextField>(CGRect{0, 8 + index * kFieldSpacing, width, kFieldHeight});
    field->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    field->placeholder = placeholder;
    field->borderStyle = UITextBorderStyle::roundedRect;
    field->font = UIFontExtension::mySystemFontOfSize(16);
    field->isSecureTextEntry = secure;
    field->returnKeyType = UIReturnKeyType::next;
    auto inset = make<UIView>(CGRect{0, 0, 12, kFieldHeight});
    field->setLeftView(inset);
    field->leftViewMode = UITextFieldViewMode::always;
    return field;
}

std::shared_ptr<UIView> AccountForm::makeContent(CGFloat width, const std::vector<FieldOptions>& fields,
                                                 std::vector<std::shared_ptr<UITextField>>& made) {
    const auto count = static_cast<int>(fields.size());
    // Two fields give a height of 120: the second ends at 108, which leaves the same 12 beneath
    // it.
    auto content = make<UIView>(CGRect{0, 0, width, count * kFieldSpacing + 8});
    made.clear();
    for (int i = 0; i < count; ++i)
        made.push_back(makeField(i, width, fields[i].placeholder, fields[i].secure));
    if (!made.empty())
        made.back()->returnKeyType = UIReturnKeyType::go;
    for (const auto& field : made)
        content->addSubview(field);
    return content;
}

}  // namespace lvt

/*
 * Builds the registration form's fields in code and passes its submission on to a listener.
 * AccountForm creates the content and hands the fields back in the order of their captions, and
 * the builder ties them to the form's outlets by position.
 */
#include "account/RegisterView.h"

#include "account/AccountForm.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

// The listener is held weakly; once it is gone, submitting does nothing.
void RegisterView::submit() {
    if (auto listener = registerListener.lock())
        listener->sendRegister();
}

void RegisterView::registerInterfaceFile() {
    UINib::registerOwned<RegisterView>([](const std::shared_ptr<RegisterView>& form) {
        std::vector<std::shared_ptr<UITextField>> fields;
        auto content = AccountForm::makeContent(343,
                                                {{"Tên đăng nhập", false},
                                                 {"Email", false},
                                                 {"Tên hiển thị", false},
                                                 {"Mật khẩu", true},
                                                 {"Nhập lại mật khẩu", true}},
                                                fields);
        // Index 1 is the second caption, so reordering the captions means changing these indices
        // too.
        fields[1]->keyboardType = UIKeyboardType::emailAddress;
        // Without a form the content is still built and returned, just not connected.
        if (form) {
            form->contentView = content;
            form->username = fields[0];
            form->email = fields[1];
            form->displayname = fields[2];
            form->password = fields[3];
            form->repassword = fields[4];
        }
        return content;
    });
}

}  // namespace lvt

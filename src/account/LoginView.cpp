/*
 * Sends the form through its weakly held listener, doing nothing once that is gone, and builds the
 * two-field content; the order in the builder's list makes fields[0] the user name and fields[1]
 * the password.
 */
#include "account/LoginView.h"

#include "account/AccountForm.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void LoginView::submit() {
    if (auto listener = sendLoginListener.lock())
        listener->sendLogin();
}

void LoginView::registerInterfaceFile() {
    UINib::registerOwned<LoginView>([](const std::shared_ptr<LoginView>& form) {
        std::vector<std::shared_ptr<UITextField>> fields;
        auto content = AccountForm::makeContent(343, {{"Tên đăng nhập", false}, {"Mật khẩu", true}}, fields);
        if (form) {
            form->contentView = content;
            form->username = fields[0];
            form->password = fields[1];
        }
        return content;
    });
}

}  // namespace lvt

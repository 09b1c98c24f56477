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
    UINib::registerBuilder(
        "LoginView",
        [](const std::shared_ptr<UIResponder>& owner) {
            auto form = std::dynamic_pointer_cast<LoginView>(owner);
            std::vector<std::shared_ptr<UITextField>> fields;
            auto content =
                AccountForm::makeContent(343, {{"Tên đăng nhập", false}, {"Mật khẩu", true}}, fields);
            if (form) {
                form->contentView = content;
                form->username = fields[0];
                form->password = fields[1];
            }
            return UINib::Objects{content};
        });
}

}  // namespace lvt

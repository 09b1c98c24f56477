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
            const CGFloat width = 343;
            auto content = make<UIView>(CGRect{0, 0, width, 2 * AccountForm::kFieldSpacing + 8});
            auto name = AccountForm::makeField(0, width, "Tên đăng nhập", false);
            auto secret = AccountForm::makeField(1, width, "Mật khẩu", true);
            secret->returnKeyType = UIReturnKeyType::go;
            content->addSubview(name);
            content->addSubview(secret);
            if (form) {
                form->contentView = content;
                form->username = name;
                form->password = secret;
            }
            return UINib::Objects{content};
        });
}

}  // namespace lvt

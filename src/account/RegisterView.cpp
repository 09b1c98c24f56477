#include "account/RegisterView.h"

#include "account/AccountForm.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void RegisterView::submit() {
    if (auto listener = registerListener.lock())
        listener->sendRegister();
}

void RegisterView::registerInterfaceFile() {
    UINib::registerBuilder(
        "RegisterView",
        [](const std::shared_ptr<UIResponder>& owner) {
            auto form = std::dynamic_pointer_cast<RegisterView>(owner);
            const CGFloat width = 343;
            auto content = make<UIView>(CGRect{0, 0, width, 5 * AccountForm::kFieldSpacing + 8});
            auto name = AccountForm::makeField(0, width, "Tên đăng nhập", false);
            auto mail = AccountForm::makeField(1, width, "Email", false);
            mail->keyboardType = UIKeyboardType::emailAddress;
            auto shown = AccountForm::makeField(2, width, "Tên hiển thị", false);
            auto secret = AccountForm::makeField(3, width, "Mật khẩu", true);
            auto again = AccountForm::makeField(4, width, "Nhập lại mật khẩu", true);
            again->returnKeyType = UIReturnKeyType::go;
            for (const auto& field : {name, mail, shown, secret, again})
                content->addSubview(field);
            if (form) {
                form->contentView = content;
                form->username = name;
                form->email = mail;
                form->displayname = shown;
                form->password = secret;
                form->repassword = again;
            }
            return UINib::Objects{content};
        });
}

}  // namespace lvt

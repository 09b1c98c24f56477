#pragma once
// The registration form: user name, e-mail, display name, password and the password again, in that
// order; return on the repeated password submits through the listener.

#include <memory>

#include "account/AccountForm.h"
#include "account/RegisterListener.h"

namespace lvt {

class RegisterView : public AccountForm {
  public:
    using AccountForm::AccountForm;

    std::weak_ptr<UIKit::UITextField> username;
    std::weak_ptr<UIKit::UITextField> password;
    std::weak_ptr<UIKit::UITextField> repassword;
    std::weak_ptr<UIKit::UITextField> email;
    std::weak_ptr<UIKit::UITextField> displayname;
    std::weak_ptr<RegisterListener> registerListener;

    std::vector<std::weak_ptr<UIKit::UITextField>> fields() const override {
        return {username, email, displayname, password, repassword};
    }
    void submit() override;

    static void registerInterfaceFile();

  protected:
    void registerOwnInterfaceFile() override { registerInterfaceFile(); }
};

}  // namespace lvt

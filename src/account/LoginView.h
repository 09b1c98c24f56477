#pragma once
// The sign-in form: user name, then password; return on the password submits through the listener.

#include <memory>

#include "account/AccountForm.h"
#include "account/LoginListener.h"

namespace lvt {

class LoginView : public AccountForm {
  public:
    using AccountForm::AccountForm;

    std::weak_ptr<UIKit::UITextField> username;
    std::weak_ptr<UIKit::UITextField> password;
    std::weak_ptr<LoginListener> sendLoginListener;

    std::vector<std::weak_ptr<UIKit::UITextField>> fields() const override { return {username, password}; }
    void submit() override;

    static void registerInterfaceFile();

  protected:
    void registerOwnInterfaceFile() override { registerInterfaceFile(); }
};

}  // namespace lvt

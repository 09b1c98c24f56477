#pragma once
// The sign-in screen: the sign-in and registration forms in one area, one shown at a time, and the
// Facebook, Google and QR sign-ins. The first tap on "Đăng nhập" or "Đăng ký" shows its form, a second
// one submits it. A sign-in or registration answered with a user makes that user current, saves what
// the silent sign-in at the next start needs (the user name in the defaults, the password in the secure
// store, never in the defaults or the log), closes the screen and lets the left menu show the user.
// Anything else shows the reply's error or a generic failure text and changes nothing.

#include <memory>
#include <string>
#include <vector>

#include "account/LoginListener.h"
#include "account/LoginView.h"
#include "account/RegisterListener.h"
#include "account/RegisterView.h"
#include "service/model/LoginEntity.h"
#include "shell/LoginViewControllerBase.h"
#include "tasks/Task.h"
#include "uikit/UIButton.h"
#include "uikit/UIScrollView.h"

namespace lvt {

class LoginViewController : public LoginViewControllerBase,
                            public LoginListener,
                            public RegisterListener,
                            public UIKit::UIScrollViewDelegate {
  public:
    static inline const std::string kLoginFailedText = "Đăng nhập không thành công, vui lòng thử lại";
    static inline const std::string kRegisterFailedText = "Đăng ký không thành công, vui lòng thử lại";
    static inline const std::string kFacebookFailedText =
        "Facebook Login không thành công, xin vui lòng thử lại.";
    static constexpr double kMessageSeconds = 2;

    LoginViewController();

    std::weak_ptr<UIKit::UIButton> btnQrLogin;
    std::weak_ptr<UIKit::UIView> viewPlayMp3Bottom;
    std::weak_ptr<UIKit::UIButton> btnLogin;
    std::shared_ptr<LoginView> loginView;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void showLoginForm();
    void login();
    void showRegisterForm();
    void registerUser();
    // The first rule the registration form breaks shows its message and takes the focus: false.
    bool validateRegistration();

    void sendLogin() override { login(); }
    void sendRegister() override { registerUser(); }

    // Actions.
    void loginTapped(UIKit::UIButton&) { showLoginForm(); }
    void registerTapped(UIKit::UIButton&) { showRegisterForm(); }
    void loginQR(UIKit::UIButton&);
    void btnFacebookLoginAction(UIKit::UIButton&);
    void btnGoogleLoginAction(UIKit::UIButton&);

    void scrollViewDidScroll(UIKit::UIScrollView& scrollView) override;

    static void registerInterfaceFile();

    // --- What tests reach -----------------------------------------------------------------------------
    std::shared_ptr<UIKit::UIButton> facebookButton() const { return btnFacebookLogin.lock(); }
    std::shared_ptr<UIKit::UIButton> googleButton() const { return btnGoogleLogin.lock(); }
    std::shared_ptr<UIKit::UIButton> registerButton() const { return btnRegister.lock(); }
    // The area the shown form fills.
    std::shared_ptr<UIKit::UIView> formArea() const { return upperView.lock(); }
    // The registration form, made when it is first shown.
    const std::shared_ptr<RegisterView>& registerForm() const { return registerView; }
    // Whether a form is shown, so that the next tap on its button submits it.
    bool showsLoginForm() const { return isLogin; }
    bool showsRegisterForm() const { return isRegister; }

  private:
    std::weak_ptr<UIKit::UIButton> btnFacebookLogin;
    std::weak_ptr<UIKit::UIButton> btnGoogleLogin;
    std::weak_ptr<UIKit::UIButton> btnRegister;
    std::weak_ptr<UIKit::UIView> upperView;
    std::shared_ptr<RegisterView> registerView;
    bool isLogin = false;
    bool isRegister = false;
    const std::vector<std::string> readPermissions{"public_profile", "email", "user_friends",
                                                   "user_birthday"};
    std::weak_ptr<UIKit::UIView> viewRegister;
    // The field being edited when the form was last sent.
    std::weak_ptr<UIKit::UITextField> editedField_;

    // The first tap on a form's button shows `form` (made over the upper area on first use, this screen
    // its listener) and clears the other form's flag; the next one submits it.
    template <class Form, class Listener>
    void tapForm(bool& shown, bool& other, std::shared_ptr<Form>& form,
                 std::weak_ptr<Listener> Form::*listener, void (LoginViewController::*submit)());
    // Shows `form` alone in the upper area.
    void showForm(const std::shared_ptr<UIKit::UIView>& form);
    void showMessage(const std::string& text);
    // A reply of the sign-in or registration: `username` is saved as given.
    static void onSignInReply(const std::weak_ptr<LoginViewController>& screen,
                              const Tasks::Task<std::string>& task, const std::string& username,
                              const std::string& password, bool registration);
    void focus(const std::weak_ptr<UIKit::UITextField>& field);

    std::weak_ptr<UIKit::UIScrollView> contentView;
};

}  // namespace lvt

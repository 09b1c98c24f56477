/*
 * Runs signing in from form to saved session. A tap or the form's listener leads to login or
 * registerUser, which check the fields, note the one being edited and post the request; both
 * replies meet in onSignInReply, which stores the user and the credentials, closes the screen and
 * then asks the left menu to restore the session. The two flags behind tapForm decide whether a
 * tap shows a form or sends it, so they must match what is on screen. Facebook, Google and QR take
 * their own paths, and the builder at the end creates the views.
 */
#include "account/LoginViewController.h"

#include "account/AccountForm.h"
#include "account/QRLoginViewController.h"
#include "facebooksignin/LoginManager.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "googlesignin/GIDSignIn.h"
#include "security/Keychain.h"
#include "service/ConstantsJson.h"
#include "service/GlobalEntity.h"
#include "service/JsonMapper.h"
#include "service/LibsBase.h"
#include "service/ServiceHttpClient.h"
#include "service/StringUtils.h"
#include "shell/AppDelegate.h"
#include "shell/ConstantsColor.h"
#include "shell/InterfaceFiles.h"
#include "shell/LeftMenuViewController.h"
#include "shell/SwipeNavigationController.h"
#include "shell/UIColorExtension.h"
#include "shell/UIFontExtension.h"
#include "ui/ViewExtensions.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINib.h"
#include "uikit/UIWindow.h"

namespace lvt {

using namespace UIKit;

namespace {

constexpr const char* kCategory = "account";

// One row of the registration checks. The pointer to member names a field without needing a form,
// so a single static table serves whichever RegisterView exists. A minimumLength of 0 asks for no
// more than a text that is not empty.
struct RegistrationRule {
    std::weak_ptr<UITextField> RegisterView::*field;
    std::size_t minimumLength;
    const char* message;
};

// A field that no longer exists reads as empty text, so the checks treat it like one left blank.
std::string textOf(const std::weak_ptr<UITextField>& field) {
    auto f = field.lock();
    return f ? f->text() : std::string();
}

// Characters of UTF-8 text: lengths count what the user typed, not bytes.
std::size_t characterCount(const std::string& text) {
    std::size_t count = 0;
    // Bytes of the form 10xxxxxx continue a character and are skipped. "Mã" with a precomposed "ã"
    // is three bytes and counts as 2; an accent typed as a separate combining mark counts as one
    // more.
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

// Needs nothing from the sign-in screen, so a reply can call it after that screen has gone.
// Without an app delegate or a left menu it does nothing.
void runRestore() {
    if (auto app = AppDelegate::shared(); app && app->leftViewController)
        app->leftViewController->autoLogin();
}

}  // namespace

LoginViewController::LoginViewController() {
    InterfaceFiles::registerMissing<LoginViewController>();
}

void LoginViewController::viewDidLoad() {
    LoginViewControllerBase::viewDidLoad();
    setupBackHeader(false);
    isHaveAutoSmallView = true;
    // Hands the slot to the inherited field, so that shared code can reach it without knowing this
    // class.
    viewPlayMp3BottomParent = viewPlayMp3Bottom;
    if (appDelegate.lock())
        sendScreenView("Màn hình đăng nhập");
    // Makes this screen the scroll view's delegate; scrollViewDidScroll below depends on it.
    if (auto scroll = contentView.lock())
        scroll->setDelegate(selfAs<LoginViewController>());
}

void LoginViewController::viewWillAppear(bool animated) {
    LoginViewControllerBase::viewWillAppear(animated);
    // Cleared before showLoginForm, which would otherwise take the form as already shown and
    // submit it whenever the user comes back to this screen.
    isLogin = false;
    showLoginForm();
}

// Keeps the page from moving sideways: any horizontal offset is put back to 0 while the vertical
// one stays. The test on x also ends the recursion if setting the offset reports back here.
void LoginViewController::scrollViewDidScroll(UIScrollView& scrollView) {
    auto offset = scrollView.contentOffset();
    if (offset.x != 0)
        scrollView.setContentOffset(CGPoint{0, offset.y});
}

void LoginViewController::showForm(const std::shared_ptr<UIView>& form) {
    auto area = upperView.lock();
    if (!area)
        return;
    // The form taken out stays alive through loginView or registerView, so text typed in it is
    // still there when it is shown again.
    removeAllSubviews(*area);
    form->setFrame(area->bounds());
    form->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    area->addSubview(form);
}

// The member pointers let one body serve both forms. With the sign-in form shown, a tap on "Đăng
// ký" clears isLogin and sets isRegister; the next tap on "Đăng nhập" therefore shows the sign-in
// form again, and the one after that sends it.
template <class Form, class Listener>
void LoginViewController::tapForm(bool& shown, bool& other, std::shared_ptr<Form>& form,
                                  std::weak_ptr<Listener> Form::*listener,
                                  void (LoginViewController::*submit)()) {
    other = false;
    if (shown) {
        (this->*submit)();
        return;
    }
    shown = true;
    // Made once and reused. The listener is a weak reference, so the form and this screen do not
    // keep each other alive.
    if (!form) {
        auto area = upperView.lock();
        form = make<Form>(area ? area->bounds() : CGRect{});
        (*form).*listener = selfAs<LoginViewController>();
    }
    showForm(form);
}

void LoginViewController::showLoginForm() {
    tapForm(isLogin, isRegister, loginView, &LoginView::sendLoginListener, &LoginViewController::login);
}

// Passes the same two flags as showLoginForm in the opposite order, which keeps at most one of
// them set.
void LoginViewController::showRegisterForm() {
    tapForm(isRegister, isLogin, registerView, &RegisterView::registerListener,
            &LoginViewController::registerUser);
}

void LoginViewController::focus(const std::weak_ptr<UITextField>& field) {
    if (auto f = field.lock())
        f->becomeFirstResponder();
}

void LoginViewController::showMessage(const std::string& text) {
    if (processView)
        processView->showMessage(text, false, 1, kMessageSeconds);
}

// Reached from a second tap on the button and, through sendLogin, from the form itself. Nothing is
// posted until both fields hold text; the first empty one gets the message and the focus.
void LoginViewController::login() {
    if (!loginView)
        return;
    // The user name loses its surrounding spaces, so " an " is sent and saved as "an". The
    // password is passed on exactly as typed, since a space may belong to it.
    const std::string username(StringUtils::trimmed(textOf(loginView->username)));
    const std::string password = textOf(loginView->password);
    if (LibsBase::isEmpty(username)) {
        showMessage("Vui lòng nhập tên đăng nhập");
        focus(loginView->username);
        return;
    }
    if (LibsBase::isEmpty(password)) {
        showMessage("Vui lòng nhập mật khẩu");
        focus(loginView->password);
        return;
    }
    // Noted before the request starts, because a refusal gives the focus back to this field.
    editedField_ = loginView->editedField();
    // The request holds the screen weakly, so it can close while waiting. The name and password
    // are copied into the continuation because they are saved after the reply, when the form may
    // be gone.
    std::weak_ptr<LoginViewController> weak = selfAs<LoginViewController>();
    ServiceHttpClient::signIn(HTTPClient::HTTPMethod::post, ConstantsJson::loginUrl(),
                              {{"email", username}, {"password", password}})
        .task.continueWith([weak, username, password](const Tasks::Task<std::string>& task) {
            onSignInReply(weak, task, username, password, false);
        });
}

bool LoginViewController::validateRegistration() {
    if (!registerView)
        return false;
    // The order of the rows is the order of the complaints: checking stops at the first broken
    // rule, so the user sees one message at a time. The table is built once, on first use.
    static const RegistrationRule rules[] = {
        {&RegisterView::username, 4, "Vui lòng nhập tên đăng nhập, tối thiểu 4 ký tự"},
        {&RegisterView::email, 0, "Vui lòng nhập email"},
        {&RegisterView::displayname, 2, "Vui lòng nhập tên, tối thiểu 2 ký tự"},
        {&RegisterView::password, 6, "Vui lòng nhập mật khẩu, tối thiểu 6 ký tự"},
    };
    for (const auto& rule : rules) {
        const auto& field = (*registerView).*rule.field;
        const auto text = textOf(field);
        // For the user name, "abc" has 3 characters against a minimum of 4 and is refused, while
        // "abcd" passes. For the email the length test cannot fail, as its minimum is 0.
        if (LibsBase::isEmpty(text) || characterCount(text) < rule.minimumLength) {
            showMessage(rule.message);
            focus(field);
            return false;
        }
    }
    // Compared last: the password has met its own rule by now, so an empty or missing repeat
    // cannot match it.
    if (!registerView->repassword.lock() ||
        textOf(registerView->repassword) != textOf(registerView->password)) {
        showMessage("Mật khẩu nhập lại không trùng khớp, vui lòng kiểm tra lại");
        focus(registerView->repassword);
        return false;
    }
    return true;
}

void LoginViewController::registerUser() {
    if (!validateRegistration())
        return;
    const auto username = textOf(registerView->username);
    const auto password = textOf(registerView->password);
    editedField_ = registerView->editedField();
    std::weak_ptr<LoginViewController> weak = selfAs<LoginViewController>();
    ServiceHttpClient::signIn(HTTPClient::HTTPMethod::post, ConstantsJson::registerUrl(),
                              {{"email", textOf(registerView->email)},
                               {"name", textOf(registerView->displayname)},
                               {"username", username},
                               {"password", password}})
        .task.continueWith([weak, username, password](const Tasks::Task<std::string>& task) {
            onSignInReply(weak, task, username, password, true);
        });
}

// Static, with the screen passed weakly, so the session can be stored without a screen. Each
// refusal returns before the first change to the current user, the defaults or the keychain.
void LoginViewController::onSignInReply(const std::weak_ptr<LoginViewController>& screen,
                                        const Tasks::Task<std::string>& task, const std::string& username,
                                        const std::string& password, bool registration) {
    // A reply that comes after the screen has gone still signs in; only its message and pop are skipped.
    auto self = screen.lock();
    // Both lambdas refer to locals of this call, so they must not be stored or passed to anything
    // that runs later.
    auto message = [&self](const std::string& text) {
        if (self)
            self->showMessage(text);
    };
    // Refused: the field being edited when the form was sent takes the focus back, to be corrected,
    // unless another has taken it meanwhile.
    auto refused = [&self, &message](const std::string& text) {
        message(text);
        auto field = self ? self->editedField_.lock() : nullptr;
        // A field whose form has been swapped out has no window, so it is left alone and the form
        // now shown keeps its state.
        auto window = field ? field->window() : nullptr;
        if (window && !window->firstResponder())
            field->becomeFirstResponder();
    };
    const auto& failedText = registration ? kRegisterFailedText : kLoginFailedText;
    // A failed request and a body that cannot be mapped both become null and share one path. The
    // result is read after success has been confirmed.
    auto reply = task.isSucceeded() ? JsonMapper::map<LoginEntity>(task.result()) : nullptr;
    if (!reply) {
        Foundation::Log::info(
            kCategory, registration ? "Registration failed or unreadable" : "Sign-in failed or unreadable");
        refused(failedText);
        return;
    }
    if (reply->code != 200) {
        // The server's own words are preferred; the generic text stands in when the reply's error
        // is blank.
        refused(StringUtils::isBlank(reply->error) ? failedText : reply->error);
        return;
    }
    auto user = reply->user();
    if (!user) {
        // Accepted without a user, or with one without an id: nobody to sign in, so nothing is saved.
        Foundation::Log::info(kCategory, "Sign-in answered without a user: nothing changes");
        refused(failedText);
        return;
    }
    GlobalEntity::setCurrentUser(user);
    // Marks the object GlobalEntity now hands out, which is tested again in case there is none.
    if (auto user = GlobalEntity::currentUser())
        user->loginProvider = LoginProviderType::Username;
    GlobalEntity::setLoginProvider(LoginProviderType::Username);
    auto& defaults = Foundation::UserDefaults::standard();
    // The name and the password go under the left menu's own keys, and before runRestore calls
    // into that menu.
    defaults.set(username, LeftMenuViewController::kSavedUsernameKey);
    defaults.synchronize();
    Security::Keychain::setPassword(LeftMenuViewController::kSavedPasswordItem, password);
    // Said as the screen closes: read over the screen it goes back to.
    if (auto overlay = self ? self->appOverlay() : nullptr)
        overlay->showMessage(registration ? "Đăng ký thành công" : "Đăng nhập thành công", false, 1,
                             kMessageSeconds);
    if (auto navigation = self ? self->navigationController() : nullptr)
        navigation->popViewController(true);
    // Outside the tests on self, so the restore starts even when the user has already left the
    // screen.
    runRestore();
}

void LoginViewController::btnFacebookLoginAction(UIButton&) {
    std::weak_ptr<LoginViewController> weak = selfAs<LoginViewController>();
    FacebookSignIn::LoginManager().logIn(
        readPermissions, selfAs<UIViewController>(),
        [weak](const std::shared_ptr<FacebookSignIn::LoginManagerLoginResult>& result,
               const std::optional<Foundation::NSError>& error) {
            // Unlike onSignInReply, this does nothing at all once the screen has gone. A cancelled
            // dialog leaves the screen open without a message.
            auto self = weak.lock();
            if (!self)
                return;
            if (error) {
                self->showMessage(kFacebookFailedText);
                return;
            }
            if (!result || result->isCancelled)
                return;
            // The restore depends on the public profile being granted; the screen closes after any
            // result that is neither an error nor cancelled.
            if (result->grantedPermissions.count("public_profile"))
                runRestore();
            if (auto navigation = self->navigationController())
                navigation->popViewController(true);
        });
}

void LoginViewController::btnGoogleLoginAction(UIButton&) {
    GoogleSignIn::GIDSignIn::sharedInstance().signIn();
}

void LoginViewController::loginQR(UIButton&) {
    auto app = AppDelegate::shared();
    auto navigation = app ? app->rootViewController : nullptr;
    if (!navigation)
        return;
    // Raised before the push, so whatever the push sets off already sees it.
    navigation->duringPushAnimation = true;
    navigation->pushViewController(make<QRLoginViewController>(), true);
}

// --- Interface file -----------------------------------------------------------------------------------

namespace {

std::shared_ptr<UIButton> filledButton(const CGRect& frame, const std::string& title, const UIColor& colour) {
    auto button = make<UIButton>(frame);
    button->setTitle(title);
    button->setTitleColor(UIColor::white());
    button->setBackgroundColor(colour);
    button->titleLabel()->setFont(UIFontExtension::mySystemFontOfSize(16));
    button->layer()->setCornerRadius(6);
    button->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    return button;
}

}  // namespace

void LoginViewController::registerInterfaceFile() {
    // The screen may be null: the same views are then built and returned, without fields or
    // actions being connected.
    UINib::registerOwned<LoginViewController>([](const std::shared_ptr<LoginViewController>& screen) {
        auto scroll = make<UIScrollView>();
        auto views = BaseViewController::layOutOverMiniPlayerSlot(scroll);
        const CGFloat width = views.root->bounds().size.width;
        const CGFloat inner = width - 32;
        // High enough for five rows, the number of fields in the registration form, so switching
        // forms moves nothing below.
        auto upper = make<UIView>(CGRect{16, 16, inner, 5 * AccountForm::kFieldSpacing + 8});
        upper->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        CGFloat y = upper->frame().origin.y + upper->frame().size.height + 8;
        // Two equal buttons with 12 between them. For a width of 375, inner is 343 and half is
        // 165.5: the first runs from 16 to 181.5, the second from 193.5 to 359, leaving 16 at the
        // right.
        const CGFloat half = (inner - 12) / 2;
        auto login = filledButton(CGRect{16, y, half, 44}, "Đăng nhập", ConstantsColor::primary());
        auto signUp =
            filledButton(CGRect{28 + half, y, half, 44}, "Đăng ký", UIColorExtension::fromHex("#4A4A4A"));
        // Starts 60 below the top of the buttons, which is their height of 44 plus a gap of 16.
        // Its height of 176 is where the last button ends, 132 + 44; the content size below
        // repeats both numbers and must change with them.
        auto others = make<UIView>(CGRect{16, y + 60, inner, 176});
        others->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        auto caption = make<UILabel>(CGRect{0, 0, inner, 20});
        caption->setText("Hoặc đăng nhập bằng");
        caption->setTextAlignment(NSTextAlignment::center);
        caption->setTextColor(ConstantsColor::lightGreyText());
        caption->setFont(UIFontExtension::mySystemFontOfSize(14));
        auto facebook =
            filledButton(CGRect{0, 28, inner, 44}, "Facebook", UIColorExtension::fromHex("#3B5998"));
        auto google = filledButton(CGRect{0, 80, inner, 44}, "Google", UIColorExtension::fromHex("#DB4437"));
        auto qr = filledButton(CGRect{0, 132, inner, 44}, "Mã QR", UIColorExtension::fromHex("#2C2C2C"));
        for (const auto& v : std::vector<std::shared_ptr<UIView>>{caption, facebook, google, qr})
            others->addSubview(v);
        for (const auto& v : std::vector<std::shared_ptr<UIView>>{upper, login, signUp, others})
            scroll->addSubview(v);
        scroll->setContentSize(CGSize{width, y + 60 + 176 + 16});
        if (screen) {
            // These fields are weak, so it is the returned view tree that keeps the views alive.
            screen->contentView = scroll;
            screen->viewPlayMp3Bottom = views.slot;
            screen->viewRegister = others;
            screen->upperView = upper;
            screen->btnLogin = login;
            screen->btnRegister = signUp;
            screen->btnFacebookLogin = facebook;
            screen->btnGoogleLogin = google;
            screen->btnQrLogin = qr;
            login->addTarget(screen, &LoginViewController::loginTapped, UIControlEventTouchUpInside);
            signUp->addTarget(screen, &LoginViewController::registerTapped, UIControlEventTouchUpInside);
            facebook->addTarget(screen, &LoginViewController::btnFacebookLoginAction,
                                UIControlEventTouchUpInside);
            google->addTarget(screen, &LoginViewController::btnGoogleLoginAction,
                              UIControlEventTouchUpInside);
            qr->addTarget(screen, &LoginViewController::loginQR, UIControlEventTouchUpInside);
        }
        return views.root;
    });
}

}  // namespace lvt

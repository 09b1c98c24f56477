// The sign-in screen opened from the left menu and driven by taps and typing against the stub: the
// blank-field checks, a sign-in and what it saves (and what it never writes), refused and empty replies,
// the registration rules, the form switch, the return-key chains, and the Facebook and Google buttons.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ScreenFixture.h"
#include "facebooksignin/AccessToken.h"
#include "facebooksignin/GraphRequest.h"
#include "facebooksignin/LoginManager.h"
#include "foundation/Log.h"
#include "googlesignin/GIDSignIn.h"
#include "security/Keychain.h"
#include "service/GlobalEntity.h"

namespace lvt::testing {
namespace {

using namespace UIKit;

// Binary mode keeps the bytes as stored, so a search for UTF-8 text compares like with like. A
// file that cannot be opened gives an empty string.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Holds the sign-in screen under test. open() must come first, since the other helpers work
// through `screen`; a test that pushes another sign-in screen has to store it there too, or the
// taps would go to the old one.
class LoginScreenTest : public AccountScreenTest {
  protected:
    std::shared_ptr<LoginViewController> open() {
        screen = openFromMenu<LoginViewController>("login");
        return screen;
    }
    void tapLogin() { tap(screen->btnLogin.lock()); }
    void tapRegister() { tap(screen->registerButton()); }
    // Compares the objects themselves, so a different sign-in screen on top does not count as this
    // one.
    bool isShown() const { return top() == screen; }
    // Fills the registration form: user name, e-mail, display name, password, repeated password.
    void fillRegistration(const std::vector<std::string>& texts) {
        // The registration form has to exist already, so callers tap the register button once
        // before they fill it.
        auto& form = *screen->registerForm();
        const std::weak_ptr<UITextField> fields[] = {form.username, form.email, form.displayname,
                                                     form.password, form.repassword};
        // Texts go to the fields by position. Fewer than five leave the later fields as they are,
        // and more than five would run past the array.
        for (std::size_t i = 0; i < texts.size(); ++i)
            type(fields[i], texts[i]);
    }
    // Tests call this again for the same path in a loop and count on the newest answer being the
    // one the stub gives.
    void answer(const std::string& path, const std::string& body, int status = 200) {
        stub->addRoute(stub::Route::withBody("POST", path, body, status));
    }

    std::shared_ptr<LoginViewController> screen;
};

// Blank fields are refused on the screen itself: the message names the missing field, the focus
// moves there and the screen stays open. Spaces and line breaks alone count as blank, for the user
// name and for the password.
TEST_F(LoginScreenTest, BlankFieldsAskForTheFieldAndSendNothing) {
    open();
    struct Case {
        const char* username;
        const char* password;
        const char* message;
        bool focusOnUsername;
    } cases[] = {
        {"", "matkhau", "Vui lòng nhập tên đăng nhập", true},
        {" \n ", "matkhau", "Vui lòng nhập tên đăng nhập", true},
        {"thuhuong92", "", "Vui lòng nhập mật khẩu", false},
        {"thuhuong92", "   ", "Vui lòng nhập mật khẩu", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message + std::string(" for '") + c.username + "'/'" + c.password + "'");
        // One screen serves all the cases, so both fields are typed anew each time, also when the
        // new text is empty.
        type(screen->loginView->username, c.username);
        type(screen->loginView->password, c.password);
        tapLogin();
        EXPECT_NE(hudText().find(c.message), std::string::npos) << hudText();
        // The field that must take the focus is the blank one, not the one typed into last.
        auto focused = c.focusOnUsername ? screen->loginView->username : screen->loginView->password;
        EXPECT_TRUE(focused.lock()->isFirstResponder());
        EXPECT_TRUE(isShown());
    }
    // Checked once after the loop, so a request from any of the four cases would show up here.
    EXPECT_TRUE(sentTo("/api/auth/login").empty());
}

// Follows one sign-in from the typed text through the request body to the saved keys, the closed
// screen and the name in the menu, then searches the written files and the log for the password.
TEST_F(LoginScreenTest, SignInSavesTheKeysClosesAndShowsTheUserInTheMenu) {
    // Capturing starts before the screen opens, so that the checks at the end cover the typing,
    // the request and the reply.
    Foundation::LogCapture log;
    open();
    // The blanks at both ends would reveal trimming, the accented letters a wrong encoding, and &
    // and = a missing escape in the form body.
    const std::string password = " mật khẩu&=1 ";
    // The sample account with a password of awkward characters, which the service takes as typed.
    stub::Route accepted;
    accepted.method = "POST";
    accepted.path = "/api/auth/login";
    // The user name is expected without the blanks typed around it, the password with its own.
    accepted.form = {{"email", "thuhuong92"}, {"password", password}};
    accepted.file = "api/login.json";
    stub->addRoute(accepted);
    type(screen->loginView->username, "  thuhuong92 ");
    type(screen->loginView->password, password);
    EXPECT_EQ(screen->loginView->password.lock()->dump().find("mật khẩu"), std::string::npos)
        << "the password field masks its text";
    tapLogin();
    // The wait is fatal on failure because the current user is dereferenced further down.
    ASSERT_TRUE(waitFor([&] { return GlobalEntity::currentUser() != nullptr; }, "the sign-in"));
    settle();

    auto sent = sentTo("/api/auth/login");
    ASSERT_EQ(sent.size(), 1u);
    // Blanks travel as %20, ậ as its three UTF-8 bytes E1 BA AD, and & and = as %26 and %3D, so
    // that they cannot end the password's value early.
    EXPECT_EQ(sent[0].body, "email=thuhuong92&password=%20m%E1%BA%ADt%20kh%E1%BA%A9u%26%3D1%20");
    auto user = GlobalEntity::currentUser();
    EXPECT_EQ(user->username, "thuhuong92");
    EXPECT_EQ(user->loginProvider, LoginProviderType::Username);
    EXPECT_EQ(defaultsText("LOGIN_PROVIDER"), "4");
    EXPECT_EQ(defaultsText("SAVED_USERNAME"), "thuhuong92");
    // The password is read back from the keychain with its outer blanks: a trimmed copy would not
    // match what the service accepted.
    EXPECT_EQ(Security::Keychain::password("SAVED_PASSWORD").value_or(""), password);
    EXPECT_NE(hudText().find("Đăng nhập thành công"), std::string::npos) << hudText();
    EXPECT_FALSE(isShown());
    EXPECT_EQ(menu->userNameLabel()->text().value_or(""), "Thu Hương");

    // Writes out the settings still held in memory; otherwise a password waiting there would be
    // missed by the search through the files.
    Foundation::UserDefaults::standard().synchronize();
    for (const auto& file : {std::filesystem::path(testDataFolder())}) {
        std::string everything;
        // Files with "Keychain" in their path are left out, because that store is where the
        // password belongs. The text of all the others is joined and searched once.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(file))
            if (entry.is_regular_file() && entry.path().string().find("Keychain") == std::string::npos)
                everything += readAll(entry.path());
        EXPECT_EQ(everything.find("mật khẩu"), std::string::npos) << "no password outside the secure store";
    }
    EXPECT_EQ(log.text().find("mật khẩu"), std::string::npos);
    EXPECT_EQ(log.text().find("sid-test-0001"), std::string::npos);
}

// A reply signs the user in only when it carries a user with an id that is not blank. Everything
// else, even code 200, shows a message and leaves the current user, the stored keys and the screen
// as they were. The service's own error text is shown when there is one, otherwise the general
// one.
TEST_F(LoginScreenTest, RefusedFailedOrEmptyRepliesChangeNothing) {
    open();
    struct Case {
        const char* what;
        const char* body;
        int status;
        // Points into string literals and the controller's static texts, both of which outlive the
        // table.
        const char* message;
    } cases[] = {
        {"accepted without a user", R"({"code": 200, "data": null})", 200,
         LoginViewController::kLoginFailedText.c_str()},
        {"a user whose id is null",
         R"({"code": 200, "data": {"id": null, "username": "thuhuong92", "sid": "s"}})", 200,
         LoginViewController::kLoginFailedText.c_str()},
        {"a user without an id", R"({"code": 200, "data": {"username": "thuhuong92", "sid": "s"}})", 200,
         LoginViewController::kLoginFailedText.c_str()},
        {"a user whose id is blank", R"({"code": 200, "data": {"id": " ", "username": "thuhuong92"}})", 200,
         LoginViewController::kLoginFailedText.c_str()},
        {"refused with its error", R"({"code": 401, "error": ["Sai mật khẩu"]})", 200, "Sai mật khẩu"},
        {"refused without an error", R"({"code": 401, "error": ""})", 200,
         LoginViewController::kLoginFailedText.c_str()},
        {"server error", "{}", 500, LoginViewController::kLoginFailedText.c_str()},
        {"unreadable", "<html>", 200, LoginViewController::kLoginFailedText.c_str()},
    };
    // Typed once for all the cases. A screen that emptied its fields after a refusal would stop
    // the next tap at the blank-field check, and the wait for the request would fail.
    type(screen->loginView->username, "thuhuong92");
    type(screen->loginView->password, "matkhau");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        answer("/api/auth/login", c.body, c.status);
        // Several cases expect the same message, so the message alone would not tell them apart.
        // Counting first ties the wait to this case's request: with 2 sent so far, it waits for
        // the third.
        const auto before = sentTo("/api/auth/login").size();
        tapLogin();
        ASSERT_TRUE(waitFor([&] { return sentTo("/api/auth/login").size() == before + 1; }, "the request"));
        ASSERT_TRUE(waitFor([&] { return hudText().find(c.message) != std::string::npos; }, "the message"))
            << hudText();
        // These four checks are the keys and the user that an accepted sign-in would have set.
        EXPECT_FALSE(GlobalEntity::currentUser());
        EXPECT_EQ(defaultsText("LOGIN_PROVIDER"), "");
        EXPECT_EQ(defaultsText("SAVED_USERNAME"), "");
        EXPECT_FALSE(Security::Keychain::password("SAVED_PASSWORD").has_value());
        EXPECT_TRUE(isShown());
        // The next case may expect the same text, so the screen is given time to settle first.
        settle(3);
    }
}

// Each refused case breaks one rule and fills the other fields properly, so the message can come
// only from that rule. Four blanks are refused as a user name although they are four characters
// long; "12345" is one short of six; "Secret1" differs from "secret1" in a single capital.
TEST_F(LoginScreenTest, RegistrationRulesInOrderWithFocus) {
    open();
    // The first tap only brings up the registration form; the taps inside the loop submit it.
    tapRegister();
    ASSERT_TRUE(screen->registerForm());
    auto& form = *screen->registerForm();
    struct Case {
        std::vector<std::string> texts;
        const char* message;
        // A pointer to member lets the table name a field of the form; `form.*c.focused` below
        // picks that field from the form on screen.
        std::weak_ptr<UITextField> RegisterView::*focused;
    } cases[] = {
        {{"", "a@b.vn", "Khoa", "secret1", "secret1"},
         "Vui lòng nhập tên đăng nhập, tối thiểu 4 ký tự",
         &RegisterView::username},
        {{"abc", "a@b.vn", "Khoa", "secret1", "secret1"},
         "Vui lòng nhập tên đăng nhập, tối thiểu 4 ký tự",
         &RegisterView::username},
        {{"    ", "a@b.vn", "Khoa", "secret1", "secret1"},
         "Vui lòng nhập tên đăng nhập, tối thiểu 4 ký tự",
         &RegisterView::username},
        {{" ab ", " ", "Khoa", "secret1", "secret1"}, "Vui lòng nhập email", &RegisterView::email},
        {{"minhkhoa", "a@b.vn", "K", "secret1", "secret1"},
         "Vui lòng nhập tên, tối thiểu 2 ký tự",
         &RegisterView::displayname},
        {{"minhkhoa", "a@b.vn", "Khoa", "12345", "12345"},
         "Vui lòng nhập mật khẩu, tối thiểu 6 ký tự",
         &RegisterView::password},
        {{"minhkhoa", "a@b.vn", "Khoa", "secret1", "Secret1"},
         "Mật khẩu nhập lại không trùng khớp, vui lòng kiểm tra lại",
         &RegisterView::repassword},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message + std::string(" for '") + c.texts[0] + "'");
        fillRegistration(c.texts);
        tapRegister();
        EXPECT_NE(hudText().find(c.message), std::string::npos) << hudText();
        // The focus must land on the field that broke the rule, although typing has just gone
        // through all five.
        EXPECT_TRUE((form.*c.focused).lock()->isFirstResponder());
    }
    // None of the seven refused cases may have reached the service; the accepted one below is then
    // the single request in the list.
    EXPECT_TRUE(sentTo("/api/auth/register").empty());

    // Four characters with the blanks: accepted, sent and saved as typed.
    fillRegistration({" ab ", "a@b.vn", "Khoa", "secret1", "secret1"});
    tapRegister();
    // No route is added in this test, so the stub's standing answer is what accepts the
    // registration.
    ASSERT_TRUE(waitFor([&] { return GlobalEntity::currentUser() != nullptr; }, "the registration"));
    settle();
    auto sent = sentTo("/api/auth/register");
    ASSERT_EQ(sent.size(), 1u);
    // The repeated password serves the check on the screen and is not sent. The display name
    // travels as "name", @ as %40 and each blank of the user name as %20.
    EXPECT_EQ(sent[0].body, "email=a%40b.vn&name=Khoa&password=secret1&username=%20ab%20");
    EXPECT_EQ(defaultsText("SAVED_USERNAME"), " ab ");
    EXPECT_EQ(defaultsText("LOGIN_PROVIDER"), "4");
    EXPECT_NE(hudText().find("Đăng ký thành công"), std::string::npos) << hudText();
    EXPECT_FALSE(isShown());
}

// The form is filled once and only the service's answer changes between the cases. A refusal must
// leave the form open with its text, which is also what lets the next tap submit it again.
TEST_F(LoginScreenTest, RegistrationFailuresKeepTheForm) {
    open();
    tapRegister();
    fillRegistration({"minhkhoa", "a@b.vn", "Khoa", "secret1", "secret1"});
    struct Case {
        const char* body;
        int status;
        const char* message;
    } cases[] = {
        {R"({"code": 422, "error": ["Tên đăng nhập đã tồn tại"]})", 200, "Tên đăng nhập đã tồn tại"},
        {R"({"code": 200})", 200, LoginViewController::kRegisterFailedText.c_str()},
        {R"({"code": 200, "data": {"id": null, "username": "minhkhoa"}})", 200,
         LoginViewController::kRegisterFailedText.c_str()},
        {"{}", 503, LoginViewController::kRegisterFailedText.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        answer("/api/auth/register", c.body, c.status);
        tapRegister();
        ASSERT_TRUE(waitFor([&] { return hudText().find(c.message) != std::string::npos; }, "the message"));
        EXPECT_FALSE(GlobalEntity::currentUser());
        EXPECT_TRUE(isShown());
        // The typed user name stands for the whole form here: a form that was rebuilt or emptied
        // would have lost it.
        EXPECT_EQ(screen->registerForm()->username.lock()->text(), "minhkhoa");
        settle(3);
    }
}

// A button whose form is not showing only switches to that form; tapped while its form shows, it
// submits. The forms take turns in one area, and a form that is switched away keeps its text.
TEST_F(LoginScreenTest, FirstTapSwitchesFormsSecondTapSubmits) {
    open();
    auto area = screen->formArea();
    // Fatal on failure, because the next line reads the first subview. One entry also means that
    // the two forms are not stacked.
    ASSERT_EQ(area->subviews().size(), 1u);
    EXPECT_EQ(area->subviews()[0], screen->loginView);

    type(screen->loginView->username, "thuhuong92");
    tapRegister();
    EXPECT_TRUE(screen->showsRegisterForm());
    EXPECT_FALSE(screen->showsLoginForm());
    EXPECT_EQ(area->subviews()[0], screen->registerForm());
    // Still a switch and not a submit, since the registration form was showing when the button was
    // tapped.
    tapLogin();
    EXPECT_EQ(area->subviews()[0], screen->loginView);
    EXPECT_EQ(screen->loginView->username.lock()->text(), "thuhuong92") << "the form is kept";
    EXPECT_TRUE(sentTo("/api/auth/login").empty());
    EXPECT_TRUE(sentTo("/api/auth/register").empty());

    // Only the password is typed now. The request can go out because the user name typed before
    // the two switches is still there; a blank one would be refused.
    type(screen->loginView->password, "matkhau");
    tapLogin();
    EXPECT_TRUE(waitFor([&] { return sentTo("/api/auth/login").size() == 1; }, "the sign-in"));
}

// The return key moves the focus from one field to the next, and on the last field it sends the
// form as the button would. Both forms are walked in turn.
TEST_F(LoginScreenTest, ReturnKeyWalksTheFieldsAndSubmits) {
    open();
    auto& login = *screen->loginView;
    type(login.username, "thuhuong92");
    login.username.lock()->simulateReturn();
    EXPECT_TRUE(login.password.lock()->isFirstResponder());
    type(login.password, "matkhau");
    login.password.lock()->simulateReturn();
    EXPECT_TRUE(waitFor([&] { return sentTo("/api/auth/login").size() == 1; }, "the sign-in"));

    // A new screen for the registration chain.
    GlobalEntity::setCurrentUser(nullptr);
    // The sign-in closes the first screen, so another is pushed directly instead of through the
    // menu. `screen` is then set to it, because the helpers work through that member.
    app->rootViewController->pushViewController(make<LoginViewController>(), false);
    settle();
    screen = std::dynamic_pointer_cast<LoginViewController>(top());
    tapRegister();
    auto& form = *screen->registerForm();
    const std::weak_ptr<UITextField> chain[] = {form.username, form.email, form.displayname, form.password,
                                                form.repassword};
    fillRegistration({"minhkhoa", "a@b.vn", "Khoa", "secret1", "secret1"});
    // Filling the form went through all the fields, so the first one is tapped to start the chain
    // from there.
    TouchInjector::tap(chain[0].lock());
    // Stops one short of the end because each step looks at the following field: five fields give
    // four moves.
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i) {
        chain[i].lock()->simulateReturn();
        EXPECT_TRUE(chain[i + 1].lock()->isFirstResponder()) << i;
    }
    // The fifth field has no successor, so its return key submits the form.
    chain[4].lock()->simulateReturn();
    EXPECT_TRUE(waitFor([&] { return sentTo("/api/auth/register").size() == 1; }, "the registration"));
}

// A refused form gives the focus back to the field it was sent from (its return key gave the focus up),
// so that what was typed can be corrected at once; sent by its button, the focused field keeps it.
TEST_F(LoginScreenTest, ARefusedFormGivesTheFocusBackToTheFieldItWasSentFrom) {
    open();
    // The empty error makes the screen fall back on its general failure text, which is the text
    // the waits below look for.
    const auto refuse = [&](const std::string& path) { answer(path, R"({"code": 401, "error": ""})"); };
    const auto refusedWith = [&](const std::string& message) {
        return waitFor([&] { return hudText().find(message) != std::string::npos; }, "the refusal");
    };
    auto& login = *screen->loginView;
    // The route has to be in place before the return key, which sends the form at once.
    refuse("/api/auth/login");
    type(login.username, "thuhuong92");
    type(login.password, "matkhau-00");
    login.password.lock()->simulateReturn();
    // True only until the refusal is handled, so it is checked before any waiting.
    EXPECT_FALSE(login.password.lock()->isFirstResponder()) << "return gives the focus up first";
    ASSERT_TRUE(refusedWith(LoginViewController::kLoginFailedText));
    EXPECT_TRUE(login.password.lock()->isFirstResponder());
    settle(3);

    // Moves the focus away from the password, so that the check after this refusal can tell a
    // focus that was kept from one that went back to the password field.
    TouchInjector::tap(login.username.lock());
    tapLogin();
    // The first refusal showed the same text, so the second request is waited for before the
    // message is.
    ASSERT_TRUE(waitFor([&] { return sentTo("/api/auth/login").size() == 2; }, "the second sign-in"));
    ASSERT_TRUE(refusedWith(LoginViewController::kLoginFailedText));
    EXPECT_TRUE(login.username.lock()->isFirstResponder());
    settle(3);

    // The sign-in form is showing, so this tap only switches forms; the return key on the last
    // field sends the registration.
    tapRegister();
    auto& form = *screen->registerForm();
    refuse("/api/auth/register");
    fillRegistration({"minhkhoa", "a@b.vn", "Khoa", "secret1", "secret1"});
    form.repassword.lock()->simulateReturn();
    ASSERT_TRUE(refusedWith(LoginViewController::kRegisterFailedText));
    EXPECT_TRUE(form.repassword.lock()->isFirstResponder());
}

// A granted token closes the screen even without the public profile, but the profile is read only
// when that permission was given. A cancelled or missing result leaves the screen open, and an
// error does so with a message.
TEST_F(LoginScreenTest, FacebookButtonOutcomes) {
    using FacebookSignIn::LoginManager;
    using FacebookSignIn::LoginManagerLoginResult;
    // Builds the answer of a completed Facebook login: the token is the same each time, and only
    // the granted permissions differ.
    auto granted = [](std::set<std::string> permissions) {
        auto result = std::make_shared<LoginManagerLoginResult>();
        result->token =
            std::make_shared<FacebookSignIn::AccessToken>(FacebookSignIn::AccessToken{"EAAB", "fb-7"});
        result->grantedPermissions = std::move(permissions);
        return result;
    };
    auto cancelled = std::make_shared<LoginManagerLoginResult>();
    cancelled->isCancelled = true;
    struct Case {
        const char* what;
        std::shared_ptr<LoginManagerLoginResult> result;
        std::optional<Foundation::NSError> error;
        bool closes;
        bool restores;
        // Null where the case looks for no message.
        const char* message;
    } cases[] = {
        {"with the public profile", granted({"public_profile", "email"}), std::nullopt, true, true, nullptr},
        {"without the public profile", granted({"email"}), std::nullopt, true, false, nullptr},
        {"cancelled", cancelled, std::nullopt, false, false, nullptr},
        {"no result", nullptr, std::nullopt, false, false, nullptr},
        {"error", nullptr, Foundation::NSError{"com.facebook.sdk.login", 1, "failed"}, false, false,
         LoginViewController::kFacebookFailedText.c_str()},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture for each case, so that a profile request logged by one is not counted
        // for the next.
        Foundation::LogCapture log;
        // The answer must be set before the tap, which is what asks for it.
        LoginManager::setLogInAnswer(c.result, c.error);
        tap(screen->facebookButton());
        settle();
        // Compared as a list, so the order of the four permissions counts as well.
        EXPECT_EQ(LoginManager::lastRequestedPermissions(),
                  (std::vector<std::string>{"public_profile", "email", "user_friends", "user_birthday"}));
        // Checked in both directions: the screen must close in the cases that say so and stay in
        // the others.
        EXPECT_EQ(isShown(), !c.closes);
        // The menu's restore reads the Facebook profile (and, the user holding no session yet, goes no
        // further).
        EXPECT_EQ(log.text().find("GraphRequest.start me") != std::string::npos, c.restores);
        EXPECT_EQ(log.text().find("EAAB"), std::string::npos);
        if (c.message) {
            EXPECT_NE(hudText().find(c.message), std::string::npos) << hudText();
        }
        // Back to a fresh sign-in screen with nobody signed in.
        GlobalEntity::setCurrentUser(nullptr);
        // The token is cleared together with the user, so that no case starts with the one granted
        // before it.
        FacebookSignIn::AccessToken::setCurrent(nullptr);
        // Only a case that closed the screen needs a new one; the others carry on with the same
        // object.
        if (!isShown()) {
            app->rootViewController->pushViewController(make<LoginViewController>(), false);
            settle();
            screen = std::dynamic_pointer_cast<LoginViewController>(top());
        }
        settle(3);
    }
}

// Tries an error first and a user second on the same screen: the failure shows its message and
// leaves the screen usable, so that the next tap can still sign in.
TEST_F(LoginScreenTest, GoogleButtonSignsInThroughTheClient) {
    auto profile = std::make_shared<GoogleSignIn::GIDProfileData>();
    profile->name = "Lan Anh";
    profile->email = "lan@example.vn";
    open();
    GoogleSignIn::GIDSignIn::sharedInstance().setSignInError(
        Foundation::NSError{"com.google.GIDSignIn", -5, "x"});
    tap(screen->googleButton());
    settle();
    EXPECT_TRUE(isShown());
    EXPECT_NE(hudText().find("Google Login không thành công, xin vui lòng thử lại."), std::string::npos)
        << hudText();
    settle(3);

    // Setting a user takes the place of the error set before, so the second tap gets a different
    // answer.
    GoogleSignIn::GIDSignIn::sharedInstance().setSignInUser(std::make_shared<GoogleSignIn::GIDGoogleUser>(
        GoogleSignIn::GIDGoogleUser{"g-1", {"ya29.token"}, profile}));
    tap(screen->googleButton());
    // The closing is waited for, not read straight after the tap, and the user is looked at only
    // once it has happened.
    ASSERT_TRUE(waitFor([&] { return !isShown(); }, "the screen to close"));
    auto user = GlobalEntity::currentUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->loginProvider, LoginProviderType::Google);
}

}  // namespace
}  // namespace lvt::testing

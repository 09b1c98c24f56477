/*
 * Checks how the left menu restores, verifies and ends a user's session. A test writes what an
 * earlier run would have left (provider, user name, Keychain entries, Facebook or Google state),
 * launches the app and waits for the silent sign-in to finish. It then compares the current user,
 * the menu's banner and first row, the saved entries and the requests the stub received. Session
 * checks for Facebook and Google go to a recording login service, which a test can make accept,
 * refuse or wait. Most of this state is global to the process, so the table tests reset it before
 * each case.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "MenuFixture.h"
#include "facebooksignin/AccessToken.h"
#include "facebooksignin/GraphRequest.h"
#include "foundation/Log.h"
#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "googlesignin/GIDSignIn.h"
#include "service/GlobalEntity.h"
#include "shell/LoginServiceBase.h"
#include "shell/SwipeNavigationController.h"
#include "support/AwaitTransfers.h"
#include "tasks/Task.h"
#include "ui/ProcessView.h"

namespace lvt::testing {
namespace {

using namespace UIKit;
using Foundation::LogCapture;

// Session checks answered by the test: at once with `answer`, or held until `finish` when `hold` is set.
struct RecordingLoginService : LoginServiceBase {
    // The checks and sign-outs in the order they came, with the token in the entry, such as
    // "facebook EAAB-fb-token".
    std::vector<std::string> calls;
    bool answer = true;
    bool hold = false;
    std::vector<Tasks::TaskCompletionSource<bool>> held;

    // Shared by both providers. The call is recorded before it is answered, so a test also sees
    // checks that are still held. A held task stays open until the test completes its source in
    // `held`.
    Tasks::Task<bool> check(const std::string& what) {
        calls.push_back(what);
        if (!hold)
            return Tasks::Task<bool>::fromResult(answer);
        held.emplace_back();
        return held.back().task();
    }
    Tasks::Task<bool> loginWithFacebook(const std::string& token) override {
        return check("facebook " + token);
    }
    Tasks::Task<bool> loginWithGoogle(const std::string& token) override { return check("google " + token); }
    void logout() override { calls.push_back("logout"); }
};

std::shared_ptr<GoogleSignIn::GIDGoogleUser> googleUser() {
    auto profile = std::make_shared<GoogleSignIn::GIDProfileData>();
    profile->name = "Lan Anh";
    profile->email = "lan@example.vn";
    return std::make_shared<GoogleSignIn::GIDGoogleUser>(
        GoogleSignIn::GIDGoogleUser{"g-1", {"ya29.google-token"}, profile});
}

// True for the empty string as well. The search for secrets depends on this, as an empty string is
// found in any text and would fail the test.
bool isBlankForTest(const std::string& text) {
    return text.find_first_not_of(" \n") == std::string::npos;
}

// Reads the raw bytes, so a secret is found wherever it stands in the file. A file that cannot be
// opened gives an empty string.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class SessionTest : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        // The lambda reads `service` when it is called, so a test may put in a new recorder before
        // it launches.
        ShellFactory::shared().loginService = [this] { return service; };
    }

    int requestsTo(const std::string& prefix) const {
        int count = 0;
        // Adds one for each POST whose path starts with the prefix; rfind() with position 0 tries
        // the match at the start only.
        for (const auto& request : stub->requests())
            count += request.method == "POST" && request.path.rfind(prefix, 0) == 0;
        return count;
    }

    // Launches and waits for the silent sign-in requests to be answered and handled.
    void launchAndRestore() {
        launchMenu();
        // Each round lets the stub's replies arrive and be handled, and then the screens' timers run
        // (which may ask for more).
        for (int i = 0; i < 3; ++i) {
            awaitTransfers();
            settle(0.5);
        }
    }

    // Joins the banner's height and the name of the menu's first row, so one comparison covers
    // both: "80 Đăng xuất" with a user, "0 Đăng nhập" without.
    std::string bannerState() const {
        return std::to_string(static_cast<int>(menu->bannerHeightConstraint()->constant())) + " " +
               menu->menuList[0]->menuSubList[0]->menuName;
    }

    std::shared_ptr<RecordingLoginService> service = std::make_shared<RecordingLoginService>();
};

// Every case is a whole run of its own: reset, SetUp, launch, checks, TearDown. The test framework
// also calls SetUp before the loop and TearDown after it, so both must bear being repeated.
TEST_F(SessionTest, TheSessionIsRestoredFromWhatTheLastRunLeft) {
    struct Case {
        const char* name;
        bool facebookToken = false;
        bool googleUser = false;
        LoginProviderType provider = LoginProviderType::none;
        std::string username, password, qrCode;
        std::optional<std::string> reply;  // the stub's answer to a silent sign-in; none: its catalogue's
        // Expected:
        std::string user;  // the current user's name, empty for none
        std::string banner;
        LoginProviderType providerAfter = LoginProviderType::none;
        std::string passwordAfter, qrCodeAfter;
        int passwordRequests = 0, qrRequests = 0;
    };
    // Only a refused password makes the app forget what was saved, the provider included. An
    // answer of 200 without a usable user signs nobody in but keeps the password, and a refused QR
    // code is kept as well.
    const std::string refused = R"({"code":401,"message":"Sai mật khẩu"})";
    const std::string noUser = R"({"code":200,"message":""})";
    const std::string userWithoutId =
        R"({"code":200,"data":{"id":null,"username":"thuhuong92","name":"Thu Hương"}})";
    const auto P = LoginProviderType::Username;
    const auto Q = LoginProviderType::Qr;
    const auto none = LoginProviderType::none;
    // The request counts show which way was taken. A blank password sends nothing, and a Facebook
    // token wins over a saved password, which is then neither sent nor removed.
    const Case cases[] = {
        {"nothing saved", false, false, none, "", "", "", {}, "", "0 Đăng nhập", none, "", "", 0, 0},
        {"saved password",
         false,
         false,
         P,
         "thuhuong92",
         "matkhau-01",
         "",
         {},
         "Thu Hương",
         "80 Đăng xuất",
         P,
         "matkhau-01",
         "",
         1,
         0},
        {"blank saved password",
         false,
         false,
         P,
         "thuhuong92",
         " \n",
         "",
         {},
         "",
         "0 Đăng nhập",
         P,
         " \n",
         "",
         0,
         0},
        {"refused password", false, false, P, "thuhuong92", "old", "", refused, "", "0 Đăng nhập", none, "",
         "", 1, 0},
        {"password answer without user", false, false, P, "thuhuong92", "mk", "", noUser, "", "0 Đăng nhập",
         P, "mk", "", 1, 0},
        {"password answer with a user without an id", false, false, P, "thuhuong92", "mk", "", userWithoutId,
         "", "0 Đăng nhập", P, "mk", "", 1, 0},
        {"saved QR code",
         false,
         false,
         Q,
         "",
         "",
         "qr-77",
         {},
         "Thu Hương",
         "80 Đăng xuất",
         Q,
         "",
         "qr-77",
         0,
         1},
        {"refused QR code", false, false, Q, "", "", "qr-77", refused, "", "0 Đăng nhập", Q, "", "qr-77", 0,
         1},
        {"QR answer without user", false, false, Q, "", "", "qr-77", noUser, "", "0 Đăng nhập", Q, "",
         "qr-77", 0, 1},
        {"QR answer with a user without an id", false, false, Q, "", "", "qr-77", userWithoutId, "",
         "0 Đăng nhập", Q, "", "qr-77", 0, 1},
        {"Facebook before the saved password",
         true,
         false,
         P,
         "thuhuong92",
         "mk",
         "",
         {},
         "Minh",
         "80 Đăng xuất",
         P,
         "mk",
         "",
         0,
         0},
        {"Google account", false, true, none, "", "", "", {}, "Lan Anh", "80 Đăng xuất", none, "", "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Foundation::ProcessReset::resetAll();
        SetUp();
        if (c.facebookToken) {
            FacebookSignIn::AccessToken::setCurrent(std::make_shared<FacebookSignIn::AccessToken>(
                FacebookSignIn::AccessToken{"EAAB-fb-token", "fb-1"}));
            FacebookSignIn::GraphRequest::setResult(
                "me",
                {{"id", "fb-1"}, {"name", "Minh"}, {"picture", {{"data", {{"url", "file:///etc/passwd"}}}}}});
        }
        if (c.googleUser)
            GoogleSignIn::GIDSignIn::sharedInstance().setSignInUser(googleUser());
        if (c.googleUser)
            GoogleSignIn::GIDSignIn::sharedInstance().signIn();
        // The provider, the user name and both Keychain entries must be in place before the
        // launch, because the silent sign-in starts from them.
        GlobalEntity::setLoginProvider(c.provider);
        Foundation::UserDefaults::standard().set(c.username, LeftMenuViewController::kSavedUsernameKey);
        Security::Keychain::setPassword("SAVED_PASSWORD", c.password);
        Security::Keychain::setPassword("SAVED_QR_CODE", c.qrCode);
        // Both sign-in paths get the same reply; the saved provider decides which of them is used.
        if (c.reply) {
            stub->addRoute(stub::Route::withBody("POST", "/api/auth/login", *c.reply));
            stub->addRoute(stub::Route::withBody("POST", "/api/user/qr_code/login/*", *c.reply));
        }
        LogCapture log;
        launchAndRestore();
        // Waits for at least the expected number of requests, so an extra one does not stall the
        // loop; the exact numbers are compared further down.
        Foundation::RunLoop::main().runUntil(
            [&] {
                return requestsTo("/api/auth/login") >= c.passwordRequests &&
                       requestsTo("/api/user/qr_code/login/") >= c.qrRequests;
            },
            5);
        // A request that has arrived is not yet answered and handled. These rounds let the reply
        // take effect and give surplus requests time to show.
        for (int i = 0; i < 2; ++i) {
            awaitTransfers();
            settle(0.5);
        }

        auto user = GlobalEntity::currentUser();
        EXPECT_EQ(user ? user->name : "", c.user);
        EXPECT_EQ(bannerState(), c.banner);
        EXPECT_EQ(GlobalEntity::loginProvider(), c.providerAfter);
        EXPECT_EQ(Security::Keychain::password("SAVED_PASSWORD").value_or(""), c.passwordAfter);
        EXPECT_EQ(Security::Keychain::password("SAVED_QR_CODE").value_or(""), c.qrCodeAfter);
        EXPECT_EQ(requestsTo("/api/auth/login"), c.passwordRequests);
        EXPECT_EQ(requestsTo("/api/user/qr_code/login/"), c.qrRequests);
        // The sign-out notices contain "Bạn", so its absence shows that a restore stays silent,
        // even when it is refused.
        EXPECT_EQ(hudText().find("Bạn"), std::string::npos);
        // The password and the QR code belong in the Keychain, so neither may turn up in the
        // defaults file or in the log.
        auto defaults = readAll(Foundation::UserDefaults::standard().file());
        for (const auto& secret : {c.password, c.qrCode}) {
            if (!isBlankForTest(secret)) {
                EXPECT_FALSE(log.contains(secret));
                EXPECT_EQ(defaults.find(secret), std::string::npos);
            }
        }
        TearDown();
    }
}

TEST_F(SessionTest, ARefusedFacebookOrGoogleSessionSignsOutWithTheLinkNotice) {
    struct Case {
        const char* name;
        bool facebook;
        bool answer;
        const char* notice;  // none: the session stays
    };
    const Case cases[] = {
        {"Facebook accepted", true, true, nullptr},
        {"Facebook refused", true, false, "đăng nhập bằng facebook trước"},
        {"Google refused", false, false, "đăng nhập bằng google trước"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Foundation::ProcessReset::resetAll();
        // A new recorder for each case, so that calls[0] below is this case's first check.
        service = std::make_shared<RecordingLoginService>();
        SetUp();
        // Set before the launch, since the check is asked for and answered during it.
        service->answer = c.answer;
        if (c.facebook) {
            FacebookSignIn::AccessToken::setCurrent(std::make_shared<FacebookSignIn::AccessToken>(
                FacebookSignIn::AccessToken{"EAAB-fb-token", "fb-1"}));
            FacebookSignIn::GraphRequest::setResult("me", {{"id", "fb-1"}, {"name", "Minh"}});
        } else {
            GoogleSignIn::GIDSignIn::sharedInstance().setSignInUser(googleUser());
            GoogleSignIn::GIDSignIn::sharedInstance().signIn();
        }
        launchAndRestore();
        ASSERT_FALSE(service->calls.empty());
        EXPECT_EQ(service->calls[0], c.facebook ? "facebook EAAB-fb-token" : "google ya29.google-token");
        // An accepted session has no notice: the user and the signed-in banner stay.
        if (!c.notice) {
            EXPECT_TRUE(GlobalEntity::currentUser());
            EXPECT_EQ(bannerState(), "80 Đăng xuất");
        } else {
            EXPECT_FALSE(GlobalEntity::currentUser());
            EXPECT_EQ(bannerState(), "0 Đăng nhập");
            EXPECT_NE(hudText().find(c.notice), std::string::npos) << hudText();
            EXPECT_NE(hudText().find("Bạn hãy truy cập website 127.0.0.1"), std::string::npos);
            // Both providers' own sessions must be gone too, or the next start would find the
            // refused user again.
            EXPECT_FALSE(FacebookSignIn::AccessToken::current());
            EXPECT_FALSE(GoogleSignIn::GIDSignIn::sharedInstance().currentUser());
        }
        TearDown();
    }
}

TEST_F(SessionTest, AStaleCheckIsIgnored) {
    service->hold = true;
    GoogleSignIn::GIDSignIn::sharedInstance().setSignInUser(googleUser());
    GoogleSignIn::GIDSignIn::sharedInstance().signIn();
    launchAndRestore();
    // The check has to be pending by now, as its source is completed below while another user is
    // current.
    ASSERT_FALSE(service->held.empty());
    // The user signs in again elsewhere before the first check ends.
    auto other = std::make_shared<UserEntity>();
    other->name = "Người khác";
    // The same provider as the earlier user, so comparing providers would not be enough to notice
    // that the check is out of date.
    other->loginProvider = LoginProviderType::Google;
    GlobalEntity::setCurrentUser(other);
    LogCapture log;
    // A refusal would normally sign the user out. As it belongs to the earlier user, it must leave
    // the new one alone.
    service->held.front().trySetResult(false);
    settle();
    EXPECT_EQ(GlobalEntity::currentUser(), other);
    EXPECT_TRUE(log.contains("Session check ended for a user no longer current: ignored"));
}

TEST_F(SessionTest, AGoogleSignInReportedAtStartRestoresThroughTheMenu) {
    // The test does not call signIn() here. The stored authorisation alone has to lead the app to
    // the Google user during its start.
    GoogleSignIn::GIDSignIn::sharedInstance().setHasAuthInKeychain(true);
    GoogleSignIn::GIDSignIn::sharedInstance().setSignInUser(googleUser());
    launchAndRestore();
    auto user = GlobalEntity::currentUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->loginProvider, LoginProviderType::Google);
    EXPECT_EQ(user->email, "lan@example.vn");
    EXPECT_EQ(bannerState(), "80 Đăng xuất");
    EXPECT_EQ(menu->userNameLabel()->text().value_or(""), "Lan Anh");
}

// All cases share one launch, so each round first puts back the notice, the recorded calls, the
// saved entries, the user and the request list.
TEST_F(SessionTest, SigningOutByProvider) {
    struct Case {
        const char* name;
        LoginProviderType provider;
        const char* message;  // none: the user stays
    };
    const Case cases[] = {
        {"password", LoginProviderType::Username, "Bạn đã đăng xuất thành công"},
        {"QR code", LoginProviderType::Qr, "Bạn đã đăng xuất thành công"},
        {"Google", LoginProviderType::Google, "Bạn đã đăng xuất Google thành công!"},
        {"none", LoginProviderType::none, nullptr},
    };
    launchAndRestore();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Hides the notice of the round before, so hudText() cannot match a message left over from
        // it.
        ProcessView(app->rootViewController->view()).hide();
        service->calls.clear();
        GlobalEntity::setLoginProvider(c.provider);
        Foundation::UserDefaults::standard().set("thuhuong92", LeftMenuViewController::kSavedUsernameKey);
        // Password, QR code and user name are saved for every provider, so the checks at the end
        // also show what a sign-out must leave alone.
        Security::Keychain::setPassword("SAVED_PASSWORD", "mk");
        Security::Keychain::setPassword("SAVED_QR_CODE", "qr");
        auto user = std::make_shared<UserEntity>();
        user->loginProvider = c.provider;
        GlobalEntity::setCurrentUser(user);
        stub->clearRequests();

        // With a user set, the "login" row signs out. The single controller left on the stack
        // shows that no further screen was opened.
        tapRow("login");
        EXPECT_EQ(service->calls, std::vector<std::string>{"logout"});
        EXPECT_EQ(app->rootViewController->viewControllers().size(), 1u);
        // The stored provider outlives the sign-out, although the user and the matching saved
        // entry go.
        EXPECT_EQ(GlobalEntity::loginProvider(), c.provider);
        EXPECT_EQ(requestsTo("/api/"), 0);  // the emptied items send nothing
        if (c.message) {
            EXPECT_FALSE(GlobalEntity::currentUser());
            EXPECT_NE(hudText().find(c.message), std::string::npos) << hudText();
            EXPECT_EQ(bannerState(), "0 Đăng nhập");
        } else {
            // Without a provider the login service is still told to log out, but the current user
            // stays.
            EXPECT_EQ(GlobalEntity::currentUser(), user);
        }
        // Each sign-out removes its own saved entry: the password goes together with the user
        // name, the QR code goes alone, and Google removes neither.
        bool password = c.provider == LoginProviderType::Username;
        bool qr = c.provider == LoginProviderType::Qr;
        EXPECT_EQ(Security::Keychain::password("SAVED_PASSWORD").value_or(""), password ? "" : "mk");
        EXPECT_EQ(Security::Keychain::password("SAVED_QR_CODE").value_or(""), qr ? "" : "qr");
        EXPECT_EQ(Foundation::UserDefaults::standard()
                      .string(LeftMenuViewController::kSavedUsernameKey)
                      .value_or(""),
                  password ? "" : "thuhuong92");
    }
}

TEST_F(SessionTest, AFailedFacebookProfileClearsTheUserWithItsMessage) {
    FacebookSignIn::AccessToken::setCurrent(
        std::make_shared<FacebookSignIn::AccessToken>(FacebookSignIn::AccessToken{"EAAB-fb-token", "fb-1"}));
    // The token is there but the profile request fails. A token without a profile must not count
    // as signed in, so the user is cleared and the failure message is shown.
    FacebookSignIn::GraphRequest::setError("me", Foundation::NSError{"FBSDKErrorDomain", 1, "offline"});
    launchAndRestore();
    EXPECT_FALSE(GlobalEntity::currentUser());
    EXPECT_EQ(bannerState(), "0 Đăng nhập");
    EXPECT_NE(hudText().find(LeftMenuViewController::kFacebookProfileFailedText), std::string::npos);
}

}  // namespace
}  // namespace lvt::testing

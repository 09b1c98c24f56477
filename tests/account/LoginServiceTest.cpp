// The sign-in requests and the sign-out against the service stub: the Facebook reply table, the Google
// reply, when the sign-out is sent, and what reaches the wire and the console.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AccountTestSupport.h"
#include "account/LoginService.h"
#include "foundation/Log.h"
#include "service-stub/ServiceStub.h"
#include "service/GlobalEntity.h"
#include "shell/UIDeviceExtension.h"
#include "uikit/UIScreen.h"

namespace lvt {
namespace {

// Adds a current user who came from Facebook, with the id "fb-100" and a session id chosen by the
// test. The returned pointer is the object made current, so a test can see what a reply changes in
// it.
class LoginServiceTest : public testing::AccountStubTest {
  protected:
    std::shared_ptr<UserEntity> facebookUser(const std::string& sid) {
        auto user = signedInUser("fb-100", sid);
        user->loginProvider = LoginProviderType::Facebook;
        GlobalEntity::setCurrentUser(user);
        return user;
    }
};

// The id must be a string, and a user name or a session id must come with it; the number 90003 is
// refused. A reply with a user name leaves the old session id alone. The id is copied before the
// second condition is looked at, which is why the refused reply with "90004" still changes it.
TEST_F(LoginServiceTest, FacebookReplies) {
    struct Case {
        const char* what;
        const char* reply;
        bool accepted;
        const char* id;
        const char* username;
        const char* sid;
    } cases[] = {
        {"user name: the new session id is not taken",
         R"({"user_id": "90001", "username": "an", "sid": "moi"})", true, "90001", "an", "sid-cu"},
        {"session id only", R"({"user_id": "90002", "sid": "sid-moi"})", true, "90002", "nguoi.nghe",
         "sid-moi"},
        {"id as a number", R"({"user_id": 90003, "username": "an"})", false, "fb-100", "nguoi.nghe",
         "sid-cu"},
        {"no id", R"({"username": "an", "sid": "moi"})", false, "fb-100", "nguoi.nghe", "sid-cu"},
        {"neither user name nor session id: the id stays copied", R"({"user_id": "90004", "sid": 5})", false,
         "90004", "nguoi.nghe", "sid-cu"},
        {"not an object", R"(["90005"])", false, "fb-100", "nguoi.nghe", "sid-cu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        route("GET", "/api/auth/login/facebook", c.reply);
        // Replies change the user in place, so each case needs a new one; otherwise the id 90001
        // from the first would still be there in the second.
        auto user = facebookUser("sid-cu");
        auto login = LoginService::shared()->loginWithFacebook("EAAB token");
        ASSERT_TRUE(finish(login));
        // A refused reply is still a finished request: the task succeeds and its result is false.
        ASSERT_TRUE(login.isSucceeded());
        EXPECT_EQ(login.result(), c.accepted);
        EXPECT_EQ(user->id, c.id);
        EXPECT_EQ(user->username, c.username);
        EXPECT_EQ(user->sid(), c.sid);
        // The reply is merged into the existing object, and no new user takes its place.
        EXPECT_EQ(GlobalEntity::currentUser(), user);
        GlobalEntity::setCurrentUser(nullptr);
    }
}

// Without a current user, or with a session id that is empty or only white space, the task ends as
// cancelled, neither succeeded nor failed.
TEST_F(LoginServiceTest, FacebookWithoutSessionSendsNothing) {
    for (const char* sid : {"", " \t"}) {
        facebookUser(sid);
        auto login = LoginService::shared()->loginWithFacebook("EAAB");
        ASSERT_TRUE(finish(login));
        EXPECT_TRUE(login.isCancelled());
    }
    GlobalEntity::setCurrentUser(nullptr);
    auto login = LoginService::shared()->loginWithFacebook("EAAB");
    ASSERT_TRUE(finish(login));
    EXPECT_TRUE(login.isCancelled()) << "nobody signed in";
    // sent() puts a request of its own behind the earlier ones and waits for it, so a late sign-in
    // request would still be counted here.
    EXPECT_TRUE(sent().empty());
}

// A reply that is not JSON, or an HTTP error, faults the task, unlike a readable reply that is
// refused. The status 403 becomes the error's code, and the user keeps the old id.
TEST_F(LoginServiceTest, FacebookFailuresFailTheTask) {
    struct Case {
        const char* what;
        std::string body;
        int status;
        long code;
    } cases[] = {
        {"not JSON", "<html>lỗi</html>", 200, 3840},
        {"refused", R"({"error": "token"})", 403, 403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        route("GET", "/api/auth/login/facebook", c.body, c.status);
        auto user = facebookUser("sid-cu");
        auto login = LoginService::shared()->loginWithFacebook("EAAB");
        ASSERT_TRUE(finish(login));
        ASSERT_TRUE(login.isFaulted());
        EXPECT_EQ(login.error()->code, c.code);
        EXPECT_EQ(user->id, "fb-100");
    }
}

// Sends values full of characters that have a meaning in a query and checks that the stub decodes
// them to the same text.
TEST_F(LoginServiceTest, TheModelNameAndTokenTravelAsOneValueEach) {
    UIKit::UIDevice::current().setModelIdentifier("iPhone6,2");
    const std::string model = UIDeviceExtension::modelName(UIKit::UIDevice::current());
    // These two checks guard the test itself: only a model name with a blank and a plus shows
    // whether both are escaped, since an unescaped + can be read as a blank.
    ASSERT_NE(model.find(' '), std::string::npos);
    ASSERT_NE(model.find('+'), std::string::npos);
    // The Facebook sign-in sends nothing without a session id, so a user with one has to be
    // current.
    facebookUser("sid-cu");
    // Unescaped, & would start a parameter named x, # would end the query and + could turn into a
    // blank.
    const std::string token = "EA AB&x=1#y+Đ";
    ASSERT_TRUE(finish(LoginService::shared()->loginWithFacebook(token)));
    ASSERT_TRUE(finish(LoginService::shared()->loginWithGoogle(token)));
    // Each sign-in was finished before the next began, so the list holds Facebook first and Google
    // second.
    const auto log = sent();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].path, "/api/auth/login/facebook");
    EXPECT_EQ(log[0].queryValue("driver"), model);
    EXPECT_EQ(log[0].queryValue("token"), token);
    // A third entry would mean that the & inside the token had split it.
    EXPECT_EQ(log[0].query.size(), 2u);
    EXPECT_EQ(log[1].path, "/api/auth/login/google");
    // The Google request carries this fixed text where the Facebook one carries the model name.
    EXPECT_EQ(log[1].queryValue("driver"), "iOS");
    EXPECT_EQ(log[1].queryValue("token"), token);
    EXPECT_EQ(log[1].query.size(), 2u);
}

// Here an unreadable reply, a server error and a refused code all cancel the task, where the
// Facebook sign-in would fault on the first two. Code 200 without a usable user succeeds with the
// result false.
TEST_F(LoginServiceTest, GoogleReplies) {
    struct Case {
        const char* what;
        std::string reply;
        int status;
        bool cancelled;
        bool accepted;
    } cases[] = {
        {"refused code", R"({"code": 401, "error": "token", "data": {"id": "5", "sid": "s"}})", 200, true,
         false},
        {"not JSON", "<html/>", 200, true, false},
        {"server error", "", 500, true, false},
        {"code 200 without a user", R"({"code": 200})", 200, false, false},
        {"code 200 with a user without an id", R"({"code": 200, "data": {"id": null, "sid": "s"}})", 200,
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        route("GET", "/api/auth/login/google", c.reply, c.status);
        auto user = signedInUser("g-1", "sid-cu");
        GlobalEntity::setCurrentUser(user);
        auto login = LoginService::shared()->loginWithGoogle("ya29");
        ASSERT_TRUE(finish(login));
        EXPECT_EQ(login.isCancelled(), c.cancelled);
        // A cancelled task has no result to read, so the result is checked only for the others.
        if (!c.cancelled) {
            ASSERT_TRUE(login.isSucceeded());
            EXPECT_EQ(login.result(), c.accepted);
        }
        EXPECT_EQ(GlobalEntity::currentUser(), user) << "the current user is unchanged";
        EXPECT_EQ(user->loginProvider, LoginProviderType::none);
        GlobalEntity::setCurrentUser(nullptr);
    }
}

// An accepted reply makes the service's user current, unless the current user already has that id:
// then the object and its session id stay, and only its provider is seen to change.
TEST_F(LoginServiceTest, GoogleAcceptedMakesTheServiceUserCurrent) {
    // The catalogue's reply holds the user 88003 with the session id "sid-test-0004".
    auto login = LoginService::shared()->loginWithGoogle("ya29");
    ASSERT_TRUE(finish(login));
    ASSERT_TRUE(login.isSucceeded());
    EXPECT_TRUE(login.result());
    auto user = GlobalEntity::currentUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->id, "88003");
    EXPECT_EQ(user->sid(), "sid-test-0004");
    EXPECT_EQ(user->loginProvider, LoginProviderType::Google);
    EXPECT_EQ(GlobalEntity::loginProvider(), LoginProviderType::none) << "nothing stored";

    // Has the id of the reply but another session id, so the checks below can tell a kept object
    // from a replaced one.
    auto same = signedInUser("88003", "sid-cu");
    GlobalEntity::setCurrentUser(nullptr);
    GlobalEntity::setCurrentUser(same);
    auto again = LoginService::shared()->loginWithGoogle("ya29");
    ASSERT_TRUE(finish(again));
    EXPECT_TRUE(again.result());
    EXPECT_EQ(GlobalEntity::currentUser(), same) << "the same id keeps the object";
    EXPECT_EQ(same->sid(), "sid-cu");
    EXPECT_EQ(same->loginProvider, LoginProviderType::Google);
}

// The sign-out needs a user name, a session id and an id, none of them blank; each of the last
// three cases spoils one of them. The blank inside "sid 42" also shows that the value is escaped
// on its way.
TEST_F(LoginServiceTest, SignOutIsSentOnlyWithNameSessionAndId) {
    struct Case {
        const char* what;
        const char* username;
        const char* sid;
        const char* id;
        bool sent;
    } cases[] = {
        {"all three", "nguoi.nghe", "sid 42", "42", true},
        {"blank user name", " ", "sid-42", "42", false},
        {"no session id", "nguoi.nghe", "", "42", false},
        {"blank id", "nguoi.nghe", "sid-42", "\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Requests add up in the stub, so the list is emptied to let the count below apply to this
        // case alone.
        stub->clearRequests();
        auto user = signedInUser(c.id, c.sid);
        user->username = c.username;
        GlobalEntity::setCurrentUser(user);
        LoginService::shared()->logout();
        // The sign-out is not awaited by the app; the stub is given the time the request takes to arrive.
        if (c.sent)
            testing::waitFor([&] { return !sent().empty(); }, "the sign-out at the stub");
        const auto log = sent();
        // Fatal on failure, because the first entry is read next; the request sent() adds is
        // already left out of the count.
        ASSERT_EQ(log.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(log[0].path, "/api/login.php");
            EXPECT_EQ(log[0].queryValue("logout"), "true");
            EXPECT_EQ(log[0].queryValue("sid"), c.sid);
            EXPECT_EQ(log[0].queryValue("user_id"), c.id);
            EXPECT_EQ(log[0].queryValue("code"), Foundation::BuildSettings::shared().get("access_code"));
        }
        EXPECT_EQ(GlobalEntity::currentUser(), user) << "the user is forgotten by the caller";
        GlobalEntity::setCurrentUser(nullptr);
    }
    LoginService::shared()->logout();
    EXPECT_TRUE(sent().empty()) << "nobody signed in";
}

// Runs an accepted Facebook sign-in, a failing Google one and a sign-out under one capture, then
// searches the log for tokens, session ids, the access code and the request path.
TEST_F(LoginServiceTest, TheConsoleHoldsNoSecret) {
    Foundation::LogCapture console;
    auto user = facebookUser("sid-bi-mat");
    user->username = "nguoi.nghe";
    ASSERT_TRUE(finish(LoginService::shared()->loginWithFacebook("token-bi-mat")));
    route("GET", "/api/auth/login/google", "", 500);
    ASSERT_TRUE(finish(LoginService::shared()->loginWithGoogle("token-bi-mat")));
    LoginService::shared()->logout();
    // Called for its waiting, not for its list: the sign-out is not awaited, and it has to be
    // through before the log is searched.
    sent();
    const std::string code = Foundation::BuildSettings::shared().get("access_code");
    // "bi-mat" is part of both the session id and the token used above, so one search covers the
    // two.
    for (const std::string& secret : {std::string("bi-mat"), std::string("stub-facebook-session"), code}) {
        EXPECT_FALSE(console.contains(secret)) << secret;
    }
    EXPECT_FALSE(console.contains("auth/login")) << "no address";
    // Shows that the requests did write to the captured log; with an empty log the checks above
    // would pass without proving anything.
    EXPECT_TRUE(console.contains("60.0")) << "the request time-out";
}

}  // namespace
}  // namespace lvt

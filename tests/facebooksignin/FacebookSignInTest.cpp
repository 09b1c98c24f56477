/*
 * Drives the sign-in calls, the current access token and the graph requests, then reads back what
 * they logged, stored and answered. The token, the launch state and the answer to an opened URL
 * sit behind static or shared accessors, so they belong to the process and not to a single test.
 * Graph answers are set by path before a request starts, and arrive only when the main run loop is
 * run.
 */
#include <gtest/gtest.h>

#include "facebooksignin/AccessToken.h"
#include "facebooksignin/ApplicationDelegate.h"
#include "facebooksignin/GraphRequest.h"
#include "facebooksignin/LoginManager.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"

namespace {

using namespace FacebookSignIn;
using Foundation::LogCapture;
using Foundation::RunLoop;

TEST(FacebookSignIn, CallsAreLoggedInOrderWithoutTheTokenOrTheUrl) {
    // Capturing has to start before the first call, as the complete list of messages is compared
    // below.
    LogCapture log;
    LoginManager::initialize();
    auto& app = UIKit::UIApplication::shared();
    EXPECT_TRUE(ApplicationDelegate::shared().didFinishLaunching(app, {}));
    // The token and the URL opened next both contain the word "secret", so one search of the log
    // covers both.
    AccessToken::setCurrent(std::make_shared<AccessToken>(AccessToken{"EAAB-secret-token", "42"}));
    EXPECT_FALSE(ApplicationDelegate::shared().openURL(app, "fb123://authorize#access_token=secret", {}));
    LoginManager().logOut();

    // Signing out gives two entries: its own, then the one from clearing the token. A missing,
    // extra or reordered message fails the comparison.
    EXPECT_EQ(log.messages(kLogCategory),
              (std::vector<std::string>{"LoginManager.initialize", "ApplicationDelegate.didFinishLaunching",
                                        "AccessToken.setCurrent", "ApplicationDelegate.openURL",
                                        "LoginManager.logOut", "AccessToken.setCurrent none"}));
    EXPECT_FALSE(log.contains("secret"));
    EXPECT_TRUE(LoginManager::isInitialized());
    EXPECT_TRUE(ApplicationDelegate::shared().hasLaunched());
}

TEST(FacebookSignIn, OpenUrlAnswersWhatTheTestSet) {
    auto& delegate = ApplicationDelegate::shared();
    delegate.setOpenURLAnswer(true);
    EXPECT_TRUE(delegate.openURL(UIKit::UIApplication::shared(), "fb123://x", {}));
    EXPECT_EQ(delegate.openURLCount(), 1);
}

TEST(FacebookSignIn, LogOutClearsTheCurrentToken) {
    AccessToken::setCurrent(std::make_shared<AccessToken>(AccessToken{"t", "1"}));
    // Without this check the last one would also pass if the token had never been set.
    ASSERT_TRUE(AccessToken::current());
    LoginManager().logOut();
    EXPECT_FALSE(AccessToken::current());
}

// One row: whether an answer is set beforehand for the path, and whether the request should end in
// an error. Each row has its own path, so one row's answer cannot serve another.
struct GraphCase {
    const char* name;
    const char* path;
    bool scripted;
    bool fails;
};

TEST(FacebookSignIn, GraphMeAnswersOnALaterTurnOfTheMainQueue) {
    const GraphCase cases[] = {
        {"dictionary", "me", true, false},
        {"scripted error", "me/friends", true, true},
        {"no session", "me/photos", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.scripted && !c.fails)
            GraphRequest::setResult(c.path,
                                    {{"id", "7"}, {"name", "An"}, {"picture", {{"data", {{"url", "u"}}}}}});
        else if (c.scripted)
            GraphRequest::setError(c.path, {"graph", 2, "refused"});
        std::optional<nlohmann::json> result;
        std::optional<Foundation::NSError> error;
        bool answered = false;
        // The request is a temporary that is gone when this statement ends, so its answer must
        // arrive without it. The locals captured by reference are still there, as the run loop is
        // run in the same pass.
        GraphRequest(c.path, {{"fields", "id, name"}}).start([&](const auto& r, const auto& e) {
            answered = true;
            result = r;
            error = e;
        });
        // The answer must not come from inside start(): callers can finish their own work first.
        EXPECT_FALSE(answered);
        RunLoop::main().runUntilIdle();
        ASSERT_TRUE(answered);
        EXPECT_EQ(result.has_value(), !c.fails);
        EXPECT_EQ(error.has_value(), c.fails);
        if (result) {
            EXPECT_EQ((*result)["picture"]["data"]["url"], "u");
        }
        // The code is checked just for the path with nothing set, where the request makes the
        // error itself.
        if (!c.scripted && error) {
            EXPECT_EQ(error->code, kNoSessionErrorCode);
        }
    }
}

}  // namespace

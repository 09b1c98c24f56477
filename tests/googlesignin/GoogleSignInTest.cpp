/*
 * Drives the shared sign-in object as an app would: configure it, attach a delegate, ask for a
 * silent sign-in and read the answer. The outcome is set beforehand with setSignInUser() or
 * setSignInError() and reaches the Recorder when the run loop runs. One test also captures the
 * log, to fix the order of its lines and keep the token out of them. The shared object carries its
 * state from test to test, which is why signOut() appears in both sign-in tests.
 */
#include <gtest/gtest.h>

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "googlesignin/GIDSignIn.h"

namespace {

using namespace GoogleSignIn;
using Foundation::LogCapture;
using Foundation::RunLoop;

// Entry i of both vectors belongs to the same callback; a failed sign-in adds a null user next to
// its error.
struct Recorder : GIDSignInDelegate {
    std::vector<std::shared_ptr<GIDGoogleUser>> users;
    std::vector<std::optional<Foundation::NSError>> errors;
    void didSignIn(GIDSignIn&, const std::shared_ptr<GIDGoogleUser>& user,
                   const std::optional<Foundation::NSError>& error) override {
        users.push_back(user);
        errors.push_back(error);
    }
};

std::shared_ptr<GIDGoogleUser> account() {
    auto profile = std::make_shared<GIDProfileData>(
        GIDProfileData{"Lan Anh", "Lan", "Anh", "lan@example.vn", true, "https://img.example/p"});
    return std::make_shared<GIDGoogleUser>(GIDGoogleUser{"1001", {"ya29.secret"}, profile});
}

TEST(GoogleSignIn, SettingsAndCallsAreLoggedInOrderWithoutTheToken) {
    // Capturing starts before the first setter, so the list compared below is the whole sequence
    // for the category.
    LogCapture log;
    auto& signIn = GIDSignIn::sharedInstance();
    auto recorder = std::make_shared<Recorder>();
    signIn.setShouldFetchBasicProfile(true);
    signIn.setClientID("client.apps");
    signIn.setScopes({"profile", "email"});
    signIn.setDelegate(recorder);
    signIn.setHasAuthInKeychain(true);
    signIn.setSignInUser(account());
    // Reading the flag leaves no line in the expected log; only setting it does.
    if (signIn.hasAuthInKeychain())
        signIn.signInSilently();
    RunLoop::main().runUntilIdle();
    // The URL is not accepted, and its log line names just the calling app, not the URL with its
    // code.
    EXPECT_FALSE(signIn.handleURL("com.googleusercontent.apps:/oauth?code=secret", "com.apple.mobilesafari",
                                  std::nullopt));
    signIn.signOut();

    EXPECT_EQ(
        log.messages(kLogCategory),
        (std::vector<std::string>{"GIDSignIn.shouldFetchBasicProfile true", "GIDSignIn.clientID client.apps",
                                  "GIDSignIn.scopes profile email", "GIDSignIn.delegate",
                                  "GIDSignIn.hasAuthInKeychain true", "GIDSignIn.signInSilently",
                                  "GIDSignIn.handleURL com.apple.mobilesafari", "GIDSignIn.signOut"}));
    // One search covers two values, since both the access token and the code in the URL contain
    // this word.
    EXPECT_FALSE(log.contains("secret"));
    ASSERT_EQ(recorder->users.size(), 1u);
    EXPECT_EQ(recorder->users[0]->authentication.accessToken, "ya29.secret");
    EXPECT_FALSE(signIn.currentUser());
}

struct AnswerCase {
    const char* name;
    int script;  // 0 nothing, 1 a user, 2 an error
    // Compared only where an error is expected; the user case leaves it at 0.
    long code;
};

TEST(GoogleSignIn, SilentSignInAnswersTheDelegateOnALaterTurn) {
    // Nothing scripted comes first: a script stays for later sign-ins.
    const AnswerCase cases[] = {
        {"nothing stored", 0, kHasNoAuthInKeychainErrorCode}, {"user", 1, 0}, {"error", 2, -5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& signIn = GIDSignIn::sharedInstance();
        // The shared object may still hold the user of the case before; signing out makes
        // currentUser() depend on this case alone.
        signIn.signOut();
        auto recorder = std::make_shared<Recorder>();
        signIn.setDelegate(recorder);
        if (c.script == 1)
            signIn.setSignInUser(account());
        else if (c.script == 2)
            signIn.setSignInError({kErrorDomain, -5, "cancelled"});
        signIn.signInSilently();
        // Nothing has arrived when the call returns: the answer waits for the run loop, so a
        // caller can finish its own work before the delegate runs.
        EXPECT_TRUE(recorder->users.empty());
        RunLoop::main().runUntilIdle();
        ASSERT_EQ(recorder->users.size(), 1u);
        EXPECT_EQ(recorder->users[0] != nullptr, c.script == 1);
        EXPECT_EQ(signIn.currentUser() != nullptr, c.script == 1);
        if (c.script != 1) {
            ASSERT_TRUE(recorder->errors[0]);
            EXPECT_EQ(recorder->errors[0]->code, c.code);
        }
    }
}

TEST(GoogleSignIn, ProfileImageUrlCarriesTheSizeAskedFor) {
    auto user = account();
    // Size 0 gives the stored address unchanged, 120 appends =s120, and without an image the
    // result is empty even when a size is given.
    EXPECT_EQ(user->profile->imageURL(0), "https://img.example/p");
    EXPECT_EQ(user->profile->imageURL(120), "https://img.example/p=s120");
    user->profile->hasImage = false;
    EXPECT_EQ(user->profile->imageURL(120), "");
}

}  // namespace

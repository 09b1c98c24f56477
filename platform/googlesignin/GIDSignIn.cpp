/*
 * Logs sign-in calls and settings, and answers sign-ins with a preset user or error. signIn and
 * signInSilently share answerSignIn, which queues the answer on the main loop; the block there
 * updates currentUser_ and calls the delegate. The stored-in-keychain flag is only reported and
 * does not affect the answer.
 */
#include "googlesignin/GIDSignIn.h"

#include "foundation/Log.h"
#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"

namespace GoogleSignIn {

namespace {
void record(const std::string& call) {
    Foundation::Log::debug(kLogCategory, call);
}
}  // namespace

GIDSignIn& GIDSignIn::sharedInstance() {
    static std::unique_ptr<GIDSignIn> instance;
    if (!instance) {
        instance = std::make_unique<GIDSignIn>();
        Foundation::ProcessReset::add("googlesignin.GIDSignIn", [] { instance.reset(); });
    }
    return *instance;
}

void GIDSignIn::setShouldFetchBasicProfile(bool fetch) {
    record(std::string("GIDSignIn.shouldFetchBasicProfile ") + (fetch ? "true" : "false"));
    fetchBasicProfile_ = fetch;
}

void GIDSignIn::setClientID(const std::string& clientID) {
    record("GIDSignIn.clientID " + clientID);
    clientID_ = clientID;
}

void GIDSignIn::setScopes(const std::vector<std::string>& scopes) {
    std::string text;
    // The separator is chosen while text is still empty, so two scopes "a" and "b" are logged as
    // "a b".
    for (const auto& scope : scopes)
        text += (text.empty() ? "" : " ") + scope;
    record("GIDSignIn.scopes " + text);
    scopes_ = scopes;
}

void GIDSignIn::setDelegate(const std::shared_ptr<GIDSignInDelegate>& delegate) {
    record("GIDSignIn.delegate");
    delegate_ = delegate;
}

bool GIDSignIn::hasAuthInKeychain() const {
    record(std::string("GIDSignIn.hasAuthInKeychain ") + (authInKeychain_ ? "true" : "false"));
    return authInKeychain_;
}

void GIDSignIn::signInSilently() {
    record("GIDSignIn.signInSilently");
    answerSignIn();
}

void GIDSignIn::signIn() {
    record("GIDSignIn.signIn");
    answerSignIn();
}

void GIDSignIn::answerSignIn() {
    // Copied now, so a preset changed before the block runs affects only later sign-ins.
    auto user = answerUser_;
    auto error = answerError_;
    if (!user && !error)
        error = Foundation::NSError{kErrorDomain, kHasNoAuthInKeychainErrorCode,
                                    "The user has not signed in before or they have since signed out."};
    Foundation::RunLoop::main().async([user, error] {
        // Looked up again instead of capturing this, because a process reset may drop the instance
        // before the block runs.
        auto& self = sharedInstance();
        // A failed sign-in leaves an earlier current user in place.
        if (!error)
            self.currentUser_ = user;
        // The delegate is held weakly and read at delivery; if it is gone, the answer goes
        // unreported.
        if (auto d = self.delegate())
            d->didSignIn(self, error ? nullptr : user, error);
    });
}

bool GIDSignIn::handleURL(const std::string&, const std::optional<std::string>& sourceApplication,
                          const std::optional<std::string>&) {
    // The URL may carry the sign-in's secrets: only the call and its source are recorded.
    record("GIDSignIn.handleURL " + sourceApplication.value_or("(none)"));
    return handleURLAnswer_;
}

void GIDSignIn::signOut() {
    record("GIDSignIn.signOut");
    currentUser_.reset();
}

// The two setters clear each other's answer, so at most one is set. A null user leaves neither,
// which gives the nothing-stored error.
void GIDSignIn::setSignInUser(std::shared_ptr<GIDGoogleUser> user) {
    answerUser_ = std::move(user);
    answerError_.reset();
}

void GIDSignIn::setSignInError(Foundation::NSError error) {
    answerError_ = std::move(error);
    answerUser_.reset();
}

}  // namespace GoogleSignIn

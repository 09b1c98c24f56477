/*
 * Plays out log-ins from one process-wide state shared by every manager object. The answer is
 * chosen when logIn is called and delivered on a later turn of the main run loop, and a successful
 * one also sets the current access token.
 */
#include "facebooksignin/LoginManager.h"

#include "facebooksignin/ApplicationDelegate.h"
#include "foundation/Log.h"
#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"

namespace FacebookSignIn {

namespace {

struct State {
    bool initialized = false;
    // Tells "nothing was scripted" from "scripted with neither result nor error", since both leave
    // the two fields below empty.
    bool scripted = false;
    std::shared_ptr<LoginManagerLoginResult> result;
    std::optional<Foundation::NSError> error;
    std::vector<std::string> requested;
};

State& state() {
    static State s = [] {
        Foundation::ProcessReset::add("facebooksignin.LoginManager", [] { state() = State{}; });
        return State{};
    }();
    return s;
}

std::string joined(const std::vector<std::string>& list) {
    std::string text;
    for (const auto& item : list)
        text += (text.empty() ? "" : ",") + item;
    return text;
}

}  // namespace

void LoginManager::initialize() {
    Foundation::Log::debug(kLogCategory, "LoginManager.initialize");
    state().initialized = true;
}

bool LoginManager::isInitialized() {
    return state().initialized;
}

void LoginManager::logIn(const std::vector<std::string>& permissions,
                         const std::shared_ptr<UIKit::UIViewController>&, Handler handler) {
    Foundation::Log::debug(kLogCategory, "LoginManager.logIn permissions=" + joined(permissions));
    auto& s = state();
    s.requested = permissions;
    // Copies are taken now, so an answer set after this call affects only later log-ins.
    auto result = s.result;
    auto error = s.error;
    if (!s.scripted) {
        // A new object is made for each unscripted log-in, so the stored state stays untouched.
        result = std::make_shared<LoginManagerLoginResult>();
        result->isCancelled = true;
    }
    Foundation::RunLoop::main().async([result, error, handler = std::move(handler)] {
        // The token becomes current before the handler runs, so the handler already sees it in
        // AccessToken::current(). An error, a cancelled result or a missing token leaves the
        // current one as it was.
        if (!error && result && !result->isCancelled && result->token)
            AccessToken::setCurrent(result->token);
        if (handler)
            handler(result, error);
    });
}

void LoginManager::logOut() {
    Foundation::Log::debug(kLogCategory, "LoginManager.logOut");
    AccessToken::setCurrent(nullptr);
}

void LoginManager::setLogInAnswer(std::shared_ptr<LoginManagerLoginResult> result,
                                  std::optional<Foundation::NSError> error) {
    auto& s = state();
    s.scripted = true;
    s.result = std::move(result);
    s.error = std::move(error);
}

std::vector<std::string> LoginManager::lastRequestedPermissions() {
    return state().requested;
}

}  // namespace FacebookSignIn

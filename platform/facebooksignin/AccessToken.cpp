/*
 * Holds the one process-wide access token as a shared pointer, which callers read and replace
 * through static functions and the process reset empties.
 */
#include "facebooksignin/AccessToken.h"

#include "facebooksignin/ApplicationDelegate.h"
#include "foundation/Log.h"
#include "foundation/ProcessReset.h"

namespace FacebookSignIn {

namespace {
// Registering the reset inside the static's initialiser makes it happen once, on first use.
std::shared_ptr<AccessToken>& currentToken() {
    static std::shared_ptr<AccessToken> token = [] {
        Foundation::ProcessReset::add("facebooksignin.AccessToken", [] { currentToken().reset(); });
        return std::shared_ptr<AccessToken>();
    }();
    return token;
}
}  // namespace

std::shared_ptr<AccessToken> AccessToken::current() {
    return currentToken();
}

void AccessToken::setCurrent(std::shared_ptr<AccessToken> token) {
    Foundation::Log::debug(kLogCategory, token ? "AccessToken.setCurrent" : "AccessToken.setCurrent none");
    currentToken() = std::move(token);
}

}  // namespace FacebookSignIn

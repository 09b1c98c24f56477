#pragma once
// The Facebook login manager: its class initialisation at launch, the interactive log-in and logging
// out, which clears the current access token. A log-in answers on the main queue, on a later turn, with
// what a test scripted (without a script it ends cancelled); an answer with a token makes it current.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "facebooksignin/AccessToken.h"
#include "foundation/NSError.h"

namespace UIKit {
class UIViewController;
}

namespace FacebookSignIn {

struct LoginManagerLoginResult {
    std::shared_ptr<AccessToken> token;
    bool isCancelled = false;
    std::set<std::string> grantedPermissions;
    std::set<std::string> declinedPermissions;
};

class LoginManager {
  public:
    using Handler = std::function<void(const std::shared_ptr<LoginManagerLoginResult>& result,
                                       const std::optional<Foundation::NSError>& error)>;

    // The class set-up the client needs before its first use.
    static void initialize();
    static bool isInitialized();
    void logIn(const std::vector<std::string>& permissions,
               const std::shared_ptr<UIKit::UIViewController>& from, Handler handler);
    void logOut();

    // Test hooks: the answer of later log-ins (a result, an error, or neither for no result at all).
    static void setLogInAnswer(std::shared_ptr<LoginManagerLoginResult> result,
                               std::optional<Foundation::NSError> error = std::nullopt);
    // The permissions the latest log-in asked for.
    static std::vector<std::string> lastRequestedPermissions();
};

}  // namespace FacebookSignIn

#pragma once
// The signed-in Facebook session's access token. None until a sign-in (or a test) sets one; logging out
// clears it. The token text is never written to the log.

#include <memory>
#include <string>

namespace FacebookSignIn {

struct AccessToken {
    std::string tokenString;
    std::string userID;

    static std::shared_ptr<AccessToken> current();
    static void setCurrent(std::shared_ptr<AccessToken> token);
};

}  // namespace FacebookSignIn

#pragma once
// The Facebook login manager: its class initialisation at launch and logging out, which clears the
// current access token.

namespace FacebookSignIn {

class LoginManager {
  public:
    // The class set-up the client needs before its first use.
    static void initialize();
    static bool isInitialized();

    void logOut();
};

}  // namespace FacebookSignIn

#pragma once
// The shell's view of the account service: the checks of a Facebook or Google session with the service
// and the service's sign-out request for the current user.

#include <string>

#include "tasks/Task.h"

namespace lvt {

class LoginServiceBase {
  public:
    virtual ~LoginServiceBase() = default;
    // Ends true when the service accepts the session of this access token.
    virtual Tasks::Task<bool> loginWithFacebook(const std::string& token) = 0;
    virtual Tasks::Task<bool> loginWithGoogle(const std::string& token) = 0;
    // Sends the sign-out request; its outcome is not reported.
    virtual void logout() = 0;
};

}  // namespace lvt

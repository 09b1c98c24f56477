#pragma once
// The account requests that belong to no screen: the service's check of a Facebook or Google sign-in and
// the sign-out. They change the current user in memory only; nothing is written to the settings.
//
// A sign-in task ends true when the service accepted the sign-in; false, a cancellation or an error
// mean it did not:
//   - Facebook: only for a current user that already holds a session id (else cancelled, nothing sent);
//     the reply's "user_id" (a text) becomes the user's id, and its "username" the user name, or, without
//     a user name, its "sid" the session id.
//   - Google: the service's user becomes the current user, with provider Google.

#include <memory>
#include <string>

#include "database/SharedInstance.h"
#include "shell/LoginServiceBase.h"
#include "tasks/Task.h"

namespace lvt {

class LoginService : public LoginServiceBase {
  public:
    static std::shared_ptr<LoginService> shared();

    Tasks::Task<bool> loginWithFacebook(const std::string& token) override;
    Tasks::Task<bool> loginWithGoogle(const std::string& token) override;
    // Sent only for a current user with a user name, a session id and an id; nothing waits for it.
    void logout() override;

  private:
    LoginService() = default;
    friend class SharedInstance<LoginService>;
};

}  // namespace lvt

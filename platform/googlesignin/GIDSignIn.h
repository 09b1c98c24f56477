#pragma once
// The Google-account sign-in client. Its settings and calls are written to the log in order (never a
// token). Tests say whether a sign-in is stored in the keychain, what a sign-in answers and what
// handling a URL answers; a sign-in answers its delegate on the main queue, on a later turn. Without a
// scripted answer a sign-in fails as it does with nothing stored.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NSError.h"
#include "googlesignin/GIDGoogleUser.h"

namespace GoogleSignIn {

inline constexpr const char* kLogCategory = "platform.googlesignin";
inline constexpr const char* kErrorDomain = "com.google.GIDSignIn";
// The code of a silent sign-in with nothing stored in the keychain.
inline constexpr long kHasNoAuthInKeychainErrorCode = -4;

class GIDSignIn;

class GIDSignInDelegate {
  public:
    virtual ~GIDSignInDelegate() = default;
    // `user` is the signed-in account when `error` is none.
    virtual void didSignIn(GIDSignIn& signIn, const std::shared_ptr<GIDGoogleUser>& user,
                           const std::optional<Foundation::NSError>& error) = 0;
};

class GIDSignIn {
  public:
    // Dropped by the process reset.
    static GIDSignIn& sharedInstance();

    bool shouldFetchBasicProfile() const { return fetchBasicProfile_; }
    void setShouldFetchBasicProfile(bool fetch);
    const std::string& clientID() const { return clientID_; }
    void setClientID(const std::string& clientID);
    const std::vector<std::string>& scopes() const { return scopes_; }
    void setScopes(const std::vector<std::string>& scopes);
    std::shared_ptr<GIDSignInDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<GIDSignInDelegate>& delegate);

    bool hasAuthInKeychain() const;
    void signInSilently();
    void signIn();
    bool handleURL(const std::string& url, const std::optional<std::string>& sourceApplication,
                   const std::optional<std::string>& annotation);
    std::shared_ptr<GIDGoogleUser> currentUser() const { return currentUser_; }
    void signOut();

    // Test hooks.
    void setHasAuthInKeychain(bool stored) { authInKeychain_ = stored; }
    // The answer of later sign-ins: the account, or the error.
    void setSignInUser(std::shared_ptr<GIDGoogleUser> user);
    void setSignInError(Foundation::NSError error);
    void setHandleURLAnswer(bool answer) { handleURLAnswer_ = answer; }

  private:
    void answerSignIn();

    bool fetchBasicProfile_ = false;
    std::string clientID_;
    std::vector<std::string> scopes_;
    std::weak_ptr<GIDSignInDelegate> delegate_;
    std::shared_ptr<GIDGoogleUser> currentUser_;
    bool authInKeychain_ = false;
    std::shared_ptr<GIDGoogleUser> answerUser_;
    std::optional<Foundation::NSError> answerError_;
    bool handleURLAnswer_ = false;
};

}  // namespace GoogleSignIn

#pragma once
// A signed-in Google account: its id, access token and basic profile.

#include <memory>
#include <string>

namespace GoogleSignIn {

struct GIDProfileData {
    std::string name;
    std::string givenName;
    std::string familyName;
    std::string email;
    bool hasImage = false;
    // The picture's address; imageURL adds the size asked for ("=s<dimension>", none for 0).
    std::string imageURLText;

    std::string imageURL(unsigned dimension) const;
};

struct GIDAuthentication {
    std::string accessToken;
};

struct GIDGoogleUser {
    std::string userID;
    GIDAuthentication authentication;
    std::shared_ptr<GIDProfileData> profile;
};

}  // namespace GoogleSignIn

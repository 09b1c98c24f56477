/*
 * Builds a profile picture's address: empty without a picture, "=s120" appended for 120, nothing
 * for 0.
 */
#include "googlesignin/GIDGoogleUser.h"

namespace GoogleSignIn {

std::string GIDProfileData::imageURL(unsigned dimension) const {
    if (!hasImage || imageURLText.empty())
        return "";
    if (dimension == 0)
        return imageURLText;
    return imageURLText + "=s" + std::to_string(dimension);
}

}  // namespace GoogleSignIn

#pragma once
// The signed-in user: identity, contact, membership level and expiry, the session id that requests send
// as `sid`, and how the user signed in. Held in memory only.

#include <cstdint>
#include <memory>
#include <string>

#include "service/Mappable.h"
#include "service/model/LoginProviderType.h"

namespace lvt {

class UserEntity : public Mappable, public std::enable_shared_from_this<UserEntity> {
  public:
    std::string id;
    std::string username;
    std::string name;
    std::string first_name;  // from Facebook or a Google account
    std::string last_name;   // likewise
    std::string email;
    std::string picture_url;  // likewise
    std::string token;        // access token of Facebook or a Google account
    std::string user_avatar;
    LoginProviderType loginProvider = LoginProviderType::none;
    std::string loginUrl;
    int vip_level = 0;
    int64_t vip_time_expired = 0;  // may be a time stamp beyond 32 bits
    std::string user_avatar_url;
    std::string user_phone_number;
    std::string user_birthday;
    std::string user_identity_card;
    std::string user_interests;
    int user_gender = -1;  // -1 until the service sends one
    std::string _sid;      // the session id; read it through sid()
    int user_level = 1;
    std::string user_cover_url;
    bool isUpdated = false;  // the profile reply has been merged into this record

    const std::string& sid() const { return _sid; }
    void setSid(std::string sid) { _sid = std::move(sid); }

    // Reads "id"; the other keys only when that id is not blank.
    void mapping(const Json& object) override;

    // Merges the user of a successful profile reply: marks this record updated and copies the membership
    // and contact fields that the profile holds (non-zero numbers, non-blank texts). The id, user name,
    // session id, pictures and level stay.
    void mergeProfile(const UserEntity& profile);

    // Fetches the user's profile once per record and merges a successful reply (code 200 with a user).
    // Does nothing once merged, or while a profile request of this record is on its way; a failed or
    // refused reply lets the next call try again. Only a record held by a shared_ptr fetches, and the
    // reply is dropped when the record is gone by then.
    void refreshProfileIfNeeded();
    bool isProfileRequestInFlight() const { return profileRequestInFlight_; }

  private:
    bool profileRequestInFlight_ = false;
};

}  // namespace lvt

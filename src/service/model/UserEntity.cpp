/*
 * Fills the signed-in user from JSON and completes the record later from a profile request. The
 * mapping takes the id first and stops when it is blank; refreshProfileIfNeeded sends the id and
 * session id, and mergeProfile copies the reply's usable fields into the same record. Two flags,
 * one for merged and one for under way, keep the request from being repeated.
 */
#include "service/model/UserEntity.h"

#include "service/ConstantsJson.h"
#include "service/JsonMapper.h"
#include "service/JsonReader.h"
#include "service/ServiceHttpClient.h"
#include "service/StringUtils.h"
#include "service/model/LoginEntity.h"

namespace lvt {

void UserEntity::mapping(const Json& object) {
    JsonReader::textOrNumber(JsonReader::member(object, "id"), id);
    if (StringUtils::isBlank(id))
        return;
    using U = UserEntity;
    static constexpr std::array<MappingRule<UserEntity>, 14> kRules{{
        {"username", read::text<&U::username>},
        {"name", read::text<&U::name>},
        {"user_level", read::integer<&U::user_level>},
        {"email", read::text<&U::email>},
        {"user_phone_number", read::text<&U::user_phone_number>},
        {"user_interests", read::text<&U::user_interests>},
        {"user_birthday", read::text<&U::user_birthday>},
        {"user_gender", read::integer<&U::user_gender>},
        {"user_identity_card", read::text<&U::user_identity_card>},
        {"vip_level", read::integer<&U::vip_level>},
        {"vip_time_expired", read::integer<&U::vip_time_expired>},
        {"sid", read::text<&U::_sid>},
        {"user_avatar_url", read::text<&U::user_avatar_url>},
        {"user_cover_url", read::text<&U::user_cover_url>},
    }};
    applyMapping(*this, object, kRules);
}

void UserEntity::mergeProfile(const UserEntity& profile) {
    // Set whatever the profile holds, so even a profile with blank fields ends further fetching.
    isUpdated = true;
    const auto copyText = [](std::string& field, const std::string& fresh) {
        if (!StringUtils::isBlank(fresh))
            field = fresh;
    };
    // A zero is taken as not sent: a record with `vip_level` 2 keeps 2 when the profile has 0.
    if (profile.vip_time_expired != 0)
        vip_time_expired = profile.vip_time_expired;
    if (profile.vip_level != 0)
        vip_level = profile.vip_level;
    copyText(email, profile.email);
    copyText(name, profile.name);
    copyText(user_phone_number, profile.user_phone_number);
    copyText(user_identity_card, profile.user_identity_card);
    copyText(user_birthday, profile.user_birthday);
    if (profile.user_gender != 0)
        user_gender = profile.user_gender;
    copyText(user_interests, profile.user_interests);
}

void UserEntity::refreshProfileIfNeeded() {
    if (isUpdated || profileRequestInFlight_)
        return;
    std::weak_ptr<UserEntity> weak = weak_from_this();
    if (weak.expired())
        return;
    // Set only after the check above: without a shared_ptr owner no reply could reach the record
    // to clear the flag.
    profileRequestInFlight_ = true;
    ServiceHttpClient::get(ConstantsJson::userProfileUrl(id, _sid))
        .task.continueWith([weak](const Tasks::Task<std::string>& reply) {
            auto self = weak.lock();
            if (!self)
                return;
            // Cleared before the result is looked at, so a failed reply does not block the next
            // try.
            self->profileRequestInFlight_ = false;
            if (!reply.isSucceeded())
                return;
            auto login = JsonMapper::map<LoginEntity>(reply.result());
            if (login && login->code == 200 && login->data)
                self->mergeProfile(*login->data);
        });
}

}  // namespace lvt

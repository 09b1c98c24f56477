/*
 * Maps a sign-in reply and hands out its user only if the id is not blank.
 */
#include "service/model/LoginEntity.h"

#include "service/JsonReader.h"
#include "service/StringUtils.h"

namespace lvt {

void LoginEntity::mapping(const Json& object) {
    BaseEntity::mapping(object);
    JsonReader::object(JsonReader::member(object, "data"), data);
}

// The result shares the object in `data`, so changes through it show in both.
std::shared_ptr<UserEntity> LoginEntity::user() const {
    return data && !StringUtils::isBlank(data->id) ? data : nullptr;
}

}  // namespace lvt

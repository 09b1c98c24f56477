#include "service/model/LoginEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void LoginEntity::mapping(const Json& object) {
    BaseEntity::mapping(object);
    JsonReader::object(JsonReader::member(object, "data"), data);
}

}  // namespace lvt

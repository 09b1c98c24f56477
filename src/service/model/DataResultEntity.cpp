/*
 * Maps a generic result and gives its message out through an accessor that hides blank text.
 */
#include "service/model/DataResultEntity.h"

#include "service/JsonReader.h"
#include "service/StringUtils.h"

namespace lvt {

std::string DataResultEntity::mess() const {
    return _mess && !StringUtils::isBlank(*_mess) ? *_mess : std::string();
}

// The message goes through a local that starts as mess(), so `_mess` is always set afterwards, if
// only to empty text.
void DataResultEntity::mapping(const Json& object) {
    JsonReader::flag(JsonReader::member(object, "status"), status);
    std::string text = mess();
    JsonReader::text(JsonReader::member(object, "mess"), text);
    _mess = std::move(text);
    JsonReader::value(JsonReader::member(object, "data"), data);
}

}  // namespace lvt

/*
 * Reads the song list of a category page from the single key "data".
 */
#include "service/model/CategoryTabData.h"

#include "service/JsonReader.h"

namespace lvt {

void CategoryTabData::mapping(const Json& object) {
    JsonReader::list(JsonReader::member(object, "data"), data);
}

}  // namespace lvt

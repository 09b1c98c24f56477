/*
 * Reads the top category nodes, which the reply sends under "music".
 */
#include "service/model/ListCategoryData.h"

#include "service/JsonReader.h"

namespace lvt {

void ListCategoryData::mapping(const Json& object) {
    JsonReader::list(JsonReader::member(object, "music"), music);
}

}  // namespace lvt

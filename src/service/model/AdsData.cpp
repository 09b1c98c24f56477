/*
 * Reads the texts under "array_link" into the optional `links`.
 */
#include "service/model/AdsData.h"

#include "service/JsonReader.h"

namespace lvt {

void AdsData::mapping(const Json& object) {
    JsonReader::texts(JsonReader::member(object, "array_link"), links);
}

}  // namespace lvt

/*
 * Reads the chart categories from the "category" member into `listCategory`.
 */
#include "service/model/BXHListCategoryEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void BXHListCategoryEntity::mapping(const Json& object) {
    JsonReader::list(JsonReader::member(object, "category"), listCategory);
}

}  // namespace lvt

/*
 * Maps the reply envelope that the derived entities read before their own data.
 */
#include "service/model/BaseEntity.h"

#include "service/JsonReader.h"
#include "service/StringUtils.h"

namespace lvt {

void BaseEntity::mapping(const Json& object) {
    JsonReader::integer(JsonReader::member(object, "code"), code);
    JsonReader::text(JsonReader::member(object, "message"), message);
    const Json* errorValue = JsonReader::member(object, "error");
    JsonReader::text(errorValue, error);
    // "error" can be a text or a list of texts; the list is tried only when the text is blank.
    if (StringUtils::isBlank(error)) {
        std::optional<std::vector<std::string>> errors;
        JsonReader::texts(errorValue, errors);
        if (errors && !errors->empty())
            error = errors->front();
    }
}

}  // namespace lvt

#include "service/JsonMapper.h"

#include <algorithm>

namespace lvt {

std::optional<Json> JsonMapper::parse(std::string_view text) {
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

bool JsonMapper::isArrayOfObjects(const Json& value) {
    return value.is_array() &&
           std::all_of(value.begin(), value.end(), [](const Json& element) { return element.is_object(); });
}

}  // namespace lvt

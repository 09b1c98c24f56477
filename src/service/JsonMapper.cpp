/*
 * Implements the JSON work that the header's templates delegate: parsing without exceptions, type
 * checks, iteration and logging.
 */
#include "service/JsonMapper.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "foundation/Log.h"

namespace lvt {

std::optional<Json> JsonMapper::parse(std::string_view text) {
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

// An empty array passes, so "[]" maps to an empty list rather than none.
bool JsonMapper::isArrayOfObjects(const Json& value) {
    return value.is_array() &&
           std::all_of(
               value.begin(), value.end(), [](const Json& element) { return element.is_object(); });
}

bool JsonMapper::isObject(const Json& value) {
    return value.is_object();
}

void JsonMapper::logUnreadable(std::string_view category, std::string_view line) {
    Foundation::Log::info(category, line);
}

std::size_t JsonMapper::arraySize(const Json& array) {
    return array.size();
}

void JsonMapper::forEachElement(const Json& array, const std::function<void(const Json&)>& each) {
    for (const Json& element : array)
        each(element);
}

// The parsed value lives only during the call to `use`, which runs before this returns; callbacks
// may capture locals by reference but must not keep a pointer to the value.
void JsonMapper::withParsed(std::string_view text, const std::function<void(const Json&)>& use) {
    if (const std::optional<Json> value = parse(text))
        use(*value);
}

}  // namespace lvt

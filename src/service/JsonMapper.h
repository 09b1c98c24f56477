#pragma once
// Turns reply texts and JSON values into entities.

#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "service/Mappable.h"

namespace lvt {

class JsonMapper {
  public:
    // The parsed value of the text, or none when it is not JSON.
    static std::optional<Json> parse(std::string_view text);

    // A new entity mapped from `object`, or none when it is not a JSON object.
    template <class T>
    static std::shared_ptr<T> mapObject(const Json& object) {
        static_assert(std::is_base_of_v<Mappable, T>);
        if (!object.is_object()) {
            return nullptr;
        }
        std::shared_ptr<T> entity;
        if constexpr (std::is_constructible_v<T, FromJson>) {
            entity = std::make_shared<T>(FromJson{});
        } else {
            entity = std::make_shared<T>();
        }
        entity->mapping(object);
        return entity;
    }

    // One entity per object of a JSON array, in array order; none unless `array` is an array whose
    // elements are all objects.
    template <class T>
    static std::optional<std::vector<std::shared_ptr<T>>> mapArray(const Json& array) {
        if (!isArrayOfObjects(array)) {
            return std::nullopt;
        }
        std::vector<std::shared_ptr<T>> list;
        list.reserve(array.size());
        for (const Json& element : array) {
            list.push_back(mapObject<T>(element));
        }
        return list;
    }

    // The reply text mapped onto a reply class; none when the text is not a JSON object.
    template <class T>
    static std::shared_ptr<T> map(std::string_view text) {
        const std::optional<Json> value = parse(text);
        return value ? mapObject<T>(*value) : nullptr;
    }

    // The reply text mapped as a list; none when the text is not a JSON array of objects.
    template <class T>
    static std::optional<std::vector<std::shared_ptr<T>>> mapList(std::string_view text) {
        const std::optional<Json> value = parse(text);
        return value ? mapArray<T>(*value) : std::nullopt;
    }

    static bool isArrayOfObjects(const Json& value);
};

}  // namespace lvt

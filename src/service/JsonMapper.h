#pragma once
// Turns reply texts and JSON values into entities. Only the declarations of the JSON value are needed
// here: the templates hand the value to functions of the mapper's source, so that a screen mapping a
// reply does not compile the JSON library.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "service/Mappable.h"
#include "tasks/Task.h"

namespace lvt {

class JsonMapper {
  public:
    // The parsed value of the text, or none when it is not JSON.
    static std::optional<Json> parse(std::string_view text);

    // A new entity mapped from `object`, or none when it is not a JSON object.
    template <class T>
    static std::shared_ptr<T> mapObject(const Json& object) {
        static_assert(std::is_base_of_v<Mappable, T>);
        if (!isObject(object))
            return nullptr;
        std::shared_ptr<T> entity;
        if constexpr (std::is_constructible_v<T, FromJson>)
            entity = std::make_shared<T>(FromJson{});
        else
            entity = std::make_shared<T>();
        entity->mapping(object);
        return entity;
    }

    // One entity per object of a JSON array, in array order; none unless `array` is an array whose
    // elements are all objects.
    template <class T>
    static std::optional<std::vector<std::shared_ptr<T>>> mapArray(const Json& array) {
        if (!isArrayOfObjects(array))
            return std::nullopt;
        std::vector<std::shared_ptr<T>> list;
        list.reserve(arraySize(array));
        forEachElement(array, [&list](const Json& element) { list.push_back(mapObject<T>(element)); });
        return list;
    }

    // The reply text mapped onto a reply class; none when the text is not a JSON object.
    template <class T>
    static std::shared_ptr<T> map(std::string_view text) {
        std::shared_ptr<T> entity;
        withParsed(text, [&entity](const Json& value) { entity = mapObject<T>(value); });
        return entity;
    }

    // The text of a request that succeeded mapped onto a reply class; none when it failed or the text
    // is not a JSON object.
    template <class T>
    static std::shared_ptr<T> mapReply(const Tasks::Task<std::string>& task) {
        return task.isSucceeded() ? map<T>(task.result()) : nullptr;
    }
    // The same, with a line `unreadable` in the log under `category` when a text came that does not map.
    template <class T>
    static std::shared_ptr<T> mapReply(const Tasks::Task<std::string>& task, std::string_view category,
                                       std::string_view unreadable) {
        auto entity = mapReply<T>(task);
        if (!entity && task.isSucceeded())
            logUnreadable(category, unreadable);
        return entity;
    }

    // The reply text mapped as a list; none when the text is not a JSON array of objects.
    template <class T>
    static std::optional<std::vector<std::shared_ptr<T>>> mapList(std::string_view text) {
        std::optional<std::vector<std::shared_ptr<T>>> list;
        withParsed(text, [&list](const Json& value) { list = mapArray<T>(value); });
        return list;
    }

    static bool isArrayOfObjects(const Json& value);

  private:
    static bool isObject(const Json& value);
    static void logUnreadable(std::string_view category, std::string_view line);
    static std::size_t arraySize(const Json& array);
    static void forEachElement(const Json& array, const std::function<void(const Json&)>& each);
    // Calls `use` with the parsed text, unless it is not JSON.
    static void withParsed(std::string_view text, const std::function<void(const Json&)>& use);
};

}  // namespace lvt

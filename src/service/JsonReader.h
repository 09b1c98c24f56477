#pragma once
// The readers with which entities map JSON members onto their fields, and the rule tables that list
// an entity's keys with the field and reader of each.
//
// Every reader takes the member's value (null when the key is missing) and never throws:
//   text            a JSON string, as sent; otherwise the field keeps its value
//   integer         a JSON number that is a whole number within the field's range; otherwise kept
//   flag            a JSON boolean; otherwise kept
//   textOrNumber    LibsBase::stringOrInt; the result always replaces the field
//   integerOrText   LibsBase::integerOrString; the result always replaces the field
//   object          a JSON object mapped into a new entity; otherwise none
//   list            a JSON array of objects, each mapped in order; otherwise an optional list becomes
//                   none and a plain list keeps its value
//   map             a JSON object whose members are all objects, each mapped under its name; else kept
//   texts           a JSON array of strings; otherwise none
//   value           the member's value whole, of any kind; none when missing

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/JsonMapper.h"
#include "service/Mappable.h"

namespace lvt {

class JsonReader {
  public:
    // The whole number a JSON number holds (a float only when it has no fraction); none for other kinds
    // and for numbers outside the 64-bit range.
    static std::optional<int64_t> exactInteger(const Json* value);

    static void text(const Json* value, std::string& field);
    static void text(const Json* value, std::optional<std::string>& field);
    static void integer(const Json* value, int& field);
    static void integer(const Json* value, int64_t& field);
    static void integer(const Json* value, std::optional<int>& field);
    static void flag(const Json* value, bool& field);
    static void flag(const Json* value, std::optional<bool>& field);
    static void textOrNumber(const Json* value, std::string& field);
    static void textOrNumber(const Json* value, std::optional<std::string>& field);
    static void integerOrText(const Json* value, int& field);
    static void integerOrText(const Json* value, int64_t& field);
    static void texts(const Json* value, std::optional<std::vector<std::string>>& field);
    static void value(const Json* value, std::optional<Json>& field);

    template <class E>
    static void object(const Json* value, std::shared_ptr<E>& field) {
        field = value ? JsonMapper::mapObject<E>(*value) : nullptr;
    }
    template <class E>
    static void list(const Json* value, std::vector<std::shared_ptr<E>>& field) {
        if (value) {
            if (auto mapped = JsonMapper::mapArray<E>(*value))
                field = std::move(*mapped);
        }
    }
    template <class E>
    static void list(const Json* value, std::optional<std::vector<std::shared_ptr<E>>>& field) {
        field = value ? JsonMapper::mapArray<E>(*value) : std::nullopt;
    }
    template <class E>
    static void map(const Json* value, std::map<std::string, std::shared_ptr<E>>& field) {
        if (!value || !value->is_object())
            return;
        for (const auto& member : value->items())
            if (!member.value().is_object())
                return;
        field.clear();
        for (const auto& member : value->items())
            field.emplace(member.key(), JsonMapper::mapObject<E>(member.value()));
    }

    // The member under `key` of `object`, or null when it has none.
    static const Json* member(const Json& object, std::string_view key);
};

// One JSON key of an entity with the reader that fills its field.
template <class T>
struct MappingRule {
    std::string_view key;
    void (*read)(T& entity, const Json* value);
};

// Runs the rules in their order over `object`.
template <class T, std::size_t N>
void applyMapping(T& entity, const Json& object, const std::array<MappingRule<T>, N>& rules) {
    for (const MappingRule<T>& rule : rules)
        rule.read(entity, JsonReader::member(object, rule.key));
}

// Rule readers bound to one field: {"music_id", read::textOrNumber<&SongEntity::musicId>}.
namespace read {

template <class M>
struct MemberOf;
template <class C, class F>
struct MemberOf<F C::*> {
    using Class = C;
    using Field = F;
};
template <auto M>
using ClassOf = typename MemberOf<decltype(M)>::Class;
template <auto M>
using FieldOf = typename MemberOf<decltype(M)>::Field;

// The rule reader that hands the field `M` to `Read`, the JsonReader function for the field's type.
template <auto M, void (*Read)(const Json*, FieldOf<M>&)>
void field(ClassOf<M>& e, const Json* v) {
    Read(v, e.*M);
}

template <auto M>
inline constexpr auto text = &field<M, &JsonReader::text>;
template <auto M>
inline constexpr auto integer = &field<M, &JsonReader::integer>;
template <auto M>
inline constexpr auto flag = &field<M, &JsonReader::flag>;
template <auto M>
inline constexpr auto textOrNumber = &field<M, &JsonReader::textOrNumber>;
template <auto M>
inline constexpr auto integerOrText = &field<M, &JsonReader::integerOrText>;
template <auto M>
inline constexpr auto texts = &field<M, &JsonReader::texts>;
template <auto M>
inline constexpr auto value = &field<M, &JsonReader::value>;
template <auto M>
inline constexpr auto object = &field<M, &JsonReader::object>;
template <auto M>
inline constexpr auto list = &field<M, &JsonReader::list>;
template <auto M>
inline constexpr auto map = &field<M, &JsonReader::map>;

}  // namespace read

}  // namespace lvt

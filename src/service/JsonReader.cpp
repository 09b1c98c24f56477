/*
 * Copies JSON members into entity fields with strict type checks. A caller looks a member up with
 * member() and hands the pointer, null when missing, to the reader for its field. The text,
 * integer and flag readers leave the field as it was when the value does not fit, so defaults
 * survive; the remaining readers overwrite or clear it whatever comes.
 */
#include "service/JsonReader.h"

#include <cmath>
#include <limits>

#include "service/LibsBase.h"

namespace lvt {

namespace {

// Values nested deeper than this are not kept whole: copying them would recurse once per level.
constexpr std::size_t kMaxKeptDepth = 256;

// Walks the tree with its own stack, so deep input cannot exhaust the call stack. The outermost
// value has depth 1 and scalars do not count: [[1]] passes a limit of 2 but fails a limit of 1 at
// the inner array.
bool nestedWithin(const Json& value, std::size_t maxDepth) {
    std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 1}};
    while (!pending.empty()) {
        const auto [current, depth] = pending.back();
        pending.pop_back();
        if (!current->is_structured())
            continue;
        if (depth > maxDepth)
            return false;
        for (const Json& child : *current)
            pending.emplace_back(&child, depth + 1);
    }
    return true;
}

// The range is tested in 64 bits before the cast, so 3000000000 gives none for a 32-bit int
// instead of wrapping.
template <class Int>
std::optional<Int> integerIn(const Json* value) {
    const std::optional<int64_t> number = JsonReader::exactInteger(value);
    if (!number || *number < std::numeric_limits<Int>::min() || *number > std::numeric_limits<Int>::max())
        return std::nullopt;
    return static_cast<Int>(*number);
}

}  // namespace

// The pointer refers into `object` and is valid only while that object lives unchanged. A member
// that is JSON null gives a pointer to that null, not nullptr.
const Json* JsonReader::member(const Json& object, std::string_view key) {
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<int64_t> JsonReader::exactInteger(const Json* value) {
    if (!value)
        return std::nullopt;
    switch (value->type()) {
        case Json::value_t::number_integer:
            return value->get<int64_t>();
        // The parser stores integers without a minus sign as unsigned, so an ordinary 5 arrives
        // here.
        case Json::value_t::number_unsigned: {
            const uint64_t number = value->get<uint64_t>();
            if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                return std::nullopt;
            return static_cast<int64_t>(number);
        }
        // A whole number written as a float counts: 5.0 gives 5, 5.5 gives none. The range check
        // must precede the cast, which is undefined for values outside 64 bits.
        case Json::value_t::number_float: {
            const double number = value->get<double>();
            // -2^63 <= number < 2^63, exactly representable bounds.
            if (!std::isfinite(number) || std::trunc(number) != number || number < -9223372036854775808.0 ||
                number >= 9223372036854775808.0)
                return std::nullopt;
            return static_cast<int64_t>(number);
        }
        default:
            return std::nullopt;
    }
}

void JsonReader::text(const Json* value, std::string& field) {
    if (value && value->is_string())
        field = value->get_ref<const std::string&>();
}

void JsonReader::text(const Json* value, std::optional<std::string>& field) {
    if (value && value->is_string())
        field = value->get_ref<const std::string&>();
}

void JsonReader::integer(const Json* value, int& field) {
    if (const auto number = integerIn<int>(value))
        field = *number;
}

void JsonReader::integer(const Json* value, int64_t& field) {
    if (const auto number = exactInteger(value))
        field = *number;
}

void JsonReader::integer(const Json* value, std::optional<int>& field) {
    if (const auto number = integerIn<int>(value))
        field = *number;
}

// Only a JSON boolean is taken; 1 or "true" leaves the field alone.
void JsonReader::flag(const Json* value, bool& field) {
    if (value && value->is_boolean())
        field = value->get<bool>();
}

void JsonReader::flag(const Json* value, std::optional<bool>& field) {
    if (value && value->is_boolean())
        field = value->get<bool>();
}

// The field is assigned even when the value is missing, so a default set earlier is lost, unlike
// with text().
void JsonReader::textOrNumber(const Json* value, std::string& field) {
    field = LibsBase::stringOrInt(value);
}

void JsonReader::textOrNumber(const Json* value, std::optional<std::string>& field) {
    field = LibsBase::stringOrInt(value);
}

void JsonReader::integerOrText(const Json* value, int& field) {
    field = LibsBase::intOrString(value);
}

void JsonReader::integerOrText(const Json* value, int64_t& field) {
    field = LibsBase::int64OrString(value);
}

// The list is all or nothing: clearing the field first makes the early return inside the loop
// leave none, so ["a", 1] gives none rather than ["a"], while [] gives an empty list.
void JsonReader::texts(const Json* value, std::optional<std::vector<std::string>>& field) {
    field.reset();
    if (!value || !value->is_array())
        return;
    std::vector<std::string> list;
    list.reserve(value->size());
    for (const Json& element : *value) {
        if (!element.is_string())
            return;
        list.push_back(element.get<std::string>());
    }
    field = std::move(list);
}

void JsonReader::value(const Json* value, std::optional<Json>& field) {
    // The depth is checked before the copy below, as that copy is what recurses. JSON null is
    // treated like a missing member.
    if (!value || value->is_null() || !nestedWithin(*value, kMaxKeptDepth)) {
        field.reset();
        return;
    }
    field = *value;
}

}  // namespace lvt

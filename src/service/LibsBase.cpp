/*
 * Turns loosely typed JSON values into text or integers and formats counts and durations for
 * display. The map readers look a member up with JsonReader::member and pass the pointer, null for
 * a missing key, to the pointer readers, which take whole numbers from JsonReader::exactInteger.
 * The 32-bit reader narrows what the 64-bit one returns.
 */
#include "service/LibsBase.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "service/JsonReader.h"
#include "service/StringUtils.h"

namespace lvt {

bool LibsBase::isEmpty(std::optional<std::string_view> text) {
    return !text || StringUtils::isBlank(*text);
}

std::string LibsBase::stringOrInt(const Json* value) {
    if (value && value->is_string()) {
        const std::string& text = value->get_ref<const std::string&>();
        // A blank text falls through to exactInteger, which gives none for a string, so the result
        // is empty.
        if (!StringUtils::isBlank(text))
            return text;
    }
    if (const std::optional<int64_t> number = JsonReader::exactInteger(value))
        return std::to_string(*number);
    return {};
}

int64_t LibsBase::int64OrString(const Json* value) {
    if (const std::optional<int64_t> number = JsonReader::exactInteger(value); number && *number != 0)
        return *number;
    if (value && value->is_string())
        return StringUtils::parseInt64(value->get_ref<const std::string&>()).value_or(0);
    return 0;
}

int LibsBase::intOrString(const Json* value) {
    // A machine integer here is 32 bits wide: a value beyond it reads as 0, like any unreadable value.
    const int64_t wide = int64OrString(value);
    // The range is checked before the cast because narrowing would keep the low bits: 4294967297
    // would turn into 1.
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(wide);
}

std::string LibsBase::mapStringOrInt(const Json& map, std::string_view key) {
    return stringOrInt(JsonReader::member(map, key));
}

int LibsBase::mapIntOrString(const Json& map, std::string_view key) {
    return intOrString(JsonReader::member(map, key));
}

int64_t LibsBase::mapInt64OrString(const Json& map, std::string_view key) {
    return int64OrString(JsonReader::member(map, key));
}

int LibsBase::anyToInt(const Json& value) {
    // The text form of a value: a text is itself, a number its decimal text. Null, flags, lists and
    // objects print as texts without leading digits, so they read as 0.
    std::string text;
    if (value.is_string()) {
        text = value.get_ref<const std::string&>();
    } else if (value.is_number_float()) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>());
        text.assign(buffer, result.ptr);
    } else if (value.is_number_unsigned()) {
        // Unsigned values are tested first because is_number_integer is also true for them, and
        // reading one above the int64_t maximum as signed would give a negative number.
        text = std::to_string(value.get<uint64_t>());
    } else if (value.is_number_integer()) {
        text = std::to_string(value.get<int64_t>());
    }
    if (text.empty() || text == "null")
        return 0;
    return StringUtils::intValue(text);
}

std::string LibsBase::formatCount(double count) {
    // A count that is no finite number ("NaN", "1e400" from the service) has no text.
    if (!std::isfinite(count))
        return {};
    char buffer[64];
    if (!(count >= 1000)) {
        std::snprintf(buffer, sizeof buffer, "%g", count);
        return buffer;
    }
    const bool millions = count >= 1000000;
    // Floors to one decimal instead of rounding: 1550 gives 15 and then 1.5, and 999999 gives
    // 999.9, so the k form cannot reach 1000.
    const double shortened = std::floor(count / (millions ? 100000 : 100)) / 10;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, shortened);
    std::string text(buffer, result.ptr);
    // A whole result prints without a point, so 2000 gives 2 and then 2.0k; a text in exponent
    // form is left as it is.
    if (text.find_first_of(".en") == std::string::npos)
        text += ".0";
    return text + (millions ? "m" : "k");
}

std::string LibsBase::formatDuration(int32_t seconds) {
    char buffer[48];
    if (seconds == 0)
        return "00:00";
    if (seconds < 3600) {
        std::snprintf(buffer, sizeof buffer, "%02d:%02d", seconds / 60, seconds % 60);
    } else {
        const int32_t hours = seconds / 3600;
        // For 3725 seconds hours is 1 and the minutes are 62 - 60 = 2, which gives 01:02:05.
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", hours, seconds / 60 - hours * 60,
                      seconds % 60);
    }
    return buffer;
}

}  // namespace lvt

#pragma once
// The stateless helpers of the shell that the data model needs: the tolerant JSON readers, the blank
// text test and the number texts. The shell's own helper class derives from it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "service/Mappable.h"

namespace lvt {

class LibsBase {
  public:
    // True when the text is none or holds only white space and line breaks.
    static bool isEmpty(std::optional<std::string_view> text);

    // The member `key` of `map` as text: non-blank text as sent (not trimmed), else the decimal text of
    // a whole number, else the empty text.
    static std::string mapStringOrInt(const Json& map, std::string_view key);
    // The member `key` of `map` as an integer: a non-zero whole number, else its text read as a
    // base-10 integer (optional sign, digits only), else 0.
    static int mapIntOrString(const Json& map, std::string_view key);
    static int64_t mapInt64OrString(const Json& map, std::string_view key);

    // The same readers over a member's value (null when the member is missing).
    static std::string stringOrInt(const Json* value);
    static int64_t int64OrString(const Json* value);
    static int intOrString(const Json* value);

    // The integer at the start of the value's text form (a text is its own form, a number its decimal
    // text); 0 for null, for the texts "" and "null", and when no digits lead. Clamped to 32 bits.
    static int anyToInt(const Json& value);

    // A short count text: 999, 12.5, 1.5k, 999.9k, 2.5m.
    static std::string formatCount(double count);
    // "mm:ss" below an hour, "hh:mm:ss" from an hour on.
    static std::string formatDuration(int32_t seconds);
};

}  // namespace lvt

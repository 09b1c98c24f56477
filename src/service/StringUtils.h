#pragma once
// Text helpers with the platform's Unicode rules: trimming of white space and line breaks, the numeric
// character test, and the integer readings of text that the entity mappings and helpers rely on.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lvt {

class StringUtils {
  public:
    // True for the white space and line-break characters: the Unicode space separators (Zs, Zl, Zp),
    // U+0009 to U+000D and U+0085.
    static bool isWhitespaceOrNewline(char32_t c);
    // True for a character with a Unicode numeric value (the digits 0-9, other scripts' digits,
    // superscripts, fractions, numeral letters...).
    static bool isNumeric(char32_t c);

    // The text without leading and trailing white space and line breaks (a view into `text`).
    static std::string_view trimmed(std::string_view text);
    // True when the text is empty after trimming.
    static bool isBlank(std::string_view text) { return trimmed(text).empty(); }
    // The numeric characters of the text, in their order.
    static std::string numericCharacters(std::string_view text);

    // A whole base-10 number: an optional sign and at least one digit, nothing else, within 64 bits.
    static std::optional<int64_t> parseInt64(std::string_view text);
    // The leading integer of the text: white space skipped, an optional sign, then digits; 0 without
    // digits; clamped to the 32-bit range.
    static int32_t intValue(std::string_view text);

    // The text between the first `from` and the first `to` after it; none when either marker is
    // missing or the last `to` begins before the end of `from`.
    static std::optional<std::string> slice(std::string_view text, std::string_view from,
                                            std::string_view to);

    // Decodes the UTF-8 character at `pos` into `c` and returns its length in bytes; a malformed byte
    // gives U+FFFD and length 1.
    static std::size_t decodeUtf8(std::string_view text, std::size_t pos, char32_t& c);
};

}  // namespace lvt

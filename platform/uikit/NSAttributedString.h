#pragma once
// Attributed text: UTF-8 text in runs, each with its own attributes (font, colours, alignment, link).
// Ranges are counted in UTF-16 code units, as the platform counts them. The mutable and immutable forms
// are one class here.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "uikit/UIColor.h"
#include "uikit/UIFont.h"

namespace UIKit {

// A range of UTF-16 code units.
struct NSRange {
    std::size_t location = 0;
    std::size_t length = 0;
    std::size_t end() const { return location + length; }
    friend bool operator==(const NSRange&, const NSRange&) = default;
};
inline constexpr std::size_t NSNotFound = static_cast<std::size_t>(-1);

// UTF-16 helpers over UTF-8 text. Invalid bytes count as one unit each.
std::size_t utf16Length(std::string_view utf8);
// The byte offset of a UTF-16 offset (clamped to the end; inside a surrogate pair it moves past it).
std::size_t byteOffsetOfUTF16(std::string_view utf8, std::size_t utf16Offset);
// The first occurrence of `needle` as a UTF-16 range, or {NSNotFound, 0}.
NSRange rangeOf(std::string_view haystack, std::string_view needle);
// Decodes UTF-8 into scalars; invalid bytes become U+FFFD.
std::u32string decodeUTF8(std::string_view utf8);
std::string encodeUTF8(char32_t scalar);
bool isValidUTF8(std::string_view bytes);
// `text` with the UTF-16 `range` replaced.
std::string replacingRange(const std::string& text, NSRange range, const std::string& replacement);
// The UTF-16 range of the last scalar (empty at the end for empty text).
NSRange lastScalarRange(const std::string& text);

enum class NSTextAlignment { left, center, right, justified, natural };

struct NSAttributes {
    std::optional<UIFont> font;
    std::optional<UIColor> foregroundColor;
    std::optional<UIColor> backgroundColor;
    std::optional<NSTextAlignment> alignment;
    std::optional<std::string> link;
    std::optional<double> kern;
    std::optional<bool> underline;
    friend bool operator==(const NSAttributes&, const NSAttributes&) = default;
    static NSAttributes withFont(const UIFont& f, std::optional<UIColor> colour = std::nullopt) {
        NSAttributes a;
        a.font = f;
        a.foregroundColor = colour;
        return a;
    }
    static NSAttributes withColor(const UIColor& c) {
        NSAttributes a;
        a.foregroundColor = c;
        return a;
    }
    // Fields set in `other` replace these.
    void merge(const NSAttributes& other);
};

class NSAttributedString {
  public:
    struct Run {
        std::string text;
        NSAttributes attributes;
        friend bool operator==(const Run&, const Run&) = default;
    };

    NSAttributedString() = default;
    explicit NSAttributedString(std::string text, NSAttributes attributes = {});

    // Decodes HTML into styled text (see HTMLTextImporter.h). None, with `error` set, when the bytes
    // are not text in the given encoding.
    static std::optional<NSAttributedString> fromHTML(std::string_view data, std::string* error = nullptr);

    std::string string() const;
    std::size_t length() const;  // UTF-16 units
    bool empty() const { return runs_.empty(); }
    const std::vector<Run>& runs() const { return runs_; }
    // The attributes at a UTF-16 offset (empty past the end).
    NSAttributes attributesAt(std::size_t location) const;

    void append(const NSAttributedString& other);
    void append(std::string text, NSAttributes attributes = {});
    // Sets the given attributes over `range` (merged into what is there).
    void addAttributes(const NSAttributes& attributes, NSRange range);
    // Replaces the attributes over `range`.
    void setAttributes(const NSAttributes& attributes, NSRange range);
    void replaceCharacters(NSRange range, const std::string& text);

    friend bool operator==(const NSAttributedString&, const NSAttributedString&) = default;

  private:
    void splitAt(std::size_t utf16Offset);
    // Splits the runs at the range's ends and changes those inside it.
    void forRunsIn(NSRange range, const std::function<void(Run&)>& change);
    void normalize();
    std::vector<Run> runs_;
};

using NSMutableAttributedString = NSAttributedString;

}  // namespace UIKit

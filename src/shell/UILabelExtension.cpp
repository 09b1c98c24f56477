/*
 * Wraps HTML in the label's own font and hands it to the HTML importer as UTF-16. The byte-order
 * mark in front tells the importer the encoding, so accented text does not depend on a guess.
 */
#include "shell/UILabelExtension.h"

#include <charconv>
#include <optional>

#include "uikit/NSAttributedString.h"
#include "uikit/UILabel.h"

namespace lvt {

namespace {

// A decimal number with at least one fractional digit: 14.0, 12.5.
std::string decimalText(double value) {
    char buffer[64];
    // to_chars writes the shortest form, 14 as "14", which then gets ".0"; 12.5 already has a
    // point. Text with an exponent, "inf" or "nan" is left alone.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".en") == std::string::npos)
        text += ".0";
    return text;
}

// UTF-16 little-endian with a byte-order mark; bytes that are not UTF-8 become U+FFFD.
std::string utf16WithByteOrderMark(const std::string& utf8) {
    std::string out("\xFF\xFE", 2);
    const auto put = [&out](char16_t unit) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    };
    for (char32_t scalar : UIKit::decodeUTF8(utf8)) {
        if (scalar >= 0x10000) {
            // Scalars above U+FFFF need two units: U+1F600 less 0x10000 is 0xF600, giving 0xD83D
            // and 0xDE00.
            scalar -= 0x10000;
            put(static_cast<char16_t>(0xD800 + (scalar >> 10)));
            put(static_cast<char16_t>(0xDC00 + (scalar & 0x3FF)));
        } else {
            put(static_cast<char16_t>(scalar));
        }
    }
    return out;
}

}  // namespace

void UILabelExtension::setHTML(UIKit::UILabel& label, const std::string& html, bool centred) {
    const UIKit::UIFont font = label.font();
    std::string document = "<span style=\"font-family: " + font.fontName() +
                           "; font-size: " + decimalText(font.pointSize()) + "\">" + html + "</span>";
    if (centred)
        document = "<p style=\"text-align:center\">" + document + "</p>";
    label.setAttributedText(UIKit::NSAttributedString::fromHTML(utf16WithByteOrderMark(document)));
}

}  // namespace lvt

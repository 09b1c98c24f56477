/*
 * Measures text by building a temporary NSTextLayout and reading its lines or size. Plain strings
 * are wrapped in an attributed string without attributes, so both kinds take the same path through
 * lines and sizeOfLines.
 */
#include "uikit/NSStringDrawing.h"

#include <algorithm>

namespace UIKit {

CGFloat NSStringDrawing::advance(char32_t scalar, const UIFont& font) {
    return width(encodeUTF8(scalar), font);
}

CGFloat NSStringDrawing::width(const std::string& text, const UIFont& font) {
    return NSTextLayout(text, font, {}).size().width;
}

std::vector<NSTextLine> NSStringDrawing::lines(const NSAttributedString& text, CGFloat maxWidth,
                                               const UIFont& defaultFont) {
    NSTextLayout::Options options;
    options.width = maxWidth;
    return NSTextLayout(text, defaultFont, options).lines();
}

std::vector<NSTextLine> NSStringDrawing::lines(const std::string& text, CGFloat maxWidth,
                                               const UIFont& font) {
    return lines(NSAttributedString(text), maxWidth, font);
}

CGSize NSStringDrawing::sizeOfLines(const std::vector<NSTextLine>& lines, std::size_t maximumLines) {
    CGSize s;
    // A maximum of 0 means no limit; a maximum above the line count takes the lines there are.
    std::size_t n = maximumLines == 0 ? lines.size() : std::min(lines.size(), maximumLines);
    for (std::size_t i = 0; i < n; ++i) {
        s.width = std::max(s.width, lines[i].width);
        s.height += lines[i].height;
    }
    return s;
}

CGRect NSStringDrawing::boundingRect(const std::string& text, CGSize size, const UIFont& font) {
    return boundingRect(NSAttributedString(text), size, font);
}

CGRect NSStringDrawing::boundingRect(const NSAttributedString& text, CGSize size, const UIFont& defaultFont) {
    // Checked first because the layout of an empty text still has one line with a height, which
    // would give a non-zero rectangle.
    if (text.empty())
        return {};
    return {{0, 0}, sizeOfLines(lines(text, size.width, defaultFont))};
}

CGSize NSStringDrawing::size(const std::string& text, const UIFont& font) {
    if (text.empty())
        return {};
    // Width 0 is not a wrapping width for NSTextLayout, so lines break only at newlines.
    return sizeOfLines(lines(text, 0, font));
}

}  // namespace UIKit

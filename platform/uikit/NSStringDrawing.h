#pragma once
// The one deterministic text-measurement rule every layout uses:
// - advance: 0.5 x the point size per Unicode scalar, 1.0 x for emoji (U+1F000...U+1FAFF and
//   U+2600...U+27BF); combining marks (U+0300...U+036F), variation selectors and zero-width joiners take
//   no room;
// - line height: ceil(1.2 x the point size) (a line with several fonts takes the tallest);
// - wrapping: at spaces (the spaces at a break take no room), over-long words broken between
//   characters; "\n" always breaks; a width of 0 or less, or the greatest finite magnitude, never wraps;
// - each attributed run measures with its own font (a run without one uses the default font).
// The size of a text is the width of its longest line by the sum of its line heights.

#include <string>
#include <vector>

#include "uikit/NSAttributedString.h"
#include "uikit/UIFont.h"
#include "uikit/UIGeometry.h"

namespace UIKit {

struct NSTextLine {
    std::string text;
    CGFloat width = 0;
    CGFloat height = 0;
};

class NSStringDrawing {
  public:
    static CGFloat advance(char32_t scalar, const UIFont& font);
    static CGFloat width(const std::string& text, const UIFont& font);
    static std::vector<NSTextLine> lines(const NSAttributedString& text, CGFloat maxWidth,
                                         const UIFont& defaultFont);
    static std::vector<NSTextLine> lines(const std::string& text, CGFloat maxWidth, const UIFont& font);
    // The rectangle at the origin holding the text wrapped to size.width (the height is not capped).
    static CGRect boundingRect(const std::string& text, CGSize size, const UIFont& font);
    static CGRect boundingRect(const NSAttributedString& text, CGSize size, const UIFont& defaultFont);
    // Unwrapped size.
    static CGSize size(const std::string& text, const UIFont& font);
    static CGSize sizeOfLines(const std::vector<NSTextLine>& lines, std::size_t maximumLines = 0);
};

}  // namespace UIKit

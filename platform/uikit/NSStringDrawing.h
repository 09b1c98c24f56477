#pragma once
// Measuring text with the text engine (NSTextLayout.h): the size of a text is the width of its widest
// line by the sum of its line heights; each attributed run measures with its own font (a run without
// one uses the default font).

#include <string>
#include <vector>

#include "uikit/NSAttributedString.h"
#include "uikit/NSTextLayout.h"
#include "uikit/UIFont.h"
#include "uikit/UIGeometry.h"

namespace UIKit {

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

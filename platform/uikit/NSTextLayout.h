#pragma once
// The text engine: attributed text laid out by pango (shaping by harfbuzz, fonts through fontconfig) and
// drawn by the same layout, so that what is measured is what is drawn.
//
// Fonts come only from the resources folder's "fonts" (registered with a private fontconfig set on first
// use, never the machine's fonts). Every app font name maps to the shipped family "Noto Sans": names with
// "Bold", "Semibold", "Heavy" or "Black" take the bold face, "Medium" the medium weight, "Italic" the
// slanted style, the rest the regular face. Characters the family lacks fall back to the folder's other
// fonts, emoji to the colour emoji font, whose bitmaps are scaled to the text's size. When the folder has
// no usable font a warning is logged once and text still lays out with whatever fallback fontconfig gives.
//
// Text that is not valid UTF-8 is laid out with U+FFFD for each invalid byte. Wrapping is by word (a word
// longer than a line breaks between characters); "\n" always breaks. A width of 0 or less, or the
// greatest finite magnitude, never wraps.

#include <memory>
#include <optional>
#include <vector>

#include "coregraphics/CGColor.h"
#include "coregraphics/CGContext.h"
#include "uikit/NSAttributedString.h"
#include "uikit/UIFont.h"
#include "uikit/UIGeometry.h"

typedef struct _PangoLayout PangoLayout;

namespace UIKit {

struct NSTextLine {
    std::string text;
    CGFloat width = 0;
    CGFloat height = 0;
};

class NSTextLayout {
  public:
    enum class Truncation { none, head, middle, tail };
    struct Options {
        // Wrapping width (see above); also the width alignment and truncation work within.
        CGFloat width = 0;
        // 0: no limit. Lines past the limit are dropped (the last shown one truncated when truncating).
        int maximumLines = 0;
        Truncation truncation = Truncation::none;
        NSTextAlignment alignment = NSTextAlignment::natural;
    };

    NSTextLayout(const NSAttributedString& text, const UIFont& defaultFont, const Options& options);
    NSTextLayout(const std::string& text, const UIFont& font, const Options& options);
    ~NSTextLayout();
    NSTextLayout(const NSTextLayout&) = delete;
    NSTextLayout& operator=(const NSTextLayout&) = delete;

    // The lines as laid out, each with its source text (trailing spaces dropped), the width of what is
    // shown and the line's height.
    const std::vector<NSTextLine>& lines() const { return lines_; }
    // The widest line's width (or the layout width when aligning within one) by the sum of the heights.
    CGSize size() const { return size_; }
    // Whether some text was replaced by "…".
    bool isTruncated() const;
    // The number of glyphs shown, the "…" of a truncation included. An emoji sequence (a family, a flag,
    // a skin tone) is one glyph of the colour emoji font.
    int glyphCount() const;
    // Draws the text with its top left at `origin` in `colour` (runs with their own colour keep it).
    void draw(CoreGraphics::CGContext& context, CGPoint origin, const CoreGraphics::CGColor& colour) const;
    // The index of the text's run whose characters are drawn at `point` (from the text's top left as
    // drawn); none beside or between them, past the lines shown, or in truncated text.
    std::optional<std::size_t> runAt(CGPoint point) const;
    // The box of the first character of run `run` as drawn (from the text's top left); none for an empty
    // run, one past the lines shown, or in truncated text.
    std::optional<CGRect> firstCharacterOfRun(std::size_t run) const;

    // The height of one line of `font`.
    static CGFloat lineHeight(const UIFont& font);

  private:
    void collectLines();
    // Truncates the last shown line at whole characters as a reader sees them (an emoji sequence is one),
    // for when the font library's own truncation would leave missing glyphs: it cuts emoji sequences
    // apart and looks for the "…" in the emoji font.
    void truncateByCharacters(const Options& options);

    PangoLayout* layout_ = nullptr;
    bool truncated_ = false;
    std::vector<NSTextLine> lines_;
    // Where each run of the text ends in the layout's UTF-8 text.
    std::vector<std::size_t> runEnds_;
    CGSize size_;
};

}  // namespace UIKit

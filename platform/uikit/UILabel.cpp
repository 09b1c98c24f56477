/*
 * Measures, lays out and paints a label's text. Setters ignore unchanged values and otherwise ask
 * for a redraw, and for a new layout too when the size may change. Measuring goes through a
 * per-thread cache for plain text. The virtual drawText has two roles: called from layoutSubviews
 * it records where the text falls, called from draw it paints into the current context, and the
 * painting_ flag tells the two apart.
 */
#include "uikit/UILabel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "uikit/NSStringDrawing.h"
#include "uikit/UIGraphics.h"

namespace UIKit {

namespace {

// What a plain-text measurement depends on. One-line labels never wrap, so their width is left out.
struct MeasureKey {
    std::string text;
    std::string fontName;
    CGFloat pointSize = 0;
    CGFloat width = 0;
    int lines = 0;
    friend bool operator==(const MeasureKey&, const MeasureKey&) = default;
};

// The last sizes measured on this thread, one per slot of the key's hash. Rows of a scrolled list show
// the same qualities, singers and numbers again and again, and shaping a text is the costly part of
// laying a label out; a repeated text is measured once while it keeps its slot.
class MeasureCache {
  public:
    std::optional<CGSize> find(const MeasureKey& key, std::size_t hash) const {
        // Different keys can share a slot, so the whole key is compared: a collision costs a new
        // measurement and cannot return another text's size.
        const auto& slot = slots_[hash % kSlots];
        if (slot && slot->first == key)
            return slot->second;
        return std::nullopt;
    }
    void store(MeasureKey key, std::size_t hash, CGSize size) {
        slots_[hash % kSlots].emplace(std::move(key), size);
    }

  private:
    static constexpr std::size_t kSlots = 256;
    std::array<std::optional<std::pair<MeasureKey, CGSize>>, kSlots> slots_;
};

MeasureCache& measureCache() {
    // One cache per thread, so lookups and stores need no lock.
    thread_local MeasureCache cache;
    return cache;
}

std::size_t hashOf(const MeasureKey& key) {
    std::size_t h = std::hash<std::string>{}(key.text);
    // Folds the other fields in one after another, each step mixing in the hash so far. Equal keys
    // give equal hashes, which find relies on to reach the slot that store filled.
    for (std::size_t part : {std::hash<std::string>{}(key.fontName), std::hash<CGFloat>{}(key.pointSize),
                             std::hash<CGFloat>{}(key.width), std::hash<int>{}(key.lines)})
        h ^= part + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

}  // namespace

void UILabel::didInit() {
    UIView::didInit();
    setUserInteractionEnabled(false);
}

std::optional<std::string> UILabel::text() const {
    if (attributed_)
        return attributed_->string();
    return text_;
}

void UILabel::setText(std::optional<std::string> text) {
    // The same plain text still has to replace an attributed one, so the early return applies only
    // when no attributed text is set.
    if (text == text_ && !attributed_)
        return;
    text_ = std::move(text);
    attributed_.reset();
    setNeedsLayout();
    setNeedsDisplay();
}

void UILabel::setAttributedText(std::optional<NSAttributedString> text) {
    // An empty optional is not short-circuited even when no attributed text is set, because it
    // must also clear plain text given through setText.
    if (text && text == attributed_)
        return;
    attributed_ = std::move(text);
    text_ = attributed_ ? std::optional(attributed_->string()) : std::nullopt;
    setNeedsLayout();
    setNeedsDisplay();
}

void UILabel::setFont(const UIFont& font) {
    if (font == font_)
        return;
    font_ = font;
    setNeedsLayout();
    setNeedsDisplay();
}

void UILabel::setTextColor(const UIColor& c) {
    if (c == textColor_)
        return;
    textColor_ = c;
    setNeedsDisplay();
}

void UILabel::setTextAlignment(NSTextAlignment a) {
    if (a == alignment_)
        return;
    alignment_ = a;
    setNeedsDisplay();
}

void UILabel::setNumberOfLines(int n) {
    if (n == numberOfLines_)
        return;
    numberOfLines_ = n;
    setNeedsLayout();
    setNeedsDisplay();
}

NSAttributedString UILabel::content() const {
    if (attributed_)
        return *attributed_;
    return NSAttributedString(text_.value_or(""));
}

CGSize UILabel::measure(CGFloat width, int lines) const {
    // Zero stands for no wrapping. Using it for every one-line label also lets the same text share
    // a cache entry whatever the label's width.
    const CGFloat wrapWidth = lines == 1 ? 0 : width;
    std::optional<MeasureKey> key;
    std::size_t hash = 0;
    // Only plain text is cached: the key holds one font and no attributes, so it could not tell
    // two differently styled texts apart.
    if (!attributed_) {
        if (!text_ || text_->empty())
            return {};
        key = MeasureKey{*text_, font_.fontName(), font_.pointSize(), wrapWidth, lines};
        hash = hashOf(*key);
        if (auto known = measureCache().find(*key, hash))
            return *known;
    }
    auto t = content();
    if (t.empty())
        return {};
    auto laid = NSStringDrawing::lines(t, wrapWidth, font_);
    // Zero or less means no line limit; a negative count is turned into 0 first because the cast
    // to an unsigned type would make it a huge number.
    const CGSize s = NSStringDrawing::sizeOfLines(laid, lines <= 0 ? 0 : static_cast<std::size_t>(lines));
    // Whole points, as labels report their fitting size.
    const CGSize size{std::ceil(s.width), std::ceil(s.height)};
    if (key)
        measureCache().store(std::move(*key), hash, size);
    return size;
}

CGRect UILabel::textRect(const CGRect& bounds, int limitedToNumberOfLines) const {
    CGSize s = measure(bounds.size.width, limitedToNumberOfLines);
    return {bounds.origin.x, bounds.origin.y, std::min(s.width, std::max<CGFloat>(bounds.size.width, 0)),
            std::min(s.height, std::max<CGFloat>(bounds.size.height, 0))};
}

void UILabel::drawText(const CGRect& rect) {
    // Without a context, even a call made during draw falls through to recording the rectangle.
    if (CGContext* context = painting_ ? UIGraphicsGetCurrentContext() : nullptr) {
        paintText(*context, rect);
        return;
    }
    CGRect r = textRect(rect, numberOfLines_);
    // Centres the text vertically: 21 points of text in a rectangle 40 high starts 9.5 below its
    // top. textRect has already capped the height when it is not overridden, so the offset is then
    // not negative.
    r.origin.y = rect.origin.y + (rect.size.height - r.size.height) / 2;
    drawnRect_ = r;
    drawnOrigin_ = r.origin;
    ++drawCount_;
}

void UILabel::draw(const CGRect& rect) {
    // Set around the virtual call so that an override which adjusts the rectangle and passes it on
    // to the base drawText still gets the text painted.
    painting_ = true;
    drawText(rect);
    painting_ = false;
}

void UILabel::paintText(CGContext& context, const CGRect& rect) const {
    const auto t = content();
    if (t.empty() || !(rect.size.width > 0) || !(rect.size.height > 0))
        return;
    NSTextLayout::Options options;
    // A little slack so that text measured to this width does not wrap again.
    options.width = rect.size.width + 0.01;
    options.maximumLines = numberOfLines_;
    options.alignment = alignment_;
    switch (lineBreakMode) {
        case NSLineBreakMode::byTruncatingHead:
            options.truncation = NSTextLayout::Truncation::head;
            break;
        case NSLineBreakMode::byTruncatingMiddle:
            options.truncation = NSTextLayout::Truncation::middle;
            break;
        case NSLineBreakMode::byTruncatingTail:
            options.truncation = NSTextLayout::Truncation::tail;
            break;
        default:
            break;
    }
    // A truncating mode needs a line limit to know where to cut, so an unlimited label gets one
    // from its height. With 50 points and 20-point lines, floor(2.5) gives 2; the minimum of 1
    // keeps a line even in a rectangle lower than one.
    if (options.maximumLines <= 0 && options.truncation != NSTextLayout::Truncation::none) {
        // As many lines as fit, the last one truncated.
        const CGFloat line = font_.lineHeight();
        options.maximumLines =
            line > 0 ? std::max(1, static_cast<int>(std::floor(rect.size.height / line))) : 1;
    }
    NSTextLayout layout(t, font_, options);
    // Capped at the rectangle, so text that is too tall starts at the top and loses its end to the
    // clip, instead of starting above the rectangle.
    const CGFloat height = std::min(layout.size().height, rect.size.height);
    UIColor colour = isHighlighted && highlightedTextColor ? *highlightedTextColor : textColor_;
    // A disabled label keeps its colour at 45% of its alpha, so 0.8 becomes 0.36.
    if (!isEnabled)
        colour = UIColor(colour.cgColor().red, colour.cgColor().green, colour.cgColor().blue,
                         colour.cgColor().alpha * 0.45);
    context.saveGState();
    context.clip(rect);
    layout.draw(context, {rect.origin.x, rect.origin.y + (rect.size.height - height) / 2}, colour.cgColor());
    context.restoreGState();
}

CGSize UILabel::sizeThatFits(CGSize size) const {
    return measure(size.width, numberOfLines_);
}

CGSize UILabel::intrinsicContentSize() const {
    // Width 0 measures unwrapped. For a one-line label measure drops the width anyway, so
    // preferredMaxLayoutWidth has an effect only when more lines are allowed.
    CGFloat width = 0;
    if (preferredMaxLayoutWidth > 0)
        width = preferredMaxLayoutWidth;
    else if (numberOfLines_ != 1 && bounds().size.width > 0)
        width = bounds().size.width;
    return measure(width, numberOfLines_);
}

void UILabel::layoutSubviews() {
    UIView::layoutSubviews();
    // Outside draw this paints nothing; it refreshes the recorded rectangle and origin and adds to
    // drawCount.
    drawText(bounds());
}

}  // namespace UIKit

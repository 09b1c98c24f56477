#include "uikit/UILabel.h"

#include <algorithm>

#include "uikit/NSStringDrawing.h"

namespace UIKit {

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
    text_ = std::move(text);
    attributed_.reset();
    setNeedsLayout();
}

void UILabel::setAttributedText(std::optional<NSAttributedString> text) {
    attributed_ = std::move(text);
    text_ = attributed_ ? std::optional(attributed_->string()) : std::nullopt;
    setNeedsLayout();
}

void UILabel::setFont(const UIFont& font) {
    font_ = font;
    setNeedsLayout();
}

void UILabel::setNumberOfLines(int n) {
    numberOfLines_ = n;
    setNeedsLayout();
}

NSAttributedString UILabel::content() const {
    if (attributed_)
        return *attributed_;
    return NSAttributedString(text_.value_or(""));
}

CGSize UILabel::measure(CGFloat width, int lines) const {
    auto t = content();
    if (t.empty())
        return {};
    auto laid = NSStringDrawing::lines(t, lines == 1 ? 0 : width, font_);
    return NSStringDrawing::sizeOfLines(laid, lines <= 0 ? 0 : static_cast<std::size_t>(lines));
}

CGRect UILabel::textRect(const CGRect& bounds, int limitedToNumberOfLines) const {
    CGSize s = measure(bounds.size.width, limitedToNumberOfLines);
    return {bounds.origin.x, bounds.origin.y, std::min(s.width, std::max<CGFloat>(bounds.size.width, 0)),
            std::min(s.height, std::max<CGFloat>(bounds.size.height, 0))};
}

void UILabel::drawText(const CGRect& rect) {
    CGRect r = textRect(rect, numberOfLines_);
    r.origin.y = rect.origin.y + (rect.size.height - r.size.height) / 2;
    drawnRect_ = r;
    drawnOrigin_ = r.origin;
    ++drawCount_;
}

CGSize UILabel::sizeThatFits(CGSize size) const {
    return measure(size.width, numberOfLines_);
}

CGSize UILabel::intrinsicContentSize() const {
    CGFloat width = 0;
    if (preferredMaxLayoutWidth > 0)
        width = preferredMaxLayoutWidth;
    else if (numberOfLines_ != 1 && bounds().size.width > 0)
        width = bounds().size.width;
    return measure(width, numberOfLines_);
}

void UILabel::layoutSubviews() {
    UIView::layoutSubviews();
    drawText(bounds());
}

}  // namespace UIKit

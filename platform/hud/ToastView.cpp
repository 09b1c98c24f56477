/*
 * Builds a toast's labels and sizes its box around them in a single pass. The constructor just
 * stores its arguments; didInit measures the text against the host width and leaves the frame at
 * the origin, for the manager to centre later.
 */
#include "hud/ToastView.h"

#include <algorithm>

namespace HUD {

using UIKit::CGFloat;

ToastView::ToastView(std::string message, std::optional<std::string> title, ToastStyle style, double duration,
                     ToastPosition position, CGFloat hostWidth)
    : message_(std::move(message)),
      title_(std::move(title)),
      style_(std::move(style)),
      duration_(duration),
      position_(position),
      hostWidth_(hostWidth) {}

void ToastView::didInit() {
    UIView::didInit();
    // Read, not touched: a touch on it reaches what lies under it.
    setUserInteractionEnabled(false);
    setBackgroundColor(style_.backgroundColor);
    layer()->setCornerRadius(style_.cornerRadius);
    // For a host 320 wide the defaults give 320 * 0.8 - 20 = 236 for text, so the box is at most
    // 256 wide. The floor of zero covers hosts narrower than the padding.
    const CGFloat maxText =
        std::max<CGFloat>(0, hostWidth_ * style_.maxWidthPercentage - 2 * style_.horizontalPadding);
    auto makeLabel = [&](const std::string& text, const UIKit::UIFont& font, const UIKit::UIColor& colour,
                         UIKit::NSTextAlignment alignment) {
        auto label = UIKit::make<UIKit::UILabel>();
        label->setText(text);
        label->setFont(font);
        label->setTextColor(colour);
        label->setTextAlignment(alignment);
        label->setNumberOfLines(0);
        label->lineBreakMode = UIKit::NSLineBreakMode::byWordWrapping;
        auto size = label->sizeThatFits({maxText, UIKit::CGFloatGreatestFiniteMagnitude});
        label->setFrame({0, 0, std::min(size.width, maxText), size.height});
        return label;
    };
    CGFloat width = 0, y = style_.verticalPadding;
    if (title_) {
        titleLabel_ = makeLabel(*title_, style_.titleFont, style_.titleColor, style_.titleAlignment);
        width = titleLabel_->bounds().size.width;
    }
    if (!message_.empty()) {
        messageLabel_ = makeLabel(message_, style_.messageFont, style_.messageColor, style_.messageAlignment);
        width = std::max(width, messageLabel_->bounds().size.width);
    }
    // Both labels get the wider one's width, so their alignments refer to the same edges. With
    // heights 20 and 40, y goes 10, 30, 70 and the box ends up 80 high.
    for (const auto& label : {titleLabel_, messageLabel_}) {
        if (!label)
            continue;
        CGFloat h = label->bounds().size.height;
        label->setFrame({style_.horizontalPadding, y, width, h});
        addSubview(label);
        y += h;
    }
    setFrame({0, 0, width + 2 * style_.horizontalPadding, y + style_.verticalPadding});
}

}  // namespace HUD

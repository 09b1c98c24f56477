#pragma once
// A label: plain or attributed text measured and drawn by the text engine (NSTextLayout.h). It takes no
// touches by default. Layout calls the virtual textRect and drawText, so overrides take part: the default
// text rectangle sits at the bounds' origin, sized to the text wrapped to the bounds' width (unwrapped for
// one line) and capped at the bounds' height; the default drawing centres it vertically and records the
// rectangle and the text origin.

#include <optional>
#include <string>

#include "coregraphics/CGContext.h"
#include "uikit/NSAttributedString.h"
#include "uikit/UIColor.h"
#include "uikit/UIDrawnProperty.h"
#include "uikit/UIFont.h"
#include "uikit/UIView.h"

namespace UIKit {

enum class NSLineBreakMode {
    byWordWrapping,
    byCharWrapping,
    byClipping,
    byTruncatingHead,
    byTruncatingTail,
    byTruncatingMiddle
};

class UILabel : public UIView {
  public:
    UILabel() = default;
    explicit UILabel(const CGRect& frame) : UIView(frame) {}
    explicit UILabel(const NSCoder& coder) : UIView(coder) {}

    std::optional<std::string> text() const;
    void setText(std::optional<std::string> text);
    std::optional<NSAttributedString> attributedText() const { return attributed_; }
    // The plain text follows the attributed one.
    void setAttributedText(std::optional<NSAttributedString> text);
    UIFont font() const { return font_; }
    void setFont(const UIFont& font);
    UIColor textColor() const { return textColor_; }
    void setTextColor(const UIColor& c);
    UIDrawnProperty<std::optional<UIColor>> highlightedTextColor{this};
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment a);
    // 0: any number of lines.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int n);
    UIDrawnProperty<NSLineBreakMode> lineBreakMode{this, NSLineBreakMode::byTruncatingTail};
    bool adjustsFontSizeToFitWidth = false;
    CGFloat minimumScaleFactor = 0;
    CGFloat preferredMaxLayoutWidth = 0;
    UIDrawnProperty<bool> isHighlighted{this, false};
    UIDrawnProperty<bool> isEnabled{this, true};

    virtual CGRect textRect(const CGRect& bounds, int limitedToNumberOfLines) const;
    // Records the text rectangle and origin; while the view draws itself (draw), paints the text in
    // `rect` instead: aligned, wrapped and truncated as set, centred vertically, clipped to `rect`.
    virtual void drawText(const CGRect& rect);
    void draw(const CGRect& rect) override;
    CGSize sizeThatFits(CGSize size) const override;
    // Unwrapped; wrapped at preferredMaxLayoutWidth, or at the bounds' width for multi-line labels
    // once there is one.
    CGSize intrinsicContentSize() const override;
    void layoutSubviews() override;

    // What the last drawing did.
    CGRect lastDrawnTextRect() const { return drawnRect_; }
    CGPoint lastTextOrigin() const { return drawnOrigin_; }
    int drawCount() const { return drawCount_; }

    std::optional<std::string> dumpText() const override { return text(); }

  protected:
    void didInit() override;

  private:
    NSAttributedString content() const;
    CGSize measure(CGFloat width, int lines) const;
    void paintText(CoreGraphics::CGContext& context, const CGRect& rect) const;

    std::optional<std::string> text_;
    std::optional<NSAttributedString> attributed_;
    UIFont font_ = UIFont::systemFont(17);
    UIColor textColor_ = UIColor::black();
    NSTextAlignment alignment_ = NSTextAlignment::natural;
    int numberOfLines_ = 1;
    CGRect drawnRect_;
    CGPoint drawnOrigin_;
    int drawCount_ = 0;
    bool painting_ = false;
};

}  // namespace UIKit

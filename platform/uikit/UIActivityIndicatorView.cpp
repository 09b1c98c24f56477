/*
 * Draws the spinner as strokes around the centre of the bounds. One set of measurements feeds both
 * the drawing and the reported drawn area, so the two agree when the style changes. Visibility is
 * separate from drawing: it follows the animating and hides-when-stopped flags, and the picture is
 * the same whether or not the spinner is animating.
 */
#include "uikit/UIActivityIndicatorView.h"

#include <cmath>

#include "uikit/UIGraphics.h"

namespace UIKit {

// Inner radius is 45% of the outer: 8.1 to 18 for the large styles, 4.5 to 10 for the others.
UIActivityIndicatorView::Spokes UIActivityIndicatorView::spokes() const {
    const bool large =
        style_ == UIActivityIndicatorViewStyle::large || style_ == UIActivityIndicatorViewStyle::whiteLarge;
    const CGFloat outer = large ? 18 : 10;
    return {outer, outer * 0.45, large ? 3.5 : 2.0};
}

CGRect UIActivityIndicatorView::drawnRect() const {
    const auto [outer, inner, width] = spokes();
    (void)inner;
    const CGPoint c = bounds().center();
    // Strokes are centred on their line, so a full width beyond the tips leaves a margin. A medium
    // spinner reaches 12 each way: a 10 by 10 view reports 24 by 24.
    const CGFloat reach = outer + width;
    return bounds().unionWith({c.x - reach, c.y - reach, 2 * reach, 2 * reach});
}

void UIActivityIndicatorView::draw(const CGRect&) {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    const bool white =
        style_ == UIActivityIndicatorViewStyle::white || style_ == UIActivityIndicatorViewStyle::whiteLarge;
    const UIColor base = color.value_or(white ? UIColor::white() : UIColor::gray());
    const auto [outer, inner, width] = spokes();
    const CGPoint c = bounds().center();
    context->setLineWidth(width);
    for (int i = 0; i < 12; ++i) {
        // The first spoke points along negative y and each next one is 30 degrees further; i = 3
        // lies along positive x.
        const double angle = -M_PI / 2 + i * M_PI / 6;
        // Scales the colour's own alpha: the first spoke keeps all of it, the last 2/13, about
        // 0.15. Each spoke is stroked separately because a stroke has one colour.
        context->setStrokeColor(base.withAlphaComponent(base.alphaComponent() * (1 - i / 13.0)).cgColor());
        using Kind = CoreGraphics::CGPathElement::Kind;
        context->addPath(
            {{{Kind::moveTo, {c.x + inner * std::cos(angle), c.y + inner * std::sin(angle)}, {}, 0},
              {Kind::lineTo, {c.x + outer * std::cos(angle), c.y + outer * std::sin(angle)}, {}, 0}}});
        context->strokePath();
    }
}

void UIActivityIndicatorView::setStyle(UIActivityIndicatorViewStyle s) {
    if (s == style_)
        return;
    style_ = s;
    setNeedsDisplay();
}

void UIActivityIndicatorView::didInit() {
    UIView::didInit();
    if (hidesWhenStopped_ && !animating_)
        setHidden(true);
}

void UIActivityIndicatorView::setHidesWhenStopped(bool h) {
    // Passing false leaves the present hidden state alone.
    hidesWhenStopped_ = h;
    if (h && !animating_)
        setHidden(true);
}

void UIActivityIndicatorView::startAnimating() {
    animating_ = true;
    if (hidesWhenStopped_)
        setHidden(false);
}

void UIActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_)
        setHidden(true);
}

}  // namespace UIKit

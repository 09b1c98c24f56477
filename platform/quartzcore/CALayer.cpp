/*
 * Keeps a tree of layers and draws it into a graphics context backed by cairo. render() draws a
 * layer from its own bounds origin, while renderInSuperlayer() first applies position, transform,
 * opacity and mask; both lead to renderBody(), which paints from the shadow up to the border and
 * recurses into the sublayers through renderInSuperlayer(). The shape and gradient layers add
 * their picture by overriding drawContent(). A parent owns its sublayers, and they point back
 * weakly, so a layer must itself be held by a shared_ptr before it takes sublayers.
 */
#include "quartzcore/CALayer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "foundation/TypeName.h"
#include "quartzcore/CALayerChanges.h"

namespace QuartzCore {

CGRect CALayerDelegate::drawingExtent(const CALayer& layer) const {
    return layer.bounds();
}

std::string CALayer::className() const {
    return Foundation::bareTypeName(typeid(*this));
}

// position_ is the centre of the layer: position (50, 50) with a 20 by 10 bounds gives (40, 45,
// 20, 10). A transform acts about that centre, so a quarter turn gives (45, 40, 10, 20).
CGRect CALayer::frame() const {
    CGRect local{position_.x - bounds_.size.width / 2, position_.y - bounds_.size.height / 2,
                 bounds_.size.width, bounds_.size.height};
    if (transform_.isIdentity())
        return local;
    CoreGraphics::CGAffineTransform a{transform_.m11, transform_.m12, transform_.m21, transform_.m22, 0, 0};
    CGRect centred{-bounds_.size.width / 2, -bounds_.size.height / 2, bounds_.size.width,
                   bounds_.size.height};
    return centred.applying(a).offsetBy(position_.x, position_.y);
}

// The bounds origin stays as it is. Under a transform only the position changes, since the
// transformed frame's size is not the bounds size.
void CALayer::setFrame(const CGRect& f) {
    CGRect r = f.standardized();
    position_ = {r.midX(), r.midY()};
    if (transform_.isIdentity())
        bounds_.size = r.size;
}

void CALayer::addSublayer(const std::shared_ptr<CALayer>& layer) {
    insertSublayer(layer, sublayers_.size());
}

void CALayer::insertSublayer(const std::shared_ptr<CALayer>& layer, std::size_t index) {
    if (!layer || layer.get() == this)
        return;
    // The argument may refer to an entry of the old parent's list, which the removal below erases;
    // the copy keeps the layer alive.
    auto keep = layer;
    keep->removeFromSuperlayer();
    // Clamped after the removal, which may have shortened this same list: adding the first of
    // three sublayers again asks for index 3, and only 2 is still valid.
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->superlayer_ = weak_from_this();
}

void CALayer::removeFromSuperlayer() {
    auto parent = superlayer_.lock();
    superlayer_.reset();
    if (!parent)
        return;
    auto& list = parent->sublayers_;
    // This may drop the last reference to the layer, so no member may be used after it.
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& l) { return l.get() == this; }),
               list.end());
}

namespace {

bool finite(const CGRect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

CoreGraphics::CGAffineTransform affine(const CATransform3D& t) {
    return {t.m11, t.m12, t.m21, t.m22, t.m41, t.m42};
}

// The layer whose body a rasterized picture is drawing, without its shadow and backdrop blur.
thread_local const CALayer* bodyWithoutEffects = nullptr;

}  // namespace

CoreGraphics::CGPath CALayer::roundedBounds() const {
    using Kind = CoreGraphics::CGPathElement::Kind;
    return {{{cornerRadius_ > 0 ? Kind::roundedRect : Kind::rect, {}, bounds_, cornerRadius_}}};
}

// Position, transform, mask and partial opacity play no part here. The negated opacity test also
// turns away NaN.
void CALayer::render(CoreGraphics::CGContext& context) const {
    if (hidden_ || !(opacity_ > 0) || !finite(bounds_) || !context.isValid())
        return;
    context.saveGState();
    context.translateBy(-bounds_.origin.x, -bounds_.origin.y);
    renderBody(context);
    context.restoreGState();
}

void CALayer::renderInSuperlayer(CoreGraphics::CGContext& context) const {
    if (hidden_ || !(opacity_ > 0) || !finite(bounds_) || !std::isfinite(position_.x) ||
        !std::isfinite(position_.y) || !context.isValid())
        return;
    const auto t = affine(transform_);
    // A matrix with zero determinant, such as a scale of 0 on one axis, has no inverse, and cairo
    // puts the context into an error state when given one.
    if (!std::isfinite(t.a) || !std::isfinite(t.b) || !std::isfinite(t.c) || !std::isfinite(t.d) ||
        t.a * t.d - t.b * t.c == 0)
        return;
    context.saveGState();
    context.translateBy(position_.x, position_.y);
    if (!transform_.isIdentity())
        context.concatCTM(t);
    // Brings the centre of the bounds onto the position: for bounds (0, 100, 20, 10) the shift is
    // (-10, -105), which takes the centre (10, 105) to the origin.
    context.translateBy(-bounds_.size.width / 2 - bounds_.origin.x,
                        -bounds_.size.height / 2 - bounds_.origin.y);
    // A layer all of whose picture lies outside the clip (its sublayers clipped to its bounds, or none)
    // is passed over.
    if ((masksToBounds_ || sublayers_.empty()) &&
        !CALayerChanges::drawnExtent(*this).intersects(context.clipBoundingBox())) {
        context.restoreGState();
        return;
    }
    // Opacity below 1 must act on the finished picture once, or overlapping sublayers would show
    // through each other. A mask needs the group too, so that it cuts only this layer and not what
    // lies beneath.
    const bool group = opacity_ < 1 || mask_;
    if (group)
        context.beginTransparencyLayer();
    if (CALayerChanges::isRasterized(*this)) {
        // The shadow and the backdrop blur around the kept picture of the rest.
        drawShadow(context);
        if (backdropBlurRadius_ > 0)
            context.blur(bounds_, backdropBlurRadius_);
        CALayerChanges::drawRasterized(*this, context, [this](CoreGraphics::CGContext& picture) {
            picture.translateBy(-bounds_.origin.x, -bounds_.origin.y);
            const CALayer* outer = bodyWithoutEffects;
            // Makes renderBody() skip the effects already drawn above, for this layer alone;
            // sublayers still draw theirs. The outer value is put back because rasterized layers
            // can be nested.
            bodyWithoutEffects = this;
            renderBody(picture);
            bodyWithoutEffects = outer;
        });
    } else {
        renderBody(context);
    }
    if (mask_) {
        // Everything drawn so far is kept where the mask layer has alpha.
        cairo_t* cr = context.native();
        // The mask layer is drawn into a group of its own, placed in this layer's bounds
        // coordinates. DEST_IN then scales what is there by the mask's alpha: 0.5 keeps half, and
        // places the mask leaves empty are erased.
        cairo_push_group(cr);
        mask_->renderInSuperlayer(context);
        cairo_pattern_t* mask = cairo_pop_group(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source(cr, mask);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        // cairo_pop_group() hands its reference to the caller; the context keeps its own for the
        // source.
        cairo_pattern_destroy(mask);
    }
    if (group)
        context.endTransparencyLayer(std::clamp<double>(opacity_, 0, 1));
    context.restoreGState();
}

void CALayer::drawShadow(CoreGraphics::CGContext& context) const {
    if (!(shadowOpacity_ > 0) || !shadowColor_ || !std::isfinite(shadowRadius_) ||
        !std::isfinite(shadowOffset_.width) || !std::isfinite(shadowOffset_.height))
        return;
    // Only what casts a shadow: the shadow path, else a filled or bordered (rounded) bounds.
    if (!shadowPath_ && !backgroundColor_ && !(borderWidth_ > 0) && !contents_)
        return;
    const CoreGraphics::CGPath shape = shadowPath_ ? *shadowPath_ : roundedBounds();
    const CGFloat radius = std::max<CGFloat>(0, shadowRadius_);
    // A separate group lets the blur work on the shadow's shape alone and not on what is already
    // drawn.
    context.beginTransparencyLayer();
    context.translateBy(shadowOffset_.width, shadowOffset_.height);
    CGColor c = *shadowColor_;
    c.alpha *= std::clamp<double>(shadowOpacity_, 0, 1);
    context.setFillColor(c);
    context.addPath(shape);
    context.fillPath();
    // The blurred area reaches two radii past the shape on each side, leaving room for the soft
    // edge: a 100 by 50 shape with radius 4 gives 116 by 66.
    if (radius > 0)
        context.blur(shape.boundingBox().insetBy(-2 * radius, -2 * radius), radius);
    context.endTransparencyLayer();
}

void CALayer::renderBody(CoreGraphics::CGContext& context) const {
    // Drawn before the clip below, which would otherwise cut off a shadow outside the bounds.
    if (bodyWithoutEffects != this) {
        drawShadow(context);
        if (backdropBlurRadius_ > 0)
            context.blur(bounds_, backdropBlurRadius_);
    }
    context.saveGState();
    if (masksToBounds_) {
        context.addPath(roundedBounds());
        context.clipToPath();
    }
    if (backgroundColor_ && backgroundColor_->alpha > 0) {
        context.setFillColor(*backgroundColor_);
        context.addPath(roundedBounds());
        context.fillPath();
    }
    drawContent(context, bounds_);
    if (auto d = delegate_.lock()) {
        // The delegate's clip and state changes end here and do not reach the sublayers.
        context.saveGState();
        context.clip(d->drawingExtent(*this));
        d->drawLayer(*this, context);
        context.restoreGState();
    }
    std::vector<const CALayer*> order;
    order.reserve(sublayers_.size());
    for (const auto& sub : sublayers_)
        order.push_back(sub.get());
    // Lower zPosition_ is drawn first, and the stable sort keeps list order among equals: A, B, C
    // at 0, 1, 0 are drawn A, C, B. Sorting a list of pointers leaves sublayers_ itself untouched.
    std::stable_sort(order.begin(), order.end(),
                     [](const CALayer* a, const CALayer* b) { return a->zPosition_ < b->zPosition_; });
    for (const CALayer* sub : order)
        sub->renderInSuperlayer(context);
    context.restoreGState();
    if (borderWidth_ > 0 && borderColor_ && std::isfinite(borderWidth_)) {
        context.saveGState();
        // A stroke is centred on its path, so insetting by half the width keeps the border inside
        // the bounds: width 4 and corner radius 10 on 100 by 50 give a 96 by 46 path with radius
        // 8. The width is capped at half the shorter side, here 25.
        const CGFloat w = std::min(borderWidth_, std::min(bounds_.width(), bounds_.height()) / 2);
        using Kind = CoreGraphics::CGPathElement::Kind;
        context.addPath({{{Kind::roundedRect,
                           {},
                           bounds_.insetBy(w / 2, w / 2),
                           std::max<CGFloat>(0, cornerRadius_ - w / 2)}}});
        context.setStrokeColor(*borderColor_);
        context.setLineWidth(w);
        context.strokePath();
        context.restoreGState();
    }
}

void CALayer::drawContent(CoreGraphics::CGContext& context, const CGRect& rect) const {
    if (contents_)
        context.draw(contents_, rect);
}

void CAShapeLayer::drawContent(CoreGraphics::CGContext& context, const CGRect& rect) const {
    CALayer::drawContent(context, rect);
    if (!path_)
        return;
    if (fillColor_) {
        context.setFillColor(*fillColor_);
        context.addPath(*path_);
        context.fillPath();
    }
    if (strokeColor_ && lineWidth_ > 0) {
        context.setStrokeColor(*strokeColor_);
        context.setLineWidth(lineWidth_);
        // Added anew for the stroke, so nothing depends on the path outlasting fillPath().
        context.addPath(*path_);
        context.strokePath();
    }
}

// Takes a point in the same unit coordinates as start_ and end_ and projects it onto the line
// between them. From (0, 0) to (0, 1), the point (0.3, 0.25) gives t = 0.25. When both ends
// coincide, t is 0.
CGColor CAGradientLayer::colorAt(CGPoint p) const {
    if (colors_.empty())
        return {0, 0, 0, 0};
    if (colors_.size() == 1)
        return colors_.front();
    CGFloat dx = end_.x - start_.x, dy = end_.y - start_.y;
    CGFloat len2 = dx * dx + dy * dy;
    CGFloat t = len2 == 0 ? 0 : ((p.x - start_.x) * dx + (p.y - start_.y) * dy) / len2;
    t = std::clamp(t, 0.0, 1.0);
    std::vector<CGFloat> locs = locations_;
    // Locations that do not match the colours in number are replaced by even spacing: three
    // colours get 0, 0.5 and 1. At least two colours remain here, so the divisor is not zero.
    if (locs.size() != colors_.size()) {
        locs.clear();
        for (std::size_t i = 0; i < colors_.size(); ++i)
            locs.push_back(static_cast<CGFloat>(i) / static_cast<CGFloat>(colors_.size() - 1));
    }
    if (t <= locs.front())
        return colors_.front();
    if (t >= locs.back())
        return colors_.back();
    for (std::size_t i = 1; i < locs.size(); ++i) {
        // The first stop at or past t ends the search. With stops 0, 0.5 and 1, t = 0.75 stops at
        // i = 2 with f = 0.5, halfway between the second and third colours.
        if (t <= locs[i]) {
            CGFloat span = locs[i] - locs[i - 1];
            CGFloat f = span <= 0 ? 1 : (t - locs[i - 1]) / span;
            const CGColor& a = colors_[i - 1];
            const CGColor& b = colors_[i];
            return {a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f,
                    a.blue + (b.blue - a.blue) * f, a.alpha + (b.alpha - a.alpha) * f};
        }
    }
    return colors_.back();
}

void CAGradientLayer::drawContent(CoreGraphics::CGContext& context, const CGRect& rect) const {
    CALayer::drawContent(context, rect);
    if (colors_.empty() || rect.isEmpty())
        return;
    context.saveGState();
    // The end colours run on past both ends of the gradient, so the clip is what confines them to
    // the rectangle.
    context.clip(rect);
    auto at = [&rect](CGPoint unit) {
        return CGPoint{rect.minX() + unit.x * rect.width(), rect.minY() + unit.y * rect.height()};
    };
    // The same rule as in colorAt(): locations count only when there is one for each colour.
    const bool spaced = locations_.size() == colors_.size();
    context.drawLinearGradient(
        {colors_, spaced ? locations_ : std::vector<CoreGraphics::CGFloat>{}}, at(start_), at(end_),
        CoreGraphics::kCGGradientDrawsBeforeStartLocation | CoreGraphics::kCGGradientDrawsAfterEndLocation);
    context.restoreGState();
}

}  // namespace QuartzCore

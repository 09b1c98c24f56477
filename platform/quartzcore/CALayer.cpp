#include "quartzcore/CALayer.h"

#include <algorithm>
#include <cmath>

namespace QuartzCore {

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
    auto keep = layer;
    keep->removeFromSuperlayer();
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
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& l) { return l.get() == this; }),
               list.end());
}

void CALayer::render(CoreGraphics::CGContext& context) const {
    renderAt(context, {-bounds_.origin.x, -bounds_.origin.y});
}

void CALayer::renderAt(CoreGraphics::CGContext& context, CGPoint origin) const {
    if (hidden_ || opacity_ <= 0)
        return;
    CGRect rect{origin.x + bounds_.origin.x, origin.y + bounds_.origin.y, bounds_.size.width,
                bounds_.size.height};
    drawContent(context, rect);
    for (const auto& sub : sublayers_) {
        CGRect f = sub->frame();
        sub->renderAt(context, {origin.x + f.origin.x - sub->bounds_.origin.x,
                                origin.y + f.origin.y - sub->bounds_.origin.y});
    }
}

void CALayer::drawContent(CoreGraphics::CGContext& context, const CGRect& rect) const {
    if (backgroundColor_) {
        context.setFillColor(*backgroundColor_);
        context.fill(rect);
    }
    if (contents_)
        context.draw(contents_, rect);
}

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
    context.shade(rect, [this](CGPoint unit) { return colorAt(unit); });
}

}  // namespace QuartzCore

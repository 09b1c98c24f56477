#include "coregraphics/CGContext.h"

#include <algorithm>
#include <cmath>

namespace CoreGraphics {

CGContext::CGContext(CGSize size, CGFloat scale)
    : size_(size),
      scale_(scale > 0 ? scale : 1),
      width_(std::max(0, static_cast<int>(std::lround(size.width * scale_)))),
      height_(std::max(0, static_cast<int>(std::lround(size.height * scale_)))),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0.0) {}

void CGContext::clip(const CGRect& rect, std::shared_ptr<CGImage> mask) {
    clipped_ = true;
    clipRect_ = rect.standardized();
    clipMask_ = std::move(mask);
    operations_.push_back("clip " + toString(rect) + (clipMask_ ? " mask" : ""));
}

void CGContext::clip(const CGRect& rect) {
    clip(rect, nullptr);
}

void CGContext::resetClip() {
    clipped_ = false;
    clipMask_.reset();
}

double CGContext::clipCoverage(int px, int py) const {
    if (!clipped_)
        return 1;
    CGPoint p{(px + 0.5) / scale_, (py + 0.5) / scale_};
    if (!clipRect_.contains(p))
        return 0;
    if (!clipMask_ || clipRect_.isEmpty())
        return 1;
    int mx = static_cast<int>((p.x - clipRect_.minX()) / clipRect_.width() * clipMask_->width());
    int my = static_cast<int>((p.y - clipRect_.minY()) / clipRect_.height() * clipMask_->height());
    return clipMask_->pixel(mx, my).alpha;
}

void CGContext::blend(int x, int y, const CGColor& c, double coverage) {
    double sa = c.alpha * coverage;
    if (sa <= 0)
        return;
    double* d = &pixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                          static_cast<std::size_t>(x)) *
                         4];
    double da = d[3];
    double oa = sa + da * (1 - sa);
    auto mix = [&](double s, double dc) { return oa > 0 ? (s * sa + dc * da * (1 - sa)) / oa : 0; };
    d[0] = mix(c.red, d[0]);
    d[1] = mix(c.green, d[1]);
    d[2] = mix(c.blue, d[2]);
    d[3] = oa;
}

void CGContext::forEachPixel(const CGRect& rect, const std::function<void(int, int, CGPoint)>& paint) {
    CGRect r = rect.standardized();
    if (r.isEmpty())
        return;
    int x0 = std::max(0, static_cast<int>(std::floor(r.minX() * scale_)));
    int x1 = std::min(width_, static_cast<int>(std::ceil(r.maxX() * scale_)));
    int y0 = std::max(0, static_cast<int>(std::floor(r.minY() * scale_)));
    int y1 = std::min(height_, static_cast<int>(std::ceil(r.maxY() * scale_)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            CGPoint p{(x + 0.5) / scale_, (y + 0.5) / scale_};
            if (r.contains(p))
                paint(x, y, {(p.x - r.minX()) / r.width(), (p.y - r.minY()) / r.height()});
        }
    }
}

void CGContext::fill(const CGRect& rect) {
    operations_.push_back("fill " + toString(rect));
    forEachPixel(rect, [this](int x, int y, CGPoint) { blend(x, y, fill_, clipCoverage(x, y)); });
}

void CGContext::shade(const CGRect& rect, const std::function<CGColor(CGPoint)>& shader) {
    operations_.push_back("shade " + toString(rect));
    forEachPixel(rect, [&](int x, int y, CGPoint unit) { blend(x, y, shader(unit), clipCoverage(x, y)); });
}

void CGContext::draw(const std::shared_ptr<CGImage>& image, const CGRect& rect) {
    operations_.push_back("draw image " + toString(rect));
    if (!image || image->width() == 0 || image->height() == 0)
        return;
    forEachPixel(rect, [&](int x, int y, CGPoint unit) {
        int sx = std::min(image->width() - 1, static_cast<int>(unit.x * image->width()));
        int sy = std::min(image->height() - 1, static_cast<int>(unit.y * image->height()));
        blend(x, y, image->pixel(sx, sy), clipCoverage(x, y));
    });
}

void CGContext::addPath(const CGPath& path) {
    path_.elements.insert(path_.elements.end(), path.elements.begin(), path.elements.end());
    operations_.push_back("add path " + toString(path.boundingBox()));
}

void CGContext::strokePath() {
    operations_.push_back("stroke path");
    path_ = {};
}

void CGContext::fillPath() {
    operations_.push_back("fill path");
    path_ = {};
}

void CGContext::strokeEllipse(const CGRect& rect) {
    operations_.push_back("stroke ellipse " + toString(rect));
}

void CGContext::drawLinearGradient(const CGGradient& gradient, CGPoint start, CGPoint end) {
    operations_.push_back("linear gradient " + std::to_string(gradient.colors.size()) + " colours " +
                          toString(start) + " " + toString(end));
}

std::shared_ptr<CGImage> CGContext::makeImage() const {
    std::vector<std::uint8_t> rgba(pixels_.size());
    for (std::size_t i = 0; i < pixels_.size(); ++i)
        rgba[i] = static_cast<std::uint8_t>(std::lround(std::clamp(pixels_[i], 0.0, 1.0) * 255));
    return std::make_shared<CGImage>(width_, height_, std::move(rgba));
}

}  // namespace CoreGraphics

#pragma once
// A bitmap drawing context: 8 bits per component, RGB with alpha. Coordinates are in points with the
// origin at the top left (as the UI layer draws); `scale` pixels per point. Fills composite source-over
// and respect the clip rectangle and clip mask. Every drawing call is also recorded as a line of text
// (operations()), which is all that strokes, paths and gradients do.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coregraphics/CGColor.h"
#include "coregraphics/CGGeometry.h"
#include "coregraphics/CGImage.h"
#include "coregraphics/CGPath.h"

namespace CoreGraphics {

struct CGGradient {
    std::vector<CGColor> colors;
    std::vector<CGFloat> locations;
};

class CGContext {
  public:
    // A transparent bitmap of `size` points.
    CGContext(CGSize size, CGFloat scale = 1);

    CGSize size() const { return size_; }
    CGFloat scale() const { return scale_; }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }

    void setFillColor(const CGColor& c) { fill_ = c; }
    void setStrokeColor(const CGColor& c) { stroke_ = c; }
    void setLineWidth(CGFloat w) { lineWidth_ = w; }
    // Limits later fills to `rect`, weighted by the alpha of `mask` stretched over `rect`.
    void clip(const CGRect& rect, std::shared_ptr<CGImage> mask);
    void clip(const CGRect& rect);
    void resetClip();

    void fill(const CGRect& rect);
    // Fills `rect` pixel by pixel with the colour `shader` gives for the pixel centre in unit
    // coordinates of `rect` (gradients).
    void shade(const CGRect& rect, const std::function<CGColor(CGPoint)>& shader);
    // Draws `image` stretched into `rect` (nearest pixel).
    void draw(const std::shared_ptr<CGImage>& image, const CGRect& rect);
    void addPath(const CGPath& path);
    void strokePath();
    void fillPath();
    void strokeEllipse(const CGRect& rect);
    void drawLinearGradient(const CGGradient& gradient, CGPoint start, CGPoint end);

    std::shared_ptr<CGImage> makeImage() const;
    const std::vector<std::string>& operations() const { return operations_; }

  private:
    void blend(int x, int y, const CGColor& c, double coverage);
    // Calls `paint` for every pixel whose centre lies in `rect`, with that centre in unit coordinates.
    void forEachPixel(const CGRect& rect, const std::function<void(int, int, CGPoint)>& paint);
    double clipCoverage(int px, int py) const;

    CGSize size_;
    CGFloat scale_;
    int width_;
    int height_;
    std::vector<double> pixels_;  // straight RGBA, 0...1
    CGColor fill_{0, 0, 0, 1};
    CGColor stroke_{0, 0, 0, 1};
    CGFloat lineWidth_ = 1;
    bool clipped_ = false;
    CGRect clipRect_;
    std::shared_ptr<CGImage> clipMask_;
    CGPath path_;
    std::vector<std::string> operations_;
};

}  // namespace CoreGraphics

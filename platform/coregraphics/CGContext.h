#pragma once
// A bitmap drawing context over a cairo image surface (premultiplied ARGB, 8 bits per component).
// Coordinates are in points with the origin at the top left (as the UI layer draws); `scale` pixels per
// point. Paths and strokes are anti-aliased, images are drawn with smooth filtering, and every drawing
// call composites source-over through the current clip, transform and alpha. The graphics state (fill
// and stroke colours, line width, alpha, clip, transform) is saved and restored as a stack.
//
// A size that is zero, negative, not finite or larger than maximumPixels gives a context without a
// bitmap: it allocates nothing and every drawing call does nothing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "coregraphics/CGColor.h"
#include "coregraphics/CGGeometry.h"
#include "coregraphics/CGImage.h"
#include "coregraphics/CGPath.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace CoreGraphics {

struct CGGradient {
    std::vector<CGColor> colors;
    // Empty, or one per colour: evenly spaced otherwise.
    std::vector<CGFloat> locations;
};

enum CGGradientDrawingOptions : unsigned {
    kCGGradientDrawsBeforeStartLocation = 1u << 0,
    kCGGradientDrawsAfterEndLocation = 1u << 1,
};

enum class CGInterpolationQuality { none, low, high };

class CGContext {
  public:
    // Bitmaps larger than this many pixels are refused (a context without a bitmap).
    static constexpr double maximumPixels = 40.0e6;

    // A transparent bitmap of `size` points.
    explicit CGContext(CGSize size, CGFloat scale = 1);
    ~CGContext();
    CGContext(const CGContext&) = delete;
    CGContext& operator=(const CGContext&) = delete;

    CGSize size() const { return size_; }
    CGFloat scale() const { return scale_; }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    // False for a context without a bitmap.
    bool isValid() const { return cairo_ != nullptr; }

    void saveGState();
    void restoreGState();
    void translateBy(CGFloat tx, CGFloat ty);
    void scaleBy(CGFloat sx, CGFloat sy);
    void concatCTM(const CGAffineTransform& t);
    // Multiplies every later drawing's alpha (within the saved state).
    void setAlpha(CGFloat alpha);
    CGFloat alpha() const;
    void setFillColor(const CGColor& c);
    void setStrokeColor(const CGColor& c);
    void setLineWidth(CGFloat w);
    void setInterpolationQuality(CGInterpolationQuality q);

    // Limits later drawing to `rect`, weighted by the alpha of `mask` stretched smoothly over `rect`.
    void clip(const CGRect& rect, std::shared_ptr<CGImage> mask);
    void clip(const CGRect& rect);
    // Limits later drawing to the current path (non-zero winding) and clears the path.
    void clipToPath();
    // Back to the whole bitmap (the clip of the saved state below, if any, is not restored).
    void resetClip();
    // The clip's bounds in user space (the whole bitmap when unclipped).
    CGRect clipBoundingBox() const;

    void fill(const CGRect& rect);
    void stroke(const CGRect& rect);
    void fillEllipse(const CGRect& rect);
    void strokeEllipse(const CGRect& rect);
    // Draws `image` stretched into `rect`. A missing or empty image draws nothing.
    void draw(const std::shared_ptr<CGImage>& image, const CGRect& rect);
    void addPath(const CGPath& path);
    void strokePath();
    void fillPath();
    // Fills the clip with the gradient along start...end (user space); the options say whether the end
    // colours extend beyond the ends.
    void drawLinearGradient(const CGGradient& gradient, CGPoint start, CGPoint end, unsigned options = 0);

    // Drawing between begin and end is composited as one picture, with `alpha`, when it ends.
    void beginTransparencyLayer();
    void endTransparencyLayer(CGFloat alpha = 1);
    // Blurs what is already drawn under `rect` (user space) by a Gaussian-like blur of `radius` points.
    void blur(const CGRect& rect, CGFloat radius);

    std::shared_ptr<CGImage> makeImage() const;
    // Back to a transparent bitmap and a fresh graphics state, keeping the bitmap: a context drawn frame
    // after frame allocates its pixels once.
    void clear();
    // The bitmap as straight RGBA into `out`, rows `stride` bytes apart (at least 4 x pixelWidth()).
    void copyRGBA(std::uint8_t* out, std::ptrdiff_t stride) const;
    // The cairo context, for the text engine and the layer renderer; null without a bitmap.
    cairo_t* native() const { return cairo_; }

  private:
    void start();
    void setSource(const CGColor& c);
    void appendPath(const CGPath& path);
    // Runs a cairo drawing call, through the alpha mask of the clip when there is one.
    template <typename Draw>
    void paint(Draw&& draw);

    CGSize size_;
    CGFloat scale_;
    int width_ = 0;
    int height_ = 0;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cairo_ = nullptr;
    struct State {
        CGColor fill{0, 0, 0, 1};
        CGColor stroke{0, 0, 0, 1};
        CGFloat alpha = 1;
        int filter = 0;
        std::shared_ptr<CGImage> mask;
        CGRect maskRect;
    };
    std::vector<State> states_{State{}};
};

// A cairo image surface holding `image` premultiplied, made once per image and kept with it.
cairo_surface_t* CGImageSurface(const CGImage& image);
// The bitmap of an image surface, un-premultiplied.
std::shared_ptr<CGImage> CGImageFromSurface(cairo_surface_t* surface);

}  // namespace CoreGraphics

/*
 * Draws into a cairo ARGB32 bitmap and moves pixels between cairo's premultiplied words and the
 * plain RGBA bytes of CGImage. A fill or stroke builds a path, sets the source colour and hands
 * the last step to paint(), which applies the current image mask. Transform, clip and line width
 * live in cairo's own state, while colours, alpha, filter and mask live in states_; saveGState()
 * and restoreGState() move both stacks together. A context of unusable size has no bitmap, and its
 * drawing calls do nothing.
 */
#include "coregraphics/CGContext.h"

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace CoreGraphics {

namespace {

// Whole words are copied out as R, G, B, A bytes below, which needs the lowest byte to come first
// in memory.
static_assert(std::endian::native == std::endian::little, "image surfaces are read as little-endian words");

int pixels(CGFloat points, CGFloat scale) {
    return static_cast<int>(std::lround(points * scale));
}

// Rounds as pixels() does, so that the size checked here is the size that is made. The product is
// taken in double, where a huge size cannot overflow before it is compared.
bool usable(CGSize size, CGFloat scale) {
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || !std::isfinite(scale))
        return false;
    const double w = std::round(size.width * scale), h = std::round(size.height * scale);
    return w >= 1 && h >= 1 && w <= 32767 && h <= 32767 && w * h <= CGContext::maximumPixels;
}

// Adding 127 rounds to the nearest value: 100 at alpha 130 is 50.98 and gives 51, where plain
// division would give 50.
std::uint8_t premultiply(std::uint8_t c, std::uint8_t a) {
    return static_cast<std::uint8_t>((c * a + 127) / 255);
}

// Three box blurs of one channel-interleaved row or column approximate a Gaussian. The four channels of a
// pixel are summed side by side through plain pointers: a layer's shadow or backdrop blur runs this over
// every pixel it covers, which must stay quick also in a build that optimises nothing.
void boxBlur(std::uint8_t* data, int count, int stride, int radius, std::vector<std::uint32_t>& scratch) {
    if (radius < 1 || count < 2)
        return;
    scratch.resize(static_cast<std::size_t>(count) * 4);
    const std::ptrdiff_t step = stride;
    // The ends stand for what lies beyond them.
    const std::uint8_t* const first = data;
    const std::uint8_t* const last = data + (count - 1) * step;
    // The window holds the pixel itself and `radius` neighbours on either side: radius 2 averages
    // 5 pixels.
    const std::uint32_t window = static_cast<std::uint32_t>(2 * radius + 1);
    for (int pass = 0; pass < 3; ++pass) {
        std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        // Sums the window around pixel 0. Near the ends the first or last pixel is counted several
        // times, so the divisor stays the same everywhere and borders do not darken.
        for (int i = -radius; i <= radius; ++i) {
            const std::uint8_t* p = i < 0 ? first : i >= count ? last : data + i * step;
            s0 += p[0];
            s1 += p[1];
            s2 += p[2];
            s3 += p[3];
        }
        // The sums of the whole row are collected before a pixel is overwritten, because the
        // sliding window still needs the old value of pixels it has already passed.
        std::uint32_t* sums = scratch.data();
        for (int i = 0; i < count; ++i, sums += 4) {
            sums[0] = s0;
            sums[1] = s1;
            sums[2] = s2;
            sums[3] = s3;
            // Moves the window one pixel on, at a cost that does not depend on the radius. With
            // radius 1 and values 10, 20, 30 the first sum is 10 + 10 + 20 = 40; then 30 enters
            // and the repeated 10 leaves, giving 60.
            const int entering = i + radius + 1, leaving = i - radius;
            const std::uint8_t* in = entering >= count ? last : data + entering * step;
            const std::uint8_t* out = leaving < 0 ? first : data + leaving * step;
            s0 += in[0];
            s0 -= out[0];
            s1 += in[1];
            s1 -= out[1];
            s2 += in[2];
            s2 -= out[2];
            s3 += in[3];
            s3 -= out[3];
        }
        sums = scratch.data();
        std::uint8_t* p = data;
        for (int i = 0; i < count; ++i, sums += 4, p += step) {
            // A mean of bytes fits a byte again. As the four channels are treated alike, a
            // premultiplied colour that was no larger than its alpha stays so.
            p[0] = static_cast<std::uint8_t>(sums[0] / window);
            p[1] = static_cast<std::uint8_t>(sums[1] / window);
            p[2] = static_cast<std::uint8_t>(sums[2] / window);
            p[3] = static_cast<std::uint8_t>(sums[3] / window);
        }
    }
}

}  // namespace

// Returns the image as a premultiplied cairo surface, converted on first use and kept in the
// image's drawingCopy(). The caller borrows the surface and must not destroy it; it lasts as long
// as that copy. An empty image or a failed creation gives null, and a failure is not remembered,
// so the next call tries again.
cairo_surface_t* CGImageSurface(const CGImage& image) {
    if (image.width() <= 0 || image.height() <= 0)
        return nullptr;
    auto& copy = image.drawingCopy();
    if (copy)
        return static_cast<cairo_surface_t*>(copy.get());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width(), image.height());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const auto& rgba = image.rgba();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        const std::uint8_t* src =
            rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width()) * 4;
        for (int x = 0; x < image.width(); ++x, src += 4) {
            const std::uint8_t a = src[3];
            // Alpha goes in the top byte, then red, green and blue: pure red at alpha 128 becomes
            // 0x80800000.
            row[x] = (std::uint32_t{a} << 24) | (std::uint32_t{premultiply(src[0], a)} << 16) |
                     (std::uint32_t{premultiply(src[1], a)} << 8) | premultiply(src[2], a);
        }
    }
    // The pixels were written behind cairo's back, so it must be told to drop what it may have
    // cached.
    cairo_surface_mark_dirty(surface);
    // Hands over the reference from creation; the deleter gives it back when the copy goes away.
    copy = std::shared_ptr<void>(surface,
                                 [](void* s) { cairo_surface_destroy(static_cast<cairo_surface_t*>(s)); });
    return surface;
}

namespace {

// The pixels of an image surface, un-premultiplied, into `rgba` rows `outStride` bytes apart.
void surfaceToRGBA(cairo_surface_t* surface, std::uint8_t* rgba, std::ptrdiff_t outStride) {
    // Finishes pending drawing so that the memory read below is current.
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* out = rgba + y * outStride;
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        // A wholly opaque row (the common case: backgrounds, photos) only changes byte order, in a loop
        // without branches.
        std::uint32_t alphas = 0xff000000u;
        for (int x = 0; x < w; ++x)
            alphas &= row[x];
        // A single alpha below 255 clears a bit for good and sends the row down the slower path.
        if (alphas == 0xff000000u) {
            for (int x = 0; x < w; ++x, out += 4) {
                const std::uint32_t p = row[x];
                // Swaps red and blue: 0xff112233 becomes 0xff332211, which lies in memory as 11 22
                // 33 ff.
                const std::uint32_t q = (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
                std::memcpy(out, &q, 4);
            }
            continue;
        }
        for (int x = 0; x < w; ++x, out += 4) {
            const std::uint32_t p = row[x];
            const std::uint32_t a = p >> 24;
            if (a == 255) {
                // Opaque pixels only change byte order.
                const std::uint32_t q = (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
                std::memcpy(out, &q, 4);
                continue;
            }
            // Full transparency has kept no colour to recover, and dividing by its alpha is
            // impossible.
            if (a == 0) {
                std::memset(out, 0, 4);
                continue;
            }
            // Undoes premultiply(), rounding to nearest by adding half the alpha: 51 at alpha 130
            // gives (13005 + 65) / 130 = 100. The cap catches a colour larger than its alpha,
            // which would not fit the byte.
            auto un = [a](std::uint32_t c) {
                return static_cast<std::uint8_t>(
                    a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
            };
            out[0] = un((p >> 16) & 0xff);
            out[1] = un((p >> 8) & 0xff);
            out[2] = un(p & 0xff);
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
}

}  // namespace

// Copies the pixels, so the image is independent of the surface, whose reference stays with the
// caller. Null or a surface that is not a bitmap gives a 0 x 0 image rather than a null pointer.
std::shared_ptr<CGImage> CGImageFromSurface(cairo_surface_t* surface) {
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return std::make_shared<CGImage>(0, 0, std::vector<std::uint8_t>{});
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    surfaceToRGBA(surface, rgba.data(), static_cast<std::ptrdiff_t>(w) * 4);
    return std::make_shared<CGImage>(w, h, std::move(rgba));
}

// A scale that is not finite and positive counts as 1. When the size is unusable or the bitmap
// cannot be made, the context is left without a surface, which the other methods test for.
CGContext::CGContext(CGSize size, CGFloat scale)
    : size_(size), scale_(std::isfinite(scale) && scale > 0 ? scale : 1) {
    if (!usable(size, scale_))
        return;
    width_ = pixels(size.width, scale_);
    height_ = pixels(size.height, scale_);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        // On failure cairo returns an error object, not null, so it has to be released and the
        // pointer cleared for the later null checks to work.
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        width_ = height_ = 0;
        return;
    }
    start();
}

// Makes a fresh cairo context on surface_ and cuts the state stack back to one default entry. The
// scale goes in first, so that callers work in points: at scale 2 a length of 10 covers 20 pixels.
void CGContext::start() {
    cairo_ = cairo_create(surface_);
    cairo_scale(cairo_, scale_, scale_);
    cairo_set_antialias(cairo_, CAIRO_ANTIALIAS_GOOD);
    states_.assign(1, State{});
    states_.back().filter = CAIRO_FILTER_GOOD;
}

// Wipes the bitmap to transparent and also forgets transform, clip, saved states and open layers,
// because the cairo context is replaced. A caller must set all of these again.
void CGContext::clear() {
    if (!surface_)
        return;
    cairo_destroy(cairo_);
    cairo_surface_flush(surface_);
    std::memset(cairo_image_surface_get_data(surface_), 0,
                static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)) *
                    static_cast<std::size_t>(height_));
    cairo_surface_mark_dirty(surface_);
    start();
}

// `out` needs room for the bitmap's height in rows of `stride` bytes, of which width times 4 are
// written. Without a bitmap it is left untouched.
void CGContext::copyRGBA(std::uint8_t* out, std::ptrdiff_t stride) const {
    if (surface_)
        surfaceToRGBA(surface_, out, stride);
}

CGContext::~CGContext() {
    if (cairo_)
        cairo_destroy(cairo_);
    if (surface_)
        cairo_surface_destroy(surface_);
}

// Both stacks grow together; pushing onto one alone would pair later restores with the wrong
// state.
void CGContext::saveGState() {
    states_.push_back(states_.back());
    if (cairo_)
        cairo_save(cairo_);
}

void CGContext::restoreGState() {
    // The bottom entry stays, so a surplus restore is ignored: states_.back() remains valid and
    // cairo is spared an unmatched restore, which would put it in a lasting error state.
    if (states_.size() <= 1)
        return;
    states_.pop_back();
    if (cairo_)
        cairo_restore(cairo_);
}

void CGContext::translateBy(CGFloat tx, CGFloat ty) {
    if (cairo_)
        cairo_translate(cairo_, tx, ty);
}

void CGContext::scaleBy(CGFloat sx, CGFloat sy) {
    // A zero factor cannot be inverted and would put the cairo context in an error state that
    // stops later drawing.
    if (cairo_ && sx != 0 && sy != 0)
        cairo_scale(cairo_, sx, sy);
}

void CGContext::concatCTM(const CGAffineTransform& t) {
    // A zero determinant flattens the plane to a line or a point and is ignored for the same
    // reason as a zero scale.
    if (!cairo_ || t.a * t.d - t.b * t.c == 0)
        return;
    cairo_matrix_t m{};
    // The new transform acts on coordinates first, then the one already in place.
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cairo_, &m);
}

void CGContext::setAlpha(CGFloat alpha) {
    // NaN and infinities count as opaque. The value is kept apart from the colours and multiplied
    // in when something is painted.
    states_.back().alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
}

CGFloat CGContext::alpha() const {
    return states_.back().alpha;
}

void CGContext::setFillColor(const CGColor& c) {
    states_.back().fill = c;
}

void CGContext::setStrokeColor(const CGColor& c) {
    states_.back().stroke = c;
}

void CGContext::setLineWidth(CGFloat w) {
    if (cairo_ && std::isfinite(w) && w >= 0)
        cairo_set_line_width(cairo_, w);
}

void CGContext::setInterpolationQuality(CGInterpolationQuality q) {
    states_.back().filter = q == CGInterpolationQuality::none  ? CAIRO_FILTER_NEAREST
                            : q == CGInterpolationQuality::low ? CAIRO_FILTER_BILINEAR
                                                               : CAIRO_FILTER_GOOD;
}

void CGContext::setSource(const CGColor& c) {
    // Colour alpha and state alpha multiply: 0.5 and 0.5 paint at 0.25. The alpha is read here, so
    // this must run after setAlpha() and just before painting.
    cairo_set_source_rgba(cairo_, c.red, c.green, c.blue, c.alpha * states_.back().alpha);
}

// Without a mask draw() runs directly. With one, it draws into a temporary group, which is then
// painted through the mask. Path and source must be set beforehand; the group takes them over.
template <typename Draw>
void CGContext::paint(Draw&& draw) {
    const State& st = states_.back();
    cairo_surface_t* mask = st.mask ? CGImageSurface(*st.mask) : nullptr;
    if (!st.mask) {
        draw();
        return;
    }
    if (!mask)
        return;  // an empty mask lets nothing through
    cairo_push_group(cairo_);
    draw();
    cairo_pop_group_to_source(cairo_);
    // The group became the source under the old transform, so the translate and scale here place
    // the mask alone. A mask 50 pixels wide over a rectangle 100 wide is scaled by 2.
    cairo_save(cairo_);
    cairo_translate(cairo_, st.maskRect.minX(), st.maskRect.minY());
    cairo_scale(cairo_, st.maskRect.width() / st.mask->width(), st.maskRect.height() / st.mask->height());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
    cairo_pattern_set_filter(pattern, static_cast<cairo_filter_t>(st.filter));
    cairo_mask(cairo_, pattern);
    cairo_pattern_destroy(pattern);
    cairo_restore(cairo_);
}

void CGContext::clip(const CGRect& rect, std::shared_ptr<CGImage> mask) {
    if (!cairo_)
        return;
    const CGRect r = rect.standardized();
    // The rectangle narrows cairo's clip at once, whereas the mask waits in the state until
    // paint() uses it.
    cairo_rectangle(cairo_, r.minX(), r.minY(), r.width(), r.height());
    cairo_clip(cairo_);
    // An empty rectangle already lets nothing through, and as a mask rectangle it would lead to a
    // zero scale in paint().
    if (mask && !r.isEmpty()) {
        states_.back().mask = std::move(mask);
        states_.back().maskRect = r;
    }
}

void CGContext::clip(const CGRect& rect) {
    clip(rect, nullptr);
}

// Uses up the current path: to fill or stroke the same shape afterwards, it has to be added again.
void CGContext::clipToPath() {
    if (cairo_)
        cairo_clip(cairo_);
}

// Lifts clips set at outer levels too, until the matching restoreGState() brings them back.
void CGContext::resetClip() {
    states_.back().mask.reset();
    if (cairo_)
        cairo_reset_clip(cairo_);
}

// The result is in the coordinates of the current transform, not in pixels; blur() relies on this
// to intersect it with its rectangle.
CGRect CGContext::clipBoundingBox() const {
    if (!cairo_)
        return {};
    double x1, y1, x2, y2;
    cairo_clip_extents(cairo_, &x1, &y1, &x2, &y2);
    return {x1, y1, x2 - x1, y2 - y1};
}

void CGContext::fill(const CGRect& rect) {
    if (!cairo_)
        return;
    // A rectangle with negative width or height is turned into the same area with positive ones.
    const CGRect r = rect.standardized();
    // Drops whatever addPath() left behind, which would otherwise be filled along with the
    // rectangle.
    cairo_new_path(cairo_);
    cairo_rectangle(cairo_, r.minX(), r.minY(), r.width(), r.height());
    setSource(states_.back().fill);
    paint([this] { cairo_fill(cairo_); });
}

void CGContext::stroke(const CGRect& rect) {
    if (!cairo_)
        return;
    const CGRect r = rect.standardized();
    cairo_new_path(cairo_);
    cairo_rectangle(cairo_, r.minX(), r.minY(), r.width(), r.height());
    setSource(states_.back().stroke);
    paint([this] { cairo_stroke(cairo_); });
}

void CGContext::fillEllipse(const CGRect& rect) {
    if (!cairo_)
        return;
    cairo_new_path(cairo_);
    // Goes through appendPath() so that an ellipse has the same outline here as inside a larger
    // path.
    appendPath(CGPath{{{CGPathElement::Kind::ellipse, {}, rect, 0}}});
    setSource(states_.back().fill);
    paint([this] { cairo_fill(cairo_); });
}

void CGContext::strokeEllipse(const CGRect& rect) {
    if (!cairo_)
        return;
    cairo_new_path(cairo_);
    appendPath(CGPath{{{CGPathElement::Kind::ellipse, {}, rect, 0}}});
    setSource(states_.back().stroke);
    paint([this] { cairo_stroke(cairo_); });
}

void CGContext::draw(const std::shared_ptr<CGImage>& image, const CGRect& rect) {
    if (!cairo_ || !image)
        return;
    const CGRect r = rect.standardized();
    cairo_surface_t* source = CGImageSurface(*image);
    // An empty or infinite rectangle would give a scale cairo cannot invert.
    if (!source || r.isEmpty() || !std::isfinite(r.width()) || !std::isfinite(r.height()))
        return;
    cairo_save(cairo_);
    // The clip to the rectangle is needed because the paint below covers the whole clip area, and
    // the pattern's repeated edge pixels would spread over it.
    cairo_new_path(cairo_);
    cairo_rectangle(cairo_, r.minX(), r.minY(), r.width(), r.height());
    cairo_clip(cairo_);
    cairo_translate(cairo_, r.minX(), r.minY());
    // From here one unit is one image pixel: an image 100 pixels wide in a rectangle 50 wide is
    // scaled by 0.5.
    cairo_scale(cairo_, r.width() / image->width(), r.height() / image->height());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
    cairo_pattern_set_filter(pattern, static_cast<cairo_filter_t>(states_.back().filter));
    // Edge pixels repeat outward so that smooth scaling does not fade the picture's border.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cairo_, pattern);
    const double a = states_.back().alpha;
    paint([this, a] { cairo_paint_with_alpha(cairo_, a); });
    cairo_pattern_destroy(pattern);
    cairo_restore(cairo_);
}

// Adds to the current path without clearing it and does not check cairo_, which callers must have
// done.
void CGContext::appendPath(const CGPath& path) {
    for (const auto& e : path.elements) {
        switch (e.kind) {
            case CGPathElement::Kind::moveTo:
                cairo_move_to(cairo_, e.point.x, e.point.y);
                break;
            case CGPathElement::Kind::lineTo:
                cairo_line_to(cairo_, e.point.x, e.point.y);
                break;
            case CGPathElement::Kind::close:
                cairo_close_path(cairo_);
                break;
            case CGPathElement::Kind::rect: {
                const CGRect r = e.rect.standardized();
                cairo_rectangle(cairo_, r.minX(), r.minY(), r.width(), r.height());
                break;
            }
            case CGPathElement::Kind::ellipse: {
                const CGRect r = e.rect.standardized();
                if (r.isEmpty())
                    break;
                // Keeps cairo_arc() from drawing a line from the previous point to the start of
                // the curve.
                cairo_new_sub_path(cairo_);
                // Builds a unit circle stretched to the two half axes. The points are fixed as
                // they are added, so restoring the transform keeps the shape and lets a later
                // stroke have even width.
                cairo_save(cairo_);
                cairo_translate(cairo_, r.midX(), r.midY());
                cairo_scale(cairo_, r.width() / 2, r.height() / 2);
                cairo_arc(cairo_, 0, 0, 1, 0, 2 * M_PI);
                cairo_restore(cairo_);
                cairo_close_path(cairo_);
                break;
            }
            case CGPathElement::Kind::roundedRect: {
                const CGRect r = e.rect.standardized();
                // The radius is held to half the shorter side: 100 x 40 with radius 30 gets 20, so
                // that opposite corners do not overlap.
                const double rad = std::clamp(std::isfinite(e.radius) ? e.radius : 0.0, 0.0,
                                              std::min(r.width(), r.height()) / 2);
                if (rad <= 0) {
                    cairo_rectangle(cairo_, r.minX(), r.minY(), r.width(), r.height());
                    break;
                }
                cairo_new_sub_path(cairo_);
                // Four quarter circles from the top right corner round to the top left;
                // cairo_arc() joins them with the straight sides.
                cairo_arc(cairo_, r.maxX() - rad, r.minY() + rad, rad, -M_PI / 2, 0);
                cairo_arc(cairo_, r.maxX() - rad, r.maxY() - rad, rad, 0, M_PI / 2);
                cairo_arc(cairo_, r.minX() + rad, r.maxY() - rad, rad, M_PI / 2, M_PI);
                cairo_arc(cairo_, r.minX() + rad, r.minY() + rad, rad, M_PI, 3 * M_PI / 2);
                cairo_close_path(cairo_);
                break;
            }
        }
    }
}

void CGContext::addPath(const CGPath& path) {
    if (cairo_)
        appendPath(path);
}

// Stroking clears the path, as does fillPath(), so doing both to one shape takes two calls of
// addPath().
void CGContext::strokePath() {
    if (!cairo_)
        return;
    setSource(states_.back().stroke);
    paint([this] { cairo_stroke(cairo_); });
}

void CGContext::fillPath() {
    if (!cairo_)
        return;
    setSource(states_.back().fill);
    paint([this] { cairo_fill(cairo_); });
}

void CGContext::drawLinearGradient(const CGGradient& gradient, CGPoint start, CGPoint end, unsigned options) {
    if (!cairo_ || gradient.colors.empty())
        return;
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    const auto n = gradient.colors.size();
    // Locations count only when there is one for each colour. Otherwise colours are spread evenly:
    // three of them sit at 0, 0.5 and 1.
    const bool spaced = gradient.locations.size() == n;
    const double a = states_.back().alpha;
    for (std::size_t i = 0; i < n; ++i) {
        const CGColor& c = gradient.colors[i];
        const double at = spaced ? std::clamp(gradient.locations[i], 0.0, 1.0)
                                 : (n == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(n - 1));
        cairo_pattern_add_color_stop_rgba(pattern, at, c.red, c.green, c.blue, c.alpha * a);
    }
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // Keeps the half-plane clips below from outliving this call.
    cairo_save(cairo_);
    cairo_new_path(cairo_);
    // Without the options, nothing is drawn beyond the lines through the ends across the axis.
    const double dx = end.x - start.x, dy = end.y - start.y;
    const double far = 1e5;
    // Clips to a very large rectangle with one side through `from`, square to the axis, reaching
    // along the axis for sign 1 and against it for -1. For a gradient from (0, 0) to (0, 10), the
    // two calls together leave the band of y from 0 to 10.
    auto halfPlane = [&](CGPoint from, double sign) {
        const double nx = -dy, ny = dx;  // along the ends' line
        cairo_move_to(cairo_, from.x + nx * far, from.y + ny * far);
        cairo_line_to(cairo_, from.x - nx * far, from.y - ny * far);
        cairo_line_to(cairo_, from.x - nx * far + sign * dx * far, from.y - ny * far + sign * dy * far);
        cairo_line_to(cairo_, from.x + nx * far + sign * dx * far, from.y + ny * far + sign * dy * far);
        cairo_close_path(cairo_);
        cairo_clip(cairo_);
    };
    // Coinciding ends give no axis and so no line to clip at.
    if ((dx != 0 || dy != 0) && !(options & kCGGradientDrawsBeforeStartLocation))
        halfPlane(start, 1);
    if ((dx != 0 || dy != 0) && !(options & kCGGradientDrawsAfterEndLocation))
        halfPlane(end, -1);
    cairo_set_source(cairo_, pattern);
    paint([this] { cairo_paint(cairo_); });
    cairo_restore(cairo_);
    cairo_pattern_destroy(pattern);
}

// Redirects drawing to a temporary group until endTransparencyLayer(). The state is saved first,
// so changes made inside the layer end with it, and the two calls must be paired.
void CGContext::beginTransparencyLayer() {
    saveGState();
    if (cairo_)
        cairo_push_group(cairo_);
}

void CGContext::endTransparencyLayer(CGFloat alpha) {
    if (states_.size() <= 1)
        return;
    if (cairo_) {
        // The finished layer is painted as one picture, so shapes that overlap inside it do not
        // show through each other when it fades.
        cairo_pop_group_to_source(cairo_);
        const double a = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
        states_.back().mask.reset();
        cairo_paint_with_alpha(cairo_, a);
    }
    // Comes last, since the paint above still needs the clip and transform of this level.
    restoreGState();
}

void CGContext::blur(const CGRect& rect, CGFloat radius) {
    if (!cairo_ || !std::isfinite(radius) || radius <= 0)
        return;
    // The device rectangle under `rect` and the clip, within the bitmap: what lies outside the clip is
    // neither read nor written.
    const CGRect within = rect.standardized().intersection(clipBoundingBox());
    double x1 = within.minX(), y1 = within.minY(), x2 = within.maxX(), y2 = within.maxY();
    cairo_user_to_device(cairo_, &x1, &y1);
    cairo_user_to_device(cairo_, &x2, &y2);
    // Inside a transparency layer this is the layer's own bitmap, so the blur works on what is
    // being drawn at the moment, not on surface_.
    cairo_surface_t* target = cairo_get_group_target(cairo_);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    double ox = 0, oy = 0;
    // A layer's bitmap may cover just part of the page; the offset turns device positions into its
    // pixels. With an offset of -100, device x 120 is column 20.
    cairo_surface_get_device_offset(target, &ox, &oy);
    const int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
    // Edges are rounded outward to take in partly covered pixels, then held within the bitmap so
    // that the loops below stay inside its memory.
    const int left = std::clamp(static_cast<int>(std::floor(std::min(x1, x2) + ox)), 0, tw);
    const int right = std::clamp(static_cast<int>(std::ceil(std::max(x1, x2) + ox)), 0, tw);
    const int top = std::clamp(static_cast<int>(std::floor(std::min(y1, y2) + oy)), 0, th);
    const int bottom = std::clamp(static_cast<int>(std::ceil(std::max(y1, y2) + oy)), 0, th);
    if (right - left < 2 || bottom - top < 2)
        return;
    // Points become pixels and are halved for the box: a radius of 10 at scale 2 gives a box
    // radius of 10. Small radii are raised to 1, as boxBlur() ignores 0.
    const int r = std::max(1, static_cast<int>(std::lround(radius * scale_ / 2)));
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    std::vector<std::uint32_t> scratch;
    // Rows first, then columns over the result, which together blur in both directions. Neighbours
    // lie 4 bytes apart in a row and `stride` bytes apart in a column; the scratch buffer is
    // shared to save allocations.
    for (int y = top; y < bottom; ++y)
        boxBlur(data + static_cast<std::ptrdiff_t>(y) * stride + left * 4, right - left, 4, r, scratch);
    for (int x = left; x < right; ++x)
        boxBlur(data + static_cast<std::ptrdiff_t>(top) * stride + x * 4, bottom - top, stride, r, scratch);
    cairo_surface_mark_dirty(target);
}

// Takes a copy, which later drawing does not change. What is drawn in a transparency layer still
// open is not in it yet.
std::shared_ptr<CGImage> CGContext::makeImage() const {
    if (!surface_)
        return std::make_shared<CGImage>(0, 0, std::vector<std::uint8_t>{});
    return CGImageFromSurface(surface_);
}

}  // namespace CoreGraphics

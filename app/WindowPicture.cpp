/*
 * Keeps a window's picture current by redrawing its changed parts, then carries the replaced
 * pixels into plain byte buffers. The pixel areas `repaint` returns are in the form the copying
 * functions take: `copyPixels` and `copyRGBA` at the picture's own size, `copyScaled` with a
 * placement from `place`, while `paintBars` fills what that placement leaves free. Nothing is
 * stored here between calls, so the caller keeps the frame and the second bitmap. Pixels are
 * reached both through cairo and as raw bytes, so surfaces are flushed before their bytes are
 * touched and marked dirty after the frame's are written.
 */
#include "WindowPicture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "uikit/UIWindow.h"

namespace lvt {

using CoreGraphics::CGFloat;
using CoreGraphics::CGRect;

namespace {

// With alpha in the top byte and the colours zero, swapping red and blue changes nothing, so the
// value is black in either colour order.
constexpr std::uint32_t black = 0xff000000u;
// The side of the window's tiles a picture shown at another size is scaled in, in pixels.
constexpr int scaledTile = 64;

// The changed rectangles, each widened by `reach`, those that then meet merged into one, and narrowed
// back: each is drawn as one piece.
std::vector<CGRect> piecesToDraw(std::vector<CGRect> changed, CGFloat reach) {
    // Standardized first, so that a negative inset widens a rectangle given with negative sizes
    // too. With a reach of 6, spans 0 to 10 and 20 to 30 become -6 to 16 and 14 to 36; they meet,
    // merge into -6 to 36 and end as 0 to 30, the gap included.
    for (auto& r : changed)
        r = r.standardized().insetBy(-reach, -reach);
    // The scan starts over after a merge, because the grown rectangle may now meet one it was
    // already compared with. It ends because each merge removes a rectangle.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < changed.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < changed.size() && !merged; ++j)
                if (changed[i].intersects(changed[j])) {
                    changed[i] = changed[i].unionWith(changed[j]);
                    changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
    }
    for (auto& r : changed)
        r = r.insetBy(reach, reach);
    return changed;
}

// The whole pixels under `rect` (points from the picture's top left), within the picture.
WindowPicture::Area pixelsUnder(const CoreGraphics::CGContext& picture, const CGRect& rect) {
    const double s = picture.scale();
    // Rounded outwards, so a pixel touched in part is included: at scale 2, 10.3 to 20.2 points
    // gives pixels 20 to 41. The far edges are clamped from the near ones up, so a rectangle
    // wholly outside gives a width or height of zero, never a negative one.
    const int x0 = std::clamp(static_cast<int>(std::floor(rect.minX() * s)), 0, picture.pixelWidth());
    const int y0 = std::clamp(static_cast<int>(std::floor(rect.minY() * s)), 0, picture.pixelHeight());
    const int x1 = std::clamp(static_cast<int>(std::ceil(rect.maxX() * s)), x0, picture.pixelWidth());
    const int y1 = std::clamp(static_cast<int>(std::ceil(rect.maxY() * s)), y0, picture.pixelHeight());
    return {x0, y0, x1 - x0, y1 - y0};
}

cairo_surface_t* surfaceOf(const CoreGraphics::CGContext& picture) {
    return picture.native() ? cairo_get_target(picture.native()) : nullptr;
}

}  // namespace

WindowPicture::Placement WindowPicture::place(int pictureWidth, int pictureHeight, int windowWidth,
                                              int windowHeight) {
    // Without a size on both sides there is no ratio to take, and a zero picture size would be
    // divided by.
    if (pictureWidth <= 0 || pictureHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return {1, 0, 0, std::max(0, pictureWidth), std::max(0, pictureHeight)};
    if (pictureWidth == windowWidth && pictureHeight == windowHeight)
        return {1, 0, 0, pictureWidth, pictureHeight};
    // The tighter direction decides: 400 by 800 in 1000 by 1000 gives min(2.5, 1.25) = 1.25, so
    // 500 by 1000 at x 250, y 0.
    const double factor = std::min(static_cast<double>(windowWidth) / pictureWidth,
                                   static_cast<double>(windowHeight) / pictureHeight);
    // The lower bound keeps a very thin picture at least one pixel wide; the upper one keeps
    // rounding from passing the window's edge.
    const int width = std::clamp(static_cast<int>(std::lround(pictureWidth * factor)), 1, windowWidth);
    const int height = std::clamp(static_cast<int>(std::lround(pictureHeight * factor)), 1, windowHeight);
    // Integer halves: of 5 spare pixels, 2 go before the picture and 3 after it.
    return {factor, (windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

std::shared_ptr<CoreGraphics::CGImage> WindowPicture::paint(const UIKit::UIWindow& window, double scale) {
    return window.snapshot(scale);
}

std::vector<WindowPicture::Area> WindowPicture::repaint(const UIKit::UIWindow& window,
                                                        std::vector<CGRect> changed, CGFloat reach,
                                                        CoreGraphics::CGContext& frame,
                                                        std::unique_ptr<CoreGraphics::CGContext>& pieces) {
    std::vector<Area> areas;
    cairo_surface_t* target = surfaceOf(frame);
    if (!target || changed.empty())
        return areas;
    // Size and scale must both match the frame's, since the copy below uses the same pixel
    // coordinates in the two bitmaps.
    if (!pieces || pieces->size() != frame.size() || pieces->scale() != frame.scale())
        pieces = std::make_unique<CoreGraphics::CGContext>(frame.size(), frame.scale());
    cairo_surface_t* source = surfaceOf(*pieces);
    if (!source)
        return areas;
    const double scale = frame.scale();
    // The changed rectangles are in the window's bounds, whose origin need not be zero; taking it
    // off gives points from the picture's top left.
    const CoreGraphics::CGPoint origin = window.bounds().origin;
    for (const auto& piece : piecesToDraw(std::move(changed), reach)) {
        const Area area = pixelsUnder(frame, piece.offsetBy(-origin.x, -origin.y));
        if (area.width <= 0 || area.height <= 0)
            continue;
        // Computed back from the whole pixels, not from the piece, so that the pixels copied are
        // fully inside the clip. Pixels 20 to 41 at scale 2 are 10 to 20.5 points, and with a
        // reach of 6 are drawn from 4 to 26.5.
        const CGRect drawn =
            CGRect{area.x / scale, area.y / scale, area.width / scale, area.height / scale}.insetBy(-reach,
                                                                                                    -reach);
        // The bitmap still holds earlier pieces, which would show through wherever the window
        // draws nothing opaque. Saving and restoring keeps the clear operator and this clip out of
        // the rendering that follows.
        cairo_t* cr = pieces->native();
        cairo_save(cr);
        cairo_rectangle(cr, drawn.minX(), drawn.minY(), drawn.width(), drawn.height());
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        pieces->saveGState();
        pieces->clip(drawn);
        window.render(*pieces);
        pieces->restoreGState();
        // Only the piece itself goes into the picture.
        cairo_surface_flush(source);
        cairo_surface_flush(target);
        // Each surface has its own stride, so rows are stepped separately even though both bitmaps
        // have the same size.
        const int from = cairo_image_surface_get_stride(source), to = cairo_image_surface_get_stride(target);
        const unsigned char* in = cairo_image_surface_get_data(source);
        unsigned char* out = cairo_image_surface_get_data(target);
        for (int y = area.y; y < area.y + area.height; ++y)
            std::memcpy(out + static_cast<std::ptrdiff_t>(y) * to + area.x * 4,
                        in + static_cast<std::ptrdiff_t>(y) * from + area.x * 4,
                        static_cast<std::size_t>(area.width) * 4);
        // Tells cairo that the bytes were changed behind its back, so that later drawing from the
        // frame does not use stale contents.
        cairo_surface_mark_dirty(target);
        areas.push_back(area);
    }
    return areas;
}

void WindowPicture::copyRGBA(const CoreGraphics::CGContext& picture, const Area& area, std::uint8_t* out,
                             std::ptrdiff_t stride) {
    cairo_surface_t* surface = surfaceOf(picture);
    if (!surface)
        return;
    // `area` is not checked against the picture: it must lie within it, as the areas from
    // `repaint` do. Its top left pixel lands at the start of `out`.
    cairo_surface_flush(surface);
    const int rowBytes = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < area.height; ++y) {
        // The row is found in bytes and only then read as 32-bit pixels, so `area.x` counts pixels
        // here.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
                              data + static_cast<std::ptrdiff_t>(area.y + y) * rowBytes) +
                          area.x;
        std::uint8_t* to = out + y * stride;
        for (int x = 0; x < area.width; ++x, to += 4) {
            // Premultiplied native ARGB to straight RGBA.
            const std::uint32_t p = row[x];
            const std::uint32_t a = p >> 24;
            const std::uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // Opaque pixels need no division, and an alpha of 0 would divide by zero.
            if (a == 255 || a == 0) {
                to[0] = static_cast<std::uint8_t>(r);
                to[1] = static_cast<std::uint8_t>(g);
                to[2] = static_cast<std::uint8_t>(b);
            } else {
                // Adding half the alpha rounds to nearest: red 64 at alpha 128 gives (16320 + 64)
                // / 128 = 128. The limit catches a colour larger than its alpha, which would
                // otherwise wrap in a byte.
                to[0] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (r * 255 + a / 2) / a));
                to[1] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (g * 255 + a / 2) / a));
                to[2] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (b * 255 + a / 2) / a));
            }
            to[3] = static_cast<std::uint8_t>(a);
        }
    }
}

void WindowPicture::copyPixels(const CoreGraphics::CGContext& picture, const Area& area, std::uint8_t* out,
                               std::ptrdiff_t stride) {
    cairo_surface_t* surface = surfaceOf(picture);
    if (!surface)
        return;
    cairo_surface_flush(surface);
    const int rowBytes = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Copied row by row because the two strides may differ; as in `copyRGBA`, `area` must lie
    // within the picture.
    for (int y = 0; y < area.height; ++y)
        std::memcpy(out + y * stride, data + static_cast<std::ptrdiff_t>(area.y + y) * rowBytes + area.x * 4,
                    static_cast<std::size_t>(area.width) * 4);
}

WindowPicture::Area WindowPicture::copyScaled(const CoreGraphics::CGContext& picture, const Area& area,
                                              const Placement& placement, std::uint8_t* out, int width,
                                              int height, std::ptrdiff_t stride) {
    cairo_surface_t* source = surfaceOf(picture);
    if (!source || picture.pixelWidth() <= 0 || picture.pixelHeight() <= 0 || placement.width <= 0 ||
        placement.height <= 0)
        return {};
    // Across and down apart, so that the picture fills its place to the pixel.
    const double sx = static_cast<double>(placement.width) / picture.pixelWidth();
    const double sy = static_cast<double>(placement.height) / picture.pixelHeight();
    // The part of the placement inside the window. Later bounds are held to it, so neither the
    // bars nor memory past the window's pixels are written.
    const int left = std::max(0, placement.x), top = std::max(0, placement.y);
    const int right = std::min(width, placement.x + placement.width);
    const int bottom = std::min(height, placement.y + placement.height);
    // A pixel of the window blends the picture's pixels around the point it shows (across a pixel when
    // larger, across as many as it covers and one more when smaller): every pixel of the window that reads
    // a pixel of the area is made again, also those just past the area's edges.
    const int reach = 2 + static_cast<int>(std::ceil(1 / std::min({sx, sy, 1.0})));
    const int x0 = std::clamp(static_cast<int>(std::floor(placement.x + (area.x - reach) * sx)), left, right);
    const int y0 = std::clamp(static_cast<int>(std::floor(placement.y + (area.y - reach) * sy)), top, bottom);
    const int x1 =
        std::clamp(static_cast<int>(std::ceil(placement.x + (area.x + area.width + reach) * sx)), x0, right);
    const int y1 = std::clamp(static_cast<int>(std::ceil(placement.y + (area.y + area.height + reach) * sy)),
                              y0, bottom);
    if (x1 <= x0 || y1 <= y0)
        return {};
    // Scaled in tiles of the window laid from the picture's top left, each drawn by itself: a scaled
    // drawing clipped to other bounds rounds its blends otherwise, and a tile drawn alone comes out as it
    // does when the whole picture is drawn, so that a part drawn again shows what the whole would.
    const auto tileStart = [](int at, int origin) {
        // With the origin at 100, pixel 118 belongs to the tile starting at 100 and pixel 170 to
        // the one starting at 164.
        return origin +
               static_cast<int>(std::floor(static_cast<double>(at - origin) / scaledTile)) * scaledTile;
    };
    const int tx0 = std::max(left, tileStart(x0, placement.x)),
              ty0 = std::max(top, tileStart(y0, placement.y));
    // The last pixel is `x1 - 1`: with the origin at 100 and `x1` at 164, asking for `x1` itself
    // would add a whole tile that is not needed. The bounds now cover whole tiles, so the area
    // returned can be larger than the one asked for.
    const int tx1 = std::min(right, tileStart(x1 - 1, placement.x) + scaledTile);
    const int ty1 = std::min(bottom, tileStart(y1 - 1, placement.y) + scaledTile);
    cairo_surface_flush(source);
    // Wraps the caller's memory without copying it, so `out` must outlive this surface and
    // `stride` must be one cairo accepts for the width.
    cairo_surface_t* target =
        cairo_image_surface_create_for_data(out, CAIRO_FORMAT_RGB24, width, height, static_cast<int>(stride));
    cairo_t* cr = cairo_create(target);
    // The source keeps the transformation in force when it is set. Going back to identity
    // afterwards leaves the picture scaled and placed, while the tile rectangles below are given
    // in window pixels.
    cairo_translate(cr, placement.x, placement.y);
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_identity_matrix(cr);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    // Smaller: each pixel of the window the mean of those it covers; larger: blended between neighbours.
    cairo_pattern_set_filter(pattern, sx < 1 || sy < 1 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);
    // Repeats the border pixels outwards; otherwise the picture's rim would blend with
    // transparency and darken.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // Replaces what the window's pixels held, where the default operator would blend a translucent
    // picture over the old frame.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Starts again on the tile grid, since `tx0` and `ty0` may have been cut at the window's edge:
    // with the picture at x -10, the first tile spans -10 to 54 and is drawn from 0 to 54.
    for (int y = tileStart(ty0, placement.y); y < ty1; y += scaledTile)
        for (int x = tileStart(tx0, placement.x); x < tx1; x += scaledTile) {
            const int cx0 = std::max(x, left), cy0 = std::max(y, top);
            const int cx1 = std::min(x + scaledTile, right), cy1 = std::min(y + scaledTile, bottom);
            // Clips only ever shrink by intersection, so without the restore the second tile would
            // have nothing left to draw in.
            cairo_save(cr);
            cairo_rectangle(cr, cx0, cy0, cx1 - cx0, cy1 - cy0);
            cairo_clip(cr);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    // The flush puts finished pixels into `out`; destroying the surface does not free that memory,
    // which stays the caller's.
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    return {tx0, ty0, tx1 - tx0, ty1 - ty0};
}

void WindowPicture::paintBars(const Placement& placement, std::uint8_t* out, int width, int height,
                              std::ptrdiff_t stride) {
    // Clamped so that both strip widths stay zero or more, even for a placement reaching past the
    // window. A picture from 250 to 750 in a window 1000 wide leaves two strips of 250 pixels in
    // each row.
    const int left = std::clamp(placement.x, 0, width),
              right = std::clamp(placement.x + placement.width, left, width);
    const int top = std::clamp(placement.y, 0, height);
    const int bottom = std::clamp(placement.y + placement.height, top, height);
    // Opaque black, whether the window's pixels keep an alpha or not.
    const auto paint = [](std::uint8_t* from, int count) {
        // Copied as bytes, so the row need not be aligned for 32-bit writes.
        for (int i = 0; i < count; ++i)
            std::memcpy(from + static_cast<std::ptrdiff_t>(i) * 4, &black, 4);
    };
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = out + static_cast<std::ptrdiff_t>(y) * stride;
        if (y < top || y >= bottom) {
            paint(row, width);
            continue;
        }
        paint(row, left);
        paint(row + static_cast<std::ptrdiff_t>(right) * 4, width - right);
    }
}

bool WindowPicture::writePng(const CoreGraphics::CGImage& image, const std::filesystem::path& file) {
    return CoreGraphics::CGImageWritePNG(image, file);
}

}  // namespace lvt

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

// The changed rectangles, each widened by `reach`, those that then meet merged into one, and narrowed
// back: each is drawn as one piece.
std::vector<CGRect> piecesToDraw(std::vector<CGRect> changed, CGFloat reach) {
    for (auto& r : changed)
        r = r.standardized().insetBy(-reach, -reach);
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
    if (!pieces || pieces->size() != frame.size() || pieces->scale() != frame.scale())
        pieces = std::make_unique<CoreGraphics::CGContext>(frame.size(), frame.scale());
    cairo_surface_t* source = surfaceOf(*pieces);
    if (!source)
        return areas;
    const double scale = frame.scale();
    const CoreGraphics::CGPoint origin = window.bounds().origin;
    for (const auto& piece : piecesToDraw(std::move(changed), reach)) {
        const Area area = pixelsUnder(frame, piece.offsetBy(-origin.x, -origin.y));
        if (area.width <= 0 || area.height <= 0)
            continue;
        const CGRect drawn =
            CGRect{area.x / scale, area.y / scale, area.width / scale, area.height / scale}.insetBy(-reach,
                                                                                                    -reach);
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
        const int from = cairo_image_surface_get_stride(source), to = cairo_image_surface_get_stride(target);
        const unsigned char* in = cairo_image_surface_get_data(source);
        unsigned char* out = cairo_image_surface_get_data(target);
        for (int y = area.y; y < area.y + area.height; ++y)
            std::memcpy(out + static_cast<std::ptrdiff_t>(y) * to + area.x * 4,
                        in + static_cast<std::ptrdiff_t>(y) * from + area.x * 4,
                        static_cast<std::size_t>(area.width) * 4);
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
    cairo_surface_flush(surface);
    const int rowBytes = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < area.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
                              data + static_cast<std::ptrdiff_t>(area.y + y) * rowBytes) +
                          area.x;
        std::uint8_t* to = out + y * stride;
        for (int x = 0; x < area.width; ++x, to += 4) {
            // Premultiplied native ARGB to straight RGBA.
            const std::uint32_t p = row[x];
            const std::uint32_t a = p >> 24;
            const std::uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            if (a == 255 || a == 0) {
                to[0] = static_cast<std::uint8_t>(r);
                to[1] = static_cast<std::uint8_t>(g);
                to[2] = static_cast<std::uint8_t>(b);
            } else {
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
    for (int y = 0; y < area.height; ++y)
        std::memcpy(out + y * stride, data + static_cast<std::ptrdiff_t>(area.y + y) * rowBytes + area.x * 4,
                    static_cast<std::size_t>(area.width) * 4);
}

bool WindowPicture::writePng(const CoreGraphics::CGImage& image, const std::filesystem::path& file) {
    return CoreGraphics::CGImageWritePNG(image, file);
}

}  // namespace lvt

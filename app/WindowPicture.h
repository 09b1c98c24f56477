#pragma once
// The picture of a window, as the desktop window shows it and `shot` saves it: RGBA pixels at `scale`
// pixels per point, the window's views drawn.
//
// A picture kept from frame to frame is drawn again only where the window's layers changed (`repaint`,
// with the rectangles a look of CALayerChanges gives): each rectangle, widened to whole pixels, is drawn
// into a second bitmap with as much around it as a blur reads (so that blurs and shadows crossing its
// edge read what truly lies beneath them), and only the rectangle itself is copied into the picture,
// which then holds what a picture drawn whole would.
//
// A window of another size than the picture shows it scaled whole into the window with its proportions
// kept (`place`), plain bars beside it; each replaced area is scaled into the window's pixels by itself
// (`copyScaled`), read from the whole picture so that its edges blend as a whole picture's would.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "coregraphics/CGContext.h"
#include "coregraphics/CGImage.h"

namespace UIKit {
class UIWindow;
}

namespace lvt {

struct WindowPicture {
    // A rectangle of whole pixels of a picture.
    struct Area {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // Where a picture shows in a window: scaled by `factor` (the same across and down, within a pixel's
    // rounding), its top left at (x, y), `width` by `height` pixels of the window.
    struct Placement {
        double factor = 1;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;

        // Whether the picture's pixels are the window's, one for one.
        bool isExact(int pictureWidth, int pictureHeight) const {
            return x == 0 && y == 0 && width == pictureWidth && height == pictureHeight;
        }
    };
    // A picture of `pictureWidth` by `pictureHeight` pixels at its largest in a window of `windowWidth`
    // by `windowHeight` with its proportions kept, in the middle of it (exact where the sizes are equal).
    static Placement place(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight);

    static std::shared_ptr<CoreGraphics::CGImage> paint(const UIKit::UIWindow& window, double scale);
    // Draws `changed` (rectangles of the window's bounds) again into `frame`, the window's picture as last
    // drawn, through `pieces` (made or made again at the frame's size when needed), with `reach` points
    // around each drawn too. The areas of pixels replaced, those that met merged into one.
    static std::vector<Area> repaint(const UIKit::UIWindow& window, std::vector<CoreGraphics::CGRect> changed,
                                     CoreGraphics::CGFloat reach, CoreGraphics::CGContext& frame,
                                     std::unique_ptr<CoreGraphics::CGContext>& pieces);
    // The pixels of `area` of `picture` as straight RGBA into `out`, rows `stride` bytes apart.
    static void copyRGBA(const CoreGraphics::CGContext& picture, const Area& area, std::uint8_t* out,
                         std::ptrdiff_t stride);
    // The pixels of `area` of `picture` as they are held (premultiplied, 32 bits a pixel, blue first in
    // memory) into `out`, its first row at `out`, rows `stride` bytes apart.
    static void copyPixels(const CoreGraphics::CGContext& picture, const Area& area, std::uint8_t* out,
                           std::ptrdiff_t stride);
    // The pixels of `area` of `picture`, scaled as `placement` shows the picture, into the window's
    // pixels at `out` (`width` by `height`, 32 bits a pixel, blue first in memory, rows `stride` bytes
    // apart): every pixel of the window that shows any of them, also those past the area's edges that
    // blend some of them in. The area of the window replaced (empty when none is).
    static Area copyScaled(const CoreGraphics::CGContext& picture, const Area& area,
                           const Placement& placement, std::uint8_t* out, int width, int height,
                           std::ptrdiff_t stride);
    // Paints the window's pixels at `out` outside the picture `placement` shows black: the bars.
    static void paintBars(const Placement& placement, std::uint8_t* out, int width, int height,
                          std::ptrdiff_t stride);
    // Writes `image` as a PNG file. False when it cannot be written.
    static bool writePng(const CoreGraphics::CGImage& image, const std::filesystem::path& file);
};

}  // namespace lvt

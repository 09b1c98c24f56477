#pragma once
// Images: a bitmap (8-bit RGBA, see CoreGraphics::CGImage) with a scale, so that the size in points is
// the pixel size divided by the scale. Decoded from PNG or JPEG bytes or files; anything else gives none.
// Named images come from a registry that tests and the app fill, then from the "images" folder of the
// bundle's resources ("<name>@2x.png", "<name>@3x.png", "<name>.png", "<name>.jpg"; a name ending in ".png"
// or ".jpg" looks for that type only).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "coregraphics/CGImage.h"
#include "uikit/UIColor.h"
#include "uikit/UIGeometry.h"

namespace UIKit {

enum class UIImageOrientation {
    up,
    down,
    left,
    right,
    upMirrored,
    downMirrored,
    leftMirrored,
    rightMirrored
};
enum class UIImageRenderingMode { automatic, alwaysOriginal, alwaysTemplate };

class UIImage {
  public:
    UIImage(std::shared_ptr<CoreGraphics::CGImage> cgImage, CGFloat scale = 1,
            UIImageOrientation orientation = UIImageOrientation::up);
    // An image without a bitmap, of the given size in points (registry entries need no pixels).
    UIImage(CGSize size, CGFloat scale);

    // Bitmaps larger than this many pixels are refused (none).
    static constexpr double maximumPixels = 50.0e6;
    // Safe on any thread (decoding touches no shared state).
    static std::shared_ptr<UIImage> fromData(std::span<const std::uint8_t> bytes, CGFloat scale = 1);
    static std::shared_ptr<UIImage> fromData(std::string_view bytes, CGFloat scale = 1);
    // A "@2x"/"@3x" file name suffix sets the scale.
    static std::shared_ptr<UIImage> fromFile(const std::filesystem::path& path);
    static std::shared_ptr<UIImage> fromCGImage(std::shared_ptr<CoreGraphics::CGImage> cgImage,
                                                CGFloat scale = 1,
                                                UIImageOrientation orientation = UIImageOrientation::up);
    // A bitmap of `size` points at `scale` filled with one colour.
    static std::shared_ptr<UIImage> filled(CGSize size, const UIColor& colour, CGFloat scale = 1);

    // The registry, then the bundle's images. None for unknown names.
    static std::shared_ptr<UIImage> named(const std::string& name);
    static void registerNamed(const std::string& name, std::shared_ptr<UIImage> image);

    // Points.
    CGSize size() const { return size_; }
    CGFloat scale() const { return scale_; }
    UIImageOrientation imageOrientation() const { return orientation_; }
    UIImageRenderingMode renderingMode() const { return renderingMode_; }
    std::shared_ptr<UIImage> withRenderingMode(UIImageRenderingMode mode) const;
    // The bitmap, or null for an image without one.
    std::shared_ptr<CoreGraphics::CGImage> cgImage() const { return cgImage_; }
    // The name it was found under (registry or resources), for dumps.
    const std::string& name() const { return name_; }

    // Draws into the current image context, if any (see UIGraphics.h).
    void draw(const CGRect& rect) const;

  private:
    std::shared_ptr<CoreGraphics::CGImage> cgImage_;
    CGSize size_;
    CGFloat scale_ = 1;
    UIImageOrientation orientation_ = UIImageOrientation::up;
    UIImageRenderingMode renderingMode_ = UIImageRenderingMode::automatic;
    std::string name_;
};

// The image's bitmap as PNG bytes; empty for an image without one.
std::string UIImagePNGRepresentation(const UIImage& image);

}  // namespace UIKit

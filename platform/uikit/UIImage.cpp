/*
 * Builds images from encoded bytes, files, bitmaps or a plain colour, and looks them up by name in
 * a process-wide cache backed by the main bundle. Loading runs from named through fromFile, which
 * reads the scale from the file name, to fromData, which checks and decodes the bytes. Failures
 * along that path come back as null. A process reset empties the cache, including images put there
 * by registerNamed.
 */
#include "uikit/UIImage.h"

#include <stb_image.h>
#include <map>
#include <vector>

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/ProcessReset.h"
#include "uikit/UIGraphics.h"

namespace UIKit {

namespace {

std::map<std::string, std::shared_ptr<UIImage>>& namedImages() {
    static auto* images = [] {
        auto* m = new std::map<std::string, std::shared_ptr<UIImage>>();
        Foundation::ProcessReset::add("UIKit.UIImage.named", [m] { m->clear(); });
        return m;
    }();
    return *images;
}

// The bundle's images live in this folder of its resources.
const std::string imagesFolder = "images/";

bool looksLikeImage(std::span<const std::uint8_t> b) {
    static const std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() >= 8 && std::equal(png, png + 8, b.begin()))
        return true;
    return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;  // JPEG
}

}  // namespace

UIImage::UIImage(std::shared_ptr<CoreGraphics::CGImage> cgImage, CGFloat scale,
                 UIImageOrientation orientation)
    : cgImage_(std::move(cgImage)), scale_(scale > 0 ? scale : 1), orientation_(orientation) {
    if (cgImage_) {
        CGFloat w = cgImage_->width() / scale_, h = cgImage_->height() / scale_;
        // Sideways orientations swap the sides: 200 by 100 pixels at scale 2 is 50 by 100 points
        // when turned left, and 100 by 50 upright.
        bool swapped = orientation_ == UIImageOrientation::left ||
                       orientation_ == UIImageOrientation::right ||
                       orientation_ == UIImageOrientation::leftMirrored ||
                       orientation_ == UIImageOrientation::rightMirrored;
        size_ = swapped ? CGSize{h, w} : CGSize{w, h};
    }
}

UIImage::UIImage(CGSize size, CGFloat scale) : size_(size), scale_(scale > 0 ? scale : 1) {}

std::shared_ptr<UIImage> UIImage::fromData(std::span<const std::uint8_t> bytes, CGFloat scale) {
    // Only PNG and JPEG are images here, whatever else the decoder might accept.
    if (!looksLikeImage(bytes) || bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return nullptr;
    int w = 0, h = 0, channels = 0;
    // Images arrive from the network: refuse sizes that would take an unreasonable amount of memory.
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels) ||
        static_cast<double>(w) * h > maximumPixels)
        return nullptr;
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels,
                                          STBI_rgb_alpha);
    if (!data)
        return nullptr;
    // The decoder was asked for four channels whatever the source has, so the buffer holds w * h *
    // 4 bytes. They are copied because the decoder's buffer has to go back through
    // stbi_image_free.
    std::vector<std::uint8_t> rgba(data,
                                   data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(data);
    return std::make_shared<UIImage>(std::make_shared<CoreGraphics::CGImage>(w, h, std::move(rgba)), scale);
}

std::shared_ptr<UIImage> UIImage::fromData(std::string_view bytes, CGFloat scale) {
    return fromData(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), scale);
}

std::shared_ptr<UIImage> UIImage::fromFile(const std::filesystem::path& path) {
    auto bytes = Foundation::FileManager::defaultManager().contentsOfFile(path);
    if (!bytes)
        return nullptr;
    std::string stem = path.stem().string();
    CGFloat scale = 1;
    if (stem.ends_with("@2x"))
        scale = 2;
    if (stem.ends_with("@3x"))
        scale = 3;
    return fromData(std::string_view(*bytes), scale);
}

std::shared_ptr<UIImage> UIImage::fromCGImage(std::shared_ptr<CoreGraphics::CGImage> cgImage, CGFloat scale,
                                              UIImageOrientation orientation) {
    if (!cgImage)
        return nullptr;
    return std::make_shared<UIImage>(std::move(cgImage), scale, orientation);
}

std::shared_ptr<UIImage> UIImage::filled(CGSize size, const UIColor& colour, CGFloat scale) {
    // Fractions of a pixel are cut off, and the image's size follows from the whole pixels: 10.5
    // points wide at scale 1 gives 10.
    int w = static_cast<int>(size.width * scale), h = static_cast<int>(size.height * scale);
    return std::make_shared<UIImage>(CoreGraphics::CGImage::filled(w, h, colour.cgColor()), scale);
}

std::shared_ptr<UIImage> UIImage::named(const std::string& name) {
    if (name.empty())
        return nullptr;
    auto& m = namedImages();
    // The cache comes before the path check, so a registered name may contain a slash; for files
    // such names are refused, which keeps the lookup inside the images folder. A cached null also
    // ends the search here.
    if (auto it = m.find(name); it != m.end())
        return it->second;
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return nullptr;
    // "ic_home.png" names the same files as "ic_home", of that type only.
    std::string stem = name;
    std::vector<std::string> types = {"png", "jpg"};
    for (const std::string type : {"png", "jpg"}) {
        if (name.size() > type.size() + 1 && name.ends_with("." + type)) {
            stem = name.substr(0, name.size() - type.size() - 1);
            types = {type};
        }
    }
    const auto& bundle = Foundation::Bundle::main();
    // Scale suffixes take precedence over file types, so an @2x jpg is preferred to a plain png. A
    // file that fails to decode is passed over, and failures are not cached, so a later call
    // searches again.
    for (const char* suffix : {"@2x", "@3x", ""}) {
        for (const std::string& type : types) {
            if (auto p = bundle.pathForResource(imagesFolder + stem + suffix, type)) {
                auto image = fromFile(*p);
                if (!image)
                    continue;
                image->name_ = name;
                m[name] = image;
                return image;
            }
        }
    }
    return nullptr;
}

// Sets the name on the caller's own image, not on a copy. Registering null makes named return null
// for that name without looking in the bundle.
void UIImage::registerNamed(const std::string& name, std::shared_ptr<UIImage> image) {
    if (image)
        image->name_ = name;
    namedImages()[name] = std::move(image);
}

std::shared_ptr<UIImage> UIImage::withRenderingMode(UIImageRenderingMode mode) const {
    // Working on a copy leaves the original unchanged, which may be the cached image that other
    // callers share.
    auto copy = std::make_shared<UIImage>(*this);
    copy->renderingMode_ = mode;
    return copy;
}

void UIImage::draw(const CGRect& rect) const {
    if (auto* ctx = UIGraphicsGetCurrentContext())
        ctx->draw(cgImage_, rect);
}

std::string UIImagePNGRepresentation(const UIImage& image) {
    return image.cgImage() ? CoreGraphics::CGImagePNGData(*image.cgImage()) : std::string{};
}

}  // namespace UIKit

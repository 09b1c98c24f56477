#pragma once
// Draws into a fresh bitmap of a size in points at a scale and returns it as an image. The drawing block
// gets the context, which is also the current graphics context while it runs.

#include <functional>
#include <memory>
#include <string>

#include "coregraphics/CGContext.h"
#include "uikit/UIGeometry.h"

namespace UIKit {

class UIImage;
class UIView;

class UIGraphicsImageRenderer {
  public:
    // `scale` 0 means the main screen's scale.
    explicit UIGraphicsImageRenderer(CGSize size, CGFloat scale = 0);
    // A renderer for the bounds of `view`.
    static UIGraphicsImageRenderer forView(const UIView& view, CGFloat scale = 0);

    CGSize size() const { return size_; }
    CGFloat scale() const { return scale_; }
    // An image without pixels when the size cannot hold a bitmap.
    std::shared_ptr<UIImage> image(const std::function<void(CoreGraphics::CGContext&)>& actions) const;
    // The same drawing as PNG bytes (empty when there are no pixels).
    std::string pngData(const std::function<void(CoreGraphics::CGContext&)>& actions) const;

  private:
    CGSize size_;
    CGFloat scale_;
};

}  // namespace UIKit

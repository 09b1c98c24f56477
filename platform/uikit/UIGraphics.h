#pragma once
// Image contexts: a stack of bitmap contexts; drawing calls of the UI layer go to the top one.

#include <memory>

#include "coregraphics/CGContext.h"
#include "uikit/UIGeometry.h"

namespace UIKit {

class UIImage;
using CoreGraphics::CGContext;

// `scale` 0 means the main screen's scale.
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale);
// Null when no image context is open.
CGContext* UIGraphicsGetCurrentContext();
// The top context's bitmap as an image at the context's scale; null when none is open.
std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext();
void UIGraphicsEndImageContext();

}  // namespace UIKit

#pragma once
// Graphics contexts of the UI layer: a stack whose top receives the drawing calls of views and images.
// Image contexts are owned by the stack; a pushed context (a layer being rendered) is only borrowed.

#include <memory>

#include "coregraphics/CGContext.h"
#include "uikit/UIGeometry.h"

namespace UIKit {

class UIImage;
using CoreGraphics::CGContext;

// `scale` 0 means the main screen's scale.
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale);
// Null when no context is current.
CGContext* UIGraphicsGetCurrentContext();
// The top context's bitmap as an image at the context's scale; null when none is open.
std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext();
// Pops the top context when it is an image context.
void UIGraphicsEndImageContext();
// Makes `context` current until the matching pop; the caller keeps it alive.
void UIGraphicsPushContext(CGContext* context);
void UIGraphicsPopContext();

}  // namespace UIKit

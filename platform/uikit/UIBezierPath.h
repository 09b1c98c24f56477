#pragma once
// Bezier paths as inspectable element lists (see CoreGraphics::CGPath). Rounded rectangles clamp their
// radius to half the shorter side.

#include <memory>

#include "coregraphics/CGPath.h"
#include "uikit/UIGeometry.h"

namespace UIKit {

class UIBezierPath {
  public:
    UIBezierPath() = default;
    static std::shared_ptr<UIBezierPath> withRect(const CGRect& rect);
    static std::shared_ptr<UIBezierPath> withOvalIn(const CGRect& rect);
    static std::shared_ptr<UIBezierPath> withRoundedRect(const CGRect& rect, CGFloat cornerRadius);

    void moveTo(CGPoint p);
    void addLineTo(CGPoint p);
    void close();
    // Strokes and fills go to the current image context, if any.
    void stroke() const;
    void fill() const;

    CGFloat lineWidth = 1;
    const CoreGraphics::CGPath& cgPath() const { return path_; }
    CGRect bounds() const { return path_.boundingBox(); }
    bool isEmpty() const { return path_.isEmpty(); }

  private:
    CoreGraphics::CGPath path_;
};

}  // namespace UIKit

#pragma once
// Gradient layers made from a frame, a list of colours and a direction code: 1 runs top to bottom
// ((0, 0) to (0, 1)), 2 left to right ((0, 0) to (1, 0)); any other code keeps the layer's default
// points.

#include <memory>
#include <vector>

#include "quartzcore/CALayer.h"
#include "uikit/UIColor.h"
#include "uikit/UIGeometry.h"

namespace lvt {

struct CAGradientLayerExtension {
    static constexpr int kTopToBottom = 1;
    static constexpr int kLeftToRight = 2;

    static std::shared_ptr<QuartzCore::CAGradientLayer> make(const UIKit::CGRect& frame,
                                                             const std::vector<UIKit::UIColor>& colors,
                                                             int direction);
};

}  // namespace lvt

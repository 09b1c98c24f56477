/*
 * Makes a gradient layer from UIKit colours, converting them in the order given, so the first
 * colour lies at the start point.
 */
#include "ui/CAGradientLayerExtension.h"

namespace lvt {

std::shared_ptr<QuartzCore::CAGradientLayer> CAGradientLayerExtension::make(
    const UIKit::CGRect& frame, const std::vector<UIKit::UIColor>& colors, int direction) {
    auto layer = QuartzCore::CAGradientLayer::layer();
    layer->setFrame(frame);
    std::vector<QuartzCore::CGColor> values;
    values.reserve(colors.size());
    for (const auto& colour : colors)
        values.push_back(colour.cgColor());
    layer->setColors(std::move(values));
    // The points are in the layer's unit space: with x at 0 in both, the colour changes only along
    // the height.
    if (direction == kTopToBottom) {
        layer->setStartPoint({0, 0});
        layer->setEndPoint({0, 1});
    } else if (direction == kLeftToRight) {
        layer->setStartPoint({0, 0});
        layer->setEndPoint({1, 0});
    }
    return layer;
}

}  // namespace lvt

#pragma once
// The shadow of a presented view: only the fields that are set are applied to its layer.

#include <optional>

#include "uikit/UIColor.h"
#include "uikit/UIGeometry.h"

namespace lvt {

struct PresenterShadow {
    std::optional<UIKit::UIColor> shadowColor;
    std::optional<float> shadowOpacity;
    std::optional<UIKit::CGSize> shadowOffset;
    std::optional<UIKit::CGFloat> shadowRadius;
};

}  // namespace lvt

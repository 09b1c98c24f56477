/*
 * Backs a view with a gradient layer and holds the two colours and the direction that
 * updateGradient copies into it.
 */
#pragma once
// A view filled with a two-colour linear gradient, left to right or top to bottom.

#include <memory>

#include "quartzcore/CALayer.h"
#include "uikit/UIView.h"

namespace lvt {

class GradientView : public UIKit::UIView {
  public:
    using UIView::UIView;
    std::shared_ptr<QuartzCore::CALayer> makeLayer() const override {
        return QuartzCore::CAGradientLayer::layer();
    }
    // The cast is unchecked and relies on makeLayer returning a CAGradientLayer; a subclass
    // overriding makeLayer must keep to that.
    std::shared_ptr<QuartzCore::CAGradientLayer> gradientLayer() const {
        return std::static_pointer_cast<QuartzCore::CAGradientLayer>(layer());
    }

    UIKit::UIColor firstColor() const { return firstColor_; }
    void setFirstColor(const UIKit::UIColor& c);
    UIKit::UIColor secondColor() const { return secondColor_; }
    void setSecondColor(const UIKit::UIColor& c);
    bool isHorizontal() const { return isHorizontal_; }
    void setHorizontal(bool h);

    void updateGradient();

  private:
    // These defaults reach the layer only through updateGradient, which each setter calls.
    UIKit::UIColor firstColor_ = UIKit::UIColor::clear();
    UIKit::UIColor secondColor_ = UIKit::UIColor::clear();
    bool isHorizontal_ = true;
};

}  // namespace lvt

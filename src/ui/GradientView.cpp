/*
 * Keeps the gradient layer in step with the view's properties: each setter stores its value and
 * then rewrites both colours and the direction.
 */
#include "ui/GradientView.h"

namespace lvt {

void GradientView::setFirstColor(const UIKit::UIColor& c) {
    firstColor_ = c;
    updateGradient();
}
void GradientView::setSecondColor(const UIKit::UIColor& c) {
    secondColor_ = c;
    updateGradient();
}
void GradientView::setHorizontal(bool h) {
    isHorizontal_ = h;
    updateGradient();
}

void GradientView::updateGradient() {
    auto gradient = gradientLayer();
    gradient->setColors({firstColor_.cgColor(), secondColor_.cgColor()});
    if (isHorizontal_) {
        // Points are in the layer's unit space, so the first colour sits at x = 0, the left edge.
        gradient->setStartPoint({0, 0.5});
        gradient->setEndPoint({1, 0.5});
    } else {
        gradient->setStartPoint({0.5, 0});
        gradient->setEndPoint({0.5, 1});
    }
}

}  // namespace lvt

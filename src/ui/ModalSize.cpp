/*
 * Resolves a size rule to a number for one axis. widthForParent and heightForParent narrow the
 * parent's extent to float and share compute, whose widthAxis flag matters only for the kinds that
 * treat the axes differently. Equality compares the kind first and then just the values that kind
 * uses.
 */
#include "ui/ModalSize.h"

#include <algorithm>
#include <cmath>

#include "ui/PresenterConstants.h"
#include "uikit/UIScreen.h"

namespace lvt {

float ModalSize::compute(float p, bool widthAxis) const {
    switch (kind_) {
        case Kind::fluid:
            // a_ is a fraction, not a number out of 100: 0.5 of 375 gives 187.
            return std::floor(p * a_);
        case Kind::sideMargin:
            return std::floor(p - 2 * a_);
        case Kind::custom:
            return a_;
        case Kind::customOrientation: {
            auto o = UIKit::UIDevice::current().orientation();
            // Any other orientation, including flat or unknown, takes the portrait size.
            bool landscape = o == UIKit::UIDeviceOrientation::landscapeLeft ||
                             o == UIKit::UIDeviceOrientation::landscapeRight;
            auto screen = UIKit::UIScreen::main().bounds().size;
            float cap = static_cast<float>(widthAxis ? screen.width : screen.height);
            // The cap is the screen, not the parent: a size of 500 on a screen 375 wide gives 375
            // for the width.
            return std::min(landscape ? b_ : a_, cap);
        }
        case Kind::defaultSize:
            // A parent of 375 x 667 gives 315 x 440.
            return widthAxis ? std::floor(p - 2 * PresenterConstants::Values::defaultSideMargin)
                             : std::floor(p * PresenterConstants::Values::defaultHeightPercentage);
        case Kind::half:
            return std::floor(p * 0.5f);
        case Kind::full:
            return p;
    }
    return p;
}

float ModalSize::widthForParent(UIKit::CGSize parent) const {
    return compute(static_cast<float>(parent.width), true);
}

float ModalSize::heightForParent(UIKit::CGSize parent) const {
    return compute(static_cast<float>(parent.height), false);
}

bool operator==(const ModalSize& x, const ModalSize& y) {
    if (x.kind_ != y.kind_)
        return false;
    switch (x.kind_) {
        case ModalSize::Kind::fluid:
        case ModalSize::Kind::sideMargin:
        case ModalSize::Kind::custom:
            // Exact float comparison, so sizes computed by different routes may differ.
            return x.a_ == y.a_;
        case ModalSize::Kind::customOrientation:
            return x.a_ == y.a_ && x.b_ == y.b_;
        default:
            return true;
    }
}

}  // namespace lvt

#pragma once
// The timing of a transition: a plain animation, or a spring one.

#include "uikit/UIGeometry.h"

namespace lvt {

struct AnimationOptions {
    enum class Kind { normal, spring };

    static AnimationOptions normal(double duration) { return {Kind::normal, duration}; }
    static AnimationOptions spring(double duration, double delay, UIKit::CGFloat damping,
                                   UIKit::CGFloat velocity) {
        return {Kind::spring, duration, delay, damping, velocity};
    }

    Kind kind = Kind::normal;
    double duration = 0.4;
    double delay = 0;
    UIKit::CGFloat damping = 0;
    UIKit::CGFloat velocity = 0;
};

}  // namespace lvt

/*
 * Maps a transition's kind to the animation object that carries it out. The built-in kinds share
 * one timing and get a fresh object per call.
 */
#include "ui/TransitionType.h"

#include "ui/CoverFromCornerAnimation.h"
#include "ui/CoverHorizontalAnimation.h"
#include "ui/CoverVerticalAnimation.h"
#include "ui/CoverVerticalFromTopAnimation.h"
#include "ui/CrossDissolveAnimation.h"
#include "ui/FlipHorizontalAnimation.h"

namespace lvt {

std::shared_ptr<PresenterAnimation> TransitionType::animation() const {
    const auto options = AnimationOptions::normal(0.4);
    switch (kind_) {
        case Kind::coverFromCorner:
            // The corner matters only to this kind; the other factories leave it at its topLeft
            // default.
            return std::make_shared<CoverFromCornerAnimation>(corner_, options);
        case Kind::custom:
            // Repeated calls return the same object, so any state it holds carries over, and it is
            // null if custom was given null.
            return animation_;
        case Kind::crossDissolve:
            return std::make_shared<CrossDissolveAnimation>(options);
        case Kind::coverVertical:
            return std::make_shared<CoverVerticalAnimation>(options);
        case Kind::coverVerticalFromTop:
            return std::make_shared<CoverVerticalFromTopAnimation>(options);
        case Kind::coverHorizontalFromRight:
            // The flag is the only difference between the two horizontal covers: true enters from
            // the right.
            return std::make_shared<CoverHorizontalAnimation>(true, options);
        case Kind::coverHorizontalFromLeft:
            return std::make_shared<CoverHorizontalAnimation>(false, options);
        case Kind::flipHorizontal:
            return std::make_shared<FlipHorizontalAnimation>(options);
    }
    return nullptr;
}

}  // namespace lvt

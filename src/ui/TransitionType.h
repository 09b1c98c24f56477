#pragma once
// How a presented view moves in and out: each case gives a new animation object with a 0.4-second plain
// timing, except custom, which gives its own object.

#include <memory>

#include "ui/Corner.h"
#include "ui/PresenterAnimation.h"

namespace lvt {

class TransitionType {
  public:
    enum class Kind {
        coverFromCorner,
        custom,
        crossDissolve,
        coverVertical,
        coverVerticalFromTop,
        coverHorizontalFromRight,
        coverHorizontalFromLeft,
        flipHorizontal
    };

    static TransitionType coverFromCorner(Corner corner) {
        return TransitionType(Kind::coverFromCorner, corner);
    }
    static TransitionType custom(std::shared_ptr<PresenterAnimation> animation) {
        TransitionType t(Kind::custom);
        t.animation_ = std::move(animation);
        return t;
    }
    static TransitionType crossDissolve() { return TransitionType(Kind::crossDissolve); }
    static TransitionType coverVertical() { return TransitionType(Kind::coverVertical); }
    static TransitionType coverVerticalFromTop() { return TransitionType(Kind::coverVerticalFromTop); }
    static TransitionType coverHorizontalFromRight() {
        return TransitionType(Kind::coverHorizontalFromRight);
    }
    static TransitionType coverHorizontalFromLeft() { return TransitionType(Kind::coverHorizontalFromLeft); }
    static TransitionType flipHorizontal() { return TransitionType(Kind::flipHorizontal); }

    Kind kind() const { return kind_; }
    Corner corner() const { return corner_; }

    // A new animation object each call, except for custom.
    std::shared_ptr<PresenterAnimation> animation() const;

  private:
    explicit TransitionType(Kind kind, Corner corner = Corner::topLeft) : kind_(kind), corner_(corner) {}
    Kind kind_;
    Corner corner_;
    std::shared_ptr<PresenterAnimation> animation_;
};

}  // namespace lvt

#pragma once
// Slides the view up from below the container, and back down: the base's own start frame.

#include "ui/PresenterAnimation.h"

namespace lvt {

class CoverVerticalAnimation : public PresenterAnimation {
  public:
    using PresenterAnimation::PresenterAnimation;
};

}  // namespace lvt

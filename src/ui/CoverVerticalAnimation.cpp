#include "ui/CoverVerticalAnimation.h"

namespace lvt {

UIKit::CGRect CoverVerticalAnimation::startFrame(const UIKit::CGRect& containerFrame,
                                                 const UIKit::CGRect& finalFrame) const {
    return PresenterAnimation::startFrame(containerFrame, finalFrame);
}

}  // namespace lvt

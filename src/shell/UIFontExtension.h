#pragma once
// The application font, "SFProDisplay-Regular", at any size.

#include "uikit/UIFont.h"

namespace lvt {

struct UIFontExtension {
    static constexpr const char* appFontName = "SFProDisplay-Regular";

    // The application font at `size` points; the system font when it is not registered.
    static UIKit::UIFont mySystemFontOfSize(UIKit::CGFloat size);
};

}  // namespace lvt

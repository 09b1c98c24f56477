#pragma once
// What the presentation kit and the dialogs take from the app shell, which fills these in when it
// starts: the bottom safe-area inset of the current screen, and the accent colour. Until then the
// inset is the key window's and the accent colour is #FF2D55.

#include <functional>

#include "uikit/UIColor.h"
#include "uikit/UIGeometry.h"

namespace lvt {

class ShellBridge {
  public:
    // The bottom safe-area inset of the screen that most recently loaded or appeared.
    static UIKit::CGFloat bottomSafeHeight();
    static void setBottomSafeHeightProvider(std::function<UIKit::CGFloat()> provider);
    static UIKit::UIColor accentColor();
    static void setAccentColorProvider(std::function<UIKit::UIColor()> provider);
};

}  // namespace lvt

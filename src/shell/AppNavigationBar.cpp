#include "shell/AppNavigationBar.h"

#include "uikit/UIScreen.h"

namespace lvt {

UIKit::CGSize AppNavigationBar::sizeThatFits(UIKit::CGSize) const {
    return {UIKit::UIScreen::main().bounds().size.width, height};
}

}  // namespace lvt

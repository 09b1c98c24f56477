/*
 * Sizes the bar from the main screen's current width and, on set-up, installs the app-wide search
 * bar styling.
 */
#include "shell/AppNavigationBar.h"

#include "shell/AppSearchBar.h"
#include "uikit/UIScreen.h"

namespace lvt {

UIKit::CGSize AppNavigationBar::sizeThatFits(UIKit::CGSize) const {
    return {UIKit::UIScreen::main().bounds().size.width, height};
}

void AppNavigationBar::didInit() {
    CustomUINavigationBar::didInit();
    AppSearchBar::styleEverySearchBar();
}

}  // namespace lvt

/*
 * Works out how far a view reaches into the keyboard's area, margin included, and applies the
 * chosen way of clearing it; a view already clear is returned unchanged.
 */
#include "ui/KeyboardTranslationType.h"

#include <algorithm>

#include "uikit/UIScreen.h"

namespace lvt {

UIKit::CGRect translatedFrame(KeyboardTranslationType type, const UIKit::CGRect& keyboard,
                              const UIKit::CGRect& presented) {
    UIKit::CGFloat screenHeight = UIKit::UIScreen::main().bounds().size.height;
    UIKit::CGFloat keyboardTop = screenHeight - keyboard.size.height;
    UIKit::CGFloat bottom = presented.origin.y + presented.size.height;
    UIKit::CGFloat margin = bottom == screenHeight ? 0 : 20;
    // On a screen 800 high with a 300-high keyboard, a view from y = 300 to 550 overlaps by 550 +
    // 20 - 500 = 70, so moveUp puts it at 230.
    UIKit::CGFloat overlap = bottom + margin - keyboardTop;
    if (overlap <= 0)
        return presented;
    UIKit::CGRect out = presented;
    switch (type) {
        case KeyboardTranslationType::none:
            break;
        case KeyboardTranslationType::moveUp:
            out.origin.y = presented.origin.y - overlap;
            break;
        case KeyboardTranslationType::stickToTop:
            out.origin.y = std::max<UIKit::CGFloat>(presented.origin.y - overlap, 20);
            break;
        case KeyboardTranslationType::compress:
            out.origin.y = std::max<UIKit::CGFloat>(presented.origin.y - overlap, 20);
            // The view has hit the top limit of 20, so its height is cut to leave 20 points above
            // the keyboard as well: 500 - 40 = 460.
            if (out.origin.y == 20)
                out.size.height = keyboardTop - 40;
            break;
    }
    return out;
}

}  // namespace lvt

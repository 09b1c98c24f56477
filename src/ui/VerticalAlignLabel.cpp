/*
 * Places a label's text inside the rectangle it is given: drawing passes that rectangle to
 * textRect, which takes the fitted size from UILabel and moves it, and the result goes back to
 * UILabel to be drawn.
 */
#include "ui/VerticalAlignLabel.h"

namespace lvt {

using namespace UIKit;

CGRect VerticalAlignLabel::textRect(const CGRect& rect, int limitedToNumberOfLines) const {
    CGRect r = UILabel::textRect(rect, limitedToNumberOfLines);
    switch (verticalAlignment) {
        case VerticalAlignment::top:
            r.origin.y = rect.origin.y;
            break;
        // Half the spare height goes above the text: 20 high in a rectangle 50 high at y 10 gives
        // 10 + 30 / 2 = 25.
        case VerticalAlignment::middle:
            r.origin.y = rect.origin.y + (rect.size.height - r.size.height) / 2;
            break;
        case VerticalAlignment::bottom:
            r.origin.y = rect.origin.y + (rect.size.height - r.size.height);
            break;
    }
    r.origin.x = UIView::userInterfaceLayoutDirection() == UIUserInterfaceLayoutDirection::rightToLeft
                     ? bounds().size.width - r.size.width
                     : rect.origin.x;
    return r;
}

void VerticalAlignLabel::drawText(const CGRect& rect) {
    UILabel::drawText(textRect(rect, numberOfLines()));
}

}  // namespace lvt

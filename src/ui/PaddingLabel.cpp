/*
 * Shrinks the drawing area by the insets and grows the intrinsic size by the same amounts, so the
 * two must change together.
 */
#include "ui/PaddingLabel.h"

namespace lvt {

void PaddingLabel::drawText(const UIKit::CGRect& rect) {
    // Insets of 8 at the sides turn a width of 100 into 84.
    UILabel::drawText({rect.origin.x + leftInset, rect.origin.y + topInset,
                       rect.size.width - leftInset - rightInset, rect.size.height - topInset - bottomInset});
}

UIKit::CGSize PaddingLabel::intrinsicContentSize() const {
    const UIKit::CGSize size = UILabel::intrinsicContentSize();
    return {size.width + leftInset + rightInset, size.height + topInset + bottomInset};
}

}  // namespace lvt

/*
 * Thickens the bar with a vertical scale transform, which leaves its bounds unchanged.
 */
#include "ui/CustomProgress.h"

namespace lvt {

void CustomProgress::didInit() {
    UIProgressView::didInit();
    if (!styled_)
        return;
    layer()->setCornerRadius(2);
    setClipsToBounds(true);
    setTransform(transform().scaledBy(1, 3));
}

}  // namespace lvt

/*
 * Shares one process-wide pair of heights among the bars: the frame constructor writes the height,
 * and the first heightOffset call freezes the difference from it. didInit and layoutSubviews both
 * use that frozen offset, so they stay in step.
 */
#include "ui/CustomUINavigationBar.h"

#include "foundation/ProcessReset.h"
#include "uikit/UIScreen.h"

namespace lvt {

using namespace UIKit;

namespace {

struct BarHeights {
    CGFloat navigationBarHeight = CustomUINavigationBar::kDefaultHeight;
    std::optional<CGFloat> heightOffset;
};

BarHeights& heights() {
    return Foundation::ProcessReset::state<BarHeights>("CustomUINavigationBar");
}

}  // namespace

CustomUINavigationBar::CustomUINavigationBar(const CGRect& frame) : UINavigationBar(frame) {
    heights().navigationBarHeight = frame.size.height;
}

CGFloat CustomUINavigationBar::navigationBarHeight() {
    return heights().navigationBarHeight;
}

CGFloat CustomUINavigationBar::heightOffset() {
    auto& h = heights();
    // Later bars created by frame still change navigationBarHeight, but not this value.
    if (!h.heightOffset)
        h.heightOffset = h.navigationBarHeight - kStandardHeight;
    return *h.heightOffset;
}

void CustomUINavigationBar::didInit() {
    UINavigationBar::didInit();
    setTransform(CGAffineTransform::makeTranslation(0, -heightOffset() / 2));
}

void CustomUINavigationBar::layoutSubviews() {
    UINavigationBar::layoutSubviews();
    // The system's background view has a different class name from iOS 10 on.
    const std::string backgroundName =
        UIDevice::current().isAtLeast(10) ? "_UIBarBackground" : "_UINavigationBarBackground";
    for (const auto& sub : subviews()) {
        if (sub->className() != backgroundName)
            continue;
        const CGRect f = sub->frame();
        // Adding half the offset cancels the upward shift from didInit. With an offset of 6 and
        // bounds 50 high at origin 0, y is -17 and the height 70.
        sub->setFrame({f.origin.x, heightOffset() / 2 + bounds().origin.y - 20, f.size.width,
                       bounds().size.height + 20});
    }
}

}  // namespace lvt

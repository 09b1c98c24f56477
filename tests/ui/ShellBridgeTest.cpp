/*
 * Checks the values the shell can supply, an accent colour and a bottom safe height, first with
 * their defaults and then with providers installed, and a bottom sheet sized from the safe height.
 */
#include <gtest/gtest.h>

#include "PresentationFixture.h"
#include "ui/ShellBridge.h"

using namespace UIKit;
using lvt::ShellBridge;

namespace {

class ShellHooks : public lvt::testing::PresentationTest {};

TEST_F(ShellHooks, DefaultsUntilTheShellProvidesItsOwn) {
    EXPECT_EQ(ShellBridge::accentColor(), UIColor(1, 45 / 255.0, 85 / 255.0));
    EXPECT_EQ(ShellBridge::bottomSafeHeight(), 0);
    window->setSafeAreaInsets(UIEdgeInsets{44, 0, 34, 0});
    // The default follows the window's bottom inset at the time of the call, so the change from 0
    // to 34 shows at once.
    EXPECT_EQ(ShellBridge::bottomSafeHeight(), 34);

    ShellBridge::setBottomSafeHeightProvider([] { return 20.0; });
    ShellBridge::setAccentColorProvider([] { return UIColor::green(); });
    // The provider wins over the window, whose inset is still 34.
    EXPECT_EQ(ShellBridge::bottomSafeHeight(), 20);
    EXPECT_EQ(ShellBridge::accentColor(), UIColor::green());
}

TEST_F(ShellHooks, APopUpSheetAboveTheInsetSitsOnTheScreensBottomEdge) {
    ShellBridge::setBottomSafeHeightProvider([] { return 34.0; });
    auto presenter = lvt::Presenter::bottomSheet(ShellBridge::bottomSafeHeight() + 250);
    EXPECT_FALSE(presenter->dismissOnSwipe);
    EXPECT_EQ(presenter->dismissOnSwipeDirection, lvt::DismissSwipeDirection::top);
    EXPECT_EQ(presenter->roundCorners, false);
    present(presenter);
    // The height is 34 + 250 = 284, so the top edge lies at 667 - 284 = 383.
    EXPECT_EQ(sheet->view()->frame(), (CGRect{0, 383, 375, 284}));
    EXPECT_EQ(sheet->view()->layer()->cornerRadius(), 0);
}

}  // namespace

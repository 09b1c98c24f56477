// The headers as a person sees them: the window's picture after the launch, and after a push, shows the
// bar's gradient with the header's white icons on it, and the screen's content below the bar.

#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "shell/MainViewController.h"
#include "shell/SwipeNavigationController.h"
#include "ui/BackHeaderView.h"
#include "ui/HomeHeaderView.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace lvt::testing {
namespace {

using namespace UIKit;
using CoreGraphics::CGImage;

// The smallest screen with a back header: its plain white root gives the picture a known colour
// below the bar.
struct BackScreen : BaseViewController {
    BackScreen() : BaseViewController(std::string("BackScreen")) {}
    std::string className() const override { return "BackScreen"; }
    void loadView() override {
        auto root = make<UIView>(UIScreen::main().bounds());
        root->setBackgroundColor(UIColor::white());
        setView(root);
    }
    void viewDidLoad() override {
        // The base class finishes its own loading before the header is set up on top of it.
        BaseViewController::viewDidLoad();
        setupBackHeader(false);
    }
};

class HeaderPictureTest : public ShellTest {
  protected:
    // Layout is forced before drawing so that the frames are final. At scale 1 a pixel has the
    // same coordinates as a point in the window, which the other helpers rely on.
    std::shared_ptr<CGImage> picture() {
        settle();
        app->window->layoutIfNeeded();
        return app->window->snapshot(1);
    }

    // The white pixels of the picture inside the view's area: the header's icons are white on the bar.
    int whitePixels(const CGImage& image, const std::shared_ptr<UIView>& view) const {
        // The view's bounds are converted to the window's coordinates, so the view has to be in
        // the window already; the tests assert that first.
        const CGRect area = view->convertRectTo(view->bounds(), app->window);
        int count = 0;
        for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y)
            for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
                const auto p = image.pixel(x, y);
                // The comparison adds 0 or 1. All three channels must be near full, so neither the
                // gradient nor the blended edge of an icon counts.
                count += p.red > 0.95 && p.green > 0.95 && p.blue > 0.95;
            }
        return count;
    }

    // The bar's gradient runs from coral to the accent red.
    static void expectBarColour(const CGImage& image, int x, int y) {
        // The low green and blue tell the bar from white content, which would pass the red check
        // alone.
        const auto p = image.pixel(x, y);
        EXPECT_GT(p.red, 0.9) << x << ", " << y;
        EXPECT_LT(p.green, 0.5) << x << ", " << y;
        EXPECT_LT(p.blue, 0.45) << x << ", " << y;
    }
};

TEST_F(HeaderPictureTest, TheFirstScreenShowsItsHeaderOnTheGradientAboveTheTabs) {
    launch();
    ASSERT_TRUE(app);
    auto image = picture();
    // Nine points, near both ends and in the middle, show that the gradient fills the whole bar
    // and not just a part.
    for (int x : {4, 187, 370})
        for (int y : {4, 30, 64})
            expectBarColour(*image, x, y);

    auto header = app->mainViewController->homeNavBar;
    ASSERT_TRUE(header->window()) << "the home header is in the bar";
    EXPECT_GT(whitePixels(*image, header->btnMenu.lock()), 40) << "the menu icon";
    EXPECT_GT(whitePixels(*image, header->btnSearch.lock()), 40) << "the search icon";
    // The logo is found by its type among the menu button's siblings; with several image views
    // there, the last would be taken.
    std::shared_ptr<UIView> emblem;
    for (const auto& v : header->btnMenu.lock()->superview()->subviews())
        if (std::dynamic_pointer_cast<UIImageView>(v))
            emblem = v;
    ASSERT_TRUE(emblem);
    EXPECT_GT(whitePixels(*image, emblem), 200) << "the logo";

    // Green is the telling channel: below 0.5 on the bar, above 0.9 here.
    const auto below = image->pixel(10, 75);
    EXPECT_GT(below.green, 0.9) << "the screen's content, not the bar, lies below the bar";
}

TEST_F(HeaderPictureTest, APushedScreenShowsTheBackHeaderOnTheGradient) {
    launch();
    ASSERT_TRUE(app);
    auto screen = make<BackScreen>();
    // Pushed without animation, so the picture shows the end state and not a transition.
    app->rootViewController->pushViewController(screen, false);
    auto image = picture();
    for (int x : {4, 187, 370})
        expectBarColour(*image, x, 30);

    auto header = screen->backNavBar;
    ASSERT_TRUE(header->window()) << "the back header is in the bar";
    EXPECT_GT(whitePixels(*image, header->btnBack.lock()), 40) << "the back icon";
    EXPECT_GT(whitePixels(*image, header->btnSearch.lock()), 40) << "the search icon";
    // An exact match is possible because `BackScreen` paints its root pure white.
    EXPECT_EQ(image->pixel(187, 100), (CoreGraphics::CGColor{1, 1, 1, 1})) << "the screen below the bar";
}

}  // namespace
}  // namespace lvt::testing

/*
 * Checks that the home and search headers pass button taps, text edits and the return key on to a
 * delegate, that the search header's back action pops its screen, and that the gradient helper
 * turns a direction number into start and end points. Small recording classes act as the delegates
 * and keep what they receive in order, so a test can compare the whole sequence.
 */
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "ui/CAGradientLayerExtension.h"
#include "ui/HomeHeaderView.h"
#include "ui/SearchHeaderView.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UITouchInjection.h"

namespace lvt {
namespace {

using namespace UIKit;

// One list for both buttons keeps the order of the taps, and a tap delivered from before the
// delegate was set would show as an extra entry.
struct MenuTaps : MenuHeaderProtocol {
    std::vector<std::string> taps;
    void menuTapped(UIButton&) override { taps.push_back("menu"); }
    void searchTapped(UIButton&) override { taps.push_back("search"); }
};

// A screen that receives the search header's texts.
struct SearchScreen : UIViewController, SeachHeaderProtocol {
    // Two lists, since an edit and a return can carry the same text and could not be told apart in
    // one.
    std::vector<std::string> changed, submitted;
    void searchTextChanged(const std::string& text) override { changed.push_back(text); }
    void searchSubmitted(const std::string& text) override { submitted.push_back(text); }
};

// The headers' own interface files, registered on first use.
class HeaderViewsTest : public testing::WindowTest {};

TEST_F(HeaderViewsTest, HomeHeaderReportsItsButtonsAndNothingWithoutADelegate) {
    auto header = make<HomeHeaderView>(CGRect{0, 100, 375, 50});
    root->view()->addSubview(header);
    EXPECT_EQ(header->intrinsicContentSize(), UILayoutFittingExpandedSize);
    ASSERT_TRUE(header->processView);
    // The button outlets are weak pointers and have to be locked for each tap.
    TouchInjector::tap(header->btnMenu.lock());  // no delegate yet
    auto taps = std::make_shared<MenuTaps>();
    header->delegate = taps;
    TouchInjector::tap(header->btnMenu.lock());
    TouchInjector::tap(header->btnSearch.lock());
    EXPECT_EQ(taps->taps, (std::vector<std::string>{"menu", "search"}));
}

TEST_F(HeaderViewsTest, SearchHeaderReportsEditsAndReturnAndPopsItsScreen) {
    auto screen = make<SearchScreen>();
    auto navigation = make<UINavigationController>(make<UIViewController>());
    window->setRootViewController(navigation);
    navigation->pushViewController(screen, false);
    settle();

    auto header = make<SearchHeaderView>(CGRect{0, 0, 375, 50});
    header->delegate = screen;
    screen->view()->addSubview(header);
    auto field = header->txtSearch.lock();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->delegate(), std::static_pointer_cast<UITextFieldDelegate>(header));
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setText("son tung");
    // UIKit sends no editing event for text set in code, so it is sent by hand in place of the
    // user's typing.
    field->sendActions(UIControlEventEditingChanged);
    EXPECT_TRUE(header->textFieldShouldReturn(*field));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(screen->changed, std::vector<std::string>{"son tung"});
    EXPECT_EQ(screen->submitted, std::vector<std::string>{"son tung"});

    UIButton back;
    // The stack holds the root and the search screen at this point, so one pop leaves a single
    // controller.
    header->btnSearchBack(back);
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(HeaderViewsTest, GradientLayersRunByDirection) {
    struct Case {
        int direction;
        CGPoint start, end;
    };
    // Direction 3 has no mapping of its own and keeps the layer's own points, so the expected
    // values are read from a fresh layer instead of being written out.
    const auto defaults = QuartzCore::CAGradientLayer::layer();
    const Case cases[] = {
        {1, {0, 0}, {0, 1}},
        {2, {0, 0}, {1, 0}},
        {3, defaults->startPoint(), defaults->endPoint()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        auto layer =
            CAGradientLayerExtension::make({0, 0, 375, 64}, {UIColor::red(), UIColor::white()}, c.direction);
        EXPECT_EQ(layer->frame(), (CGRect{0, 0, 375, 64}));
        EXPECT_EQ(layer->startPoint(), c.start);
        EXPECT_EQ(layer->endPoint(), c.end);
        ASSERT_EQ(layer->colors().size(), 2u);
        EXPECT_EQ(layer->colors()[0], UIColor::red().cgColor());
    }
    EXPECT_TRUE(CAGradientLayerExtension::make({}, {}, 2)->colors().empty());
}

}  // namespace
}  // namespace lvt

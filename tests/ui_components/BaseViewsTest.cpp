/*
 * Checks that the back header and the no-connection view take their content from UINib, wire it up
 * and pass taps on to a receiver. SetUp registers one builder per view name; making a view runs
 * its builder, which stores the new controls in the fixture so that the test can tap them. A test
 * therefore has to make its view before it uses those fields.
 */
#include <gtest/gtest.h>

#include "RecordingReceivers.h"
#include "WindowFixture.h"
#include "ui/BackHeaderView.h"
#include "ui/CheckConnectView.h"
#include "uikit/UINib.h"
#include "uikit/UITouchInjection.h"

namespace lvt {
namespace {

using namespace UIKit;

using testing::Reloads;

// Stand-ins of the views' interface files: a back area, a home control and a search button side by
// side; a reload button.
class BaseViewsTest : public testing::WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        UINib::registerBuilder("BackHeaderView", [this](const std::shared_ptr<UIResponder>& owner) {
            auto header = std::dynamic_pointer_cast<BackHeaderView>(owner);
            auto content = make<UIView>(CGRect{0, 0, 375, 50});
            backArea = make<UIView>(CGRect{0, 0, 100, 50});
            // Starts disabled, so the later check for enabled interaction can pass only if the
            // header switches it on.
            backArea->setUserInteractionEnabled(false);
            homeControl = make<UIView>(CGRect{100, 0, 100, 50});
            auto homeTap = std::make_shared<UITapGestureRecognizer>();
            // The home and search controls get their actions here, as an interface file would do,
            // while the back area is only handed over as an outlet and depends on the header for
            // its taps.
            homeTap->addTarget(header, &BackHeaderView::btnHomeTapGestureRecognizer);
            homeControl->addGestureRecognizer(homeTap);
            searchButton = make<UIButton>(CGRect{300, 0, 75, 50});
            searchButton->addTarget(header, &BackHeaderView::btnSearchTouchInside,
                                    UIControlEventTouchUpInside);
            // The button is cast to the base type because a braced list in a range for needs
            // elements of one type.
            for (const auto& v : {backArea, homeControl, std::shared_ptr<UIView>(searchButton)})
                content->addSubview(v);
            header->btnBack = backArea;
            header->btnSearch = searchButton;
            return UINib::Objects{content};
        });
        UINib::registerBuilder("CheckConnectView", [this](const std::shared_ptr<UIResponder>& owner) {
            auto view = std::dynamic_pointer_cast<CheckConnectView>(owner);
            auto content = make<UIView>();
            reloadButton = make<UIButton>(CGRect{100, 100, 100, 40});
            reloadButton->addTarget(view, &CheckConnectView::btnReloadData, UIControlEventTouchUpInside);
            content->addSubview(reloadButton);
            return UINib::Objects{content};
        });
    }

    // Filled by the builders and overwritten when another view of the same kind is made, so they
    // refer to the latest one.
    std::shared_ptr<UIView> backArea, homeControl;
    std::shared_ptr<UIButton> searchButton, reloadButton;
};

TEST_F(BaseViewsTest, HeaderIsFilledFromItsFileWithAnOverlay) {
    auto header = make<BackHeaderView>(CGRect{0, 0, 375, 50});
    ASSERT_EQ(header->subviews().size(), 1u);
    EXPECT_EQ(header->subviews()[0]->frame(), header->bounds());
    ASSERT_TRUE(header->processView);
    EXPECT_EQ(header->processView->view(), header);
    EXPECT_TRUE(backArea->isUserInteractionEnabled());
    EXPECT_EQ(header->intrinsicContentSize(), UILayoutFittingExpandedSize);
}

TEST_F(BaseViewsTest, HeaderTapsReachTheDelegateAndNothingWithoutOne) {
    auto header = make<BackHeaderView>(CGRect{0, 100, 375, 50});
    root->view()->addSubview(header);
    testing::expectHeaderTapsReachTheDelegate(*header, backArea, homeControl, searchButton);
}

TEST_F(BaseViewsTest, NoConnectionViewAsksItsReceiverToReload) {
    auto view = make<CheckConnectView>(CGRect{0, 0, 375, 667});
    root->view()->addSubview(view);
    TouchInjector::tap(reloadButton);  // no receiver: ignored
    auto receiver = std::make_shared<Reloads>();
    view->onReloadDataProtocol = receiver;
    TouchInjector::tap(reloadButton);
    // One, not two: the tap made before the receiver was set must not be kept and delivered later.
    EXPECT_EQ(receiver->count, 1);
}

}  // namespace
}  // namespace lvt

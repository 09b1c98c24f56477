// The back header, loading and no-connection views made as the app makes them: from the interface files
// the views register themselves, with no builder of the test's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>

#include "RecordingReceivers.h"
#include "WindowFixture.h"
#include "foundation/Bundle.h"
#include "gifview/GIFManager.h"
#include "support/TestSupport.h"
#include "ui/BackHeaderView.h"
#include "ui/CheckConnectView.h"
#include "ui/LoadingView.h"
#include "ui/LocalNotification.h"
#include "uikit/UINib.h"
#include "uikit/UITouchInjection.h"

namespace lvt {
namespace {

using namespace UIKit;

using testing::Reloads;

// A 1 x 1 GIF of two frames (red, then green), each shown for 0.1 s, with no repeat count of its own.
std::string twoFrameGIF() {
    // The length 18 is passed because the bytes include zeros; without it the string would end at
    // the first zero, after three bytes. It must be changed together with the literal.
    const std::string frameHeader("!\xF9\x04\x00\x0A\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00", 18);
    return std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\xFF\x00", 19) + frameHeader +
           std::string("\x02\x02\x44\x01\x00", 5) + frameHeader + std::string("\x02\x02\x4C\x01\x00", 5) +
           ";";
}

// The app's resources in a folder of the test's own.
class SystemViewsTest : public testing::WindowTest {
  protected:
    // The saved path has to be read before setResourcePath replaces it, and the folder is created
    // before the bundle points to it.
    void SetUp() override {
        WindowTest::SetUp();
        savedResources = Foundation::Bundle::main().resourcePath();
        resources = lvt::testing::testDataFolder() / "resources";
        std::filesystem::create_directories(resources);
        Foundation::Bundle::main().setResourcePath(resources);
    }
    // Bundle::main() is shared by the whole process, so a path left redirected would reach later
    // tests, such as the plain LoadingView one below.
    void TearDown() override { Foundation::Bundle::main().setResourcePath(savedResources); }

    std::filesystem::path savedResources, resources;
};

TEST_F(SystemViewsTest, TheViewsRegisterTheirOwnInterfaceFiles) {
    // This loop holds only while nothing in the process has registered these names, so the views
    // must not be made before it.
    for (const char* name : {"BackHeaderView", "LoadingView", "CheckConnectView"})
        EXPECT_FALSE(UINib::hasBuilder(name)) << name;
    // The returned pointers are dropped at once: making a view is enough to register its file, and
    // the registration outlasts the statement.
    make<BackHeaderView>(CGRect{0, 0, 375, 50});
    make<LoadingView>(CGRect{0, 0, 375, 667});
    make<CheckConnectView>(CGRect{});
    for (const char* name : {"BackHeaderView", "LoadingView", "CheckConnectView"})
        EXPECT_TRUE(UINib::hasBuilder(name)) << name;
}

TEST_F(SystemViewsTest, HeaderTapsReachTheDelegateAndTheSearchButtonSitsAtTheRightEdge) {
    auto header = make<BackHeaderView>(CGRect{0, 100, 320, 50});
    root->view()->addSubview(header);
    auto back = header->btnBack.lock();
    auto search = header->btnSearch.lock();
    ASSERT_TRUE(back && search);
    // The header starts at x = 0 and is 320 wide, less than the 375 used for the other views, so a
    // button placed for a fixed 375 would fail here.
    EXPECT_EQ(search->convertRectTo(search->bounds(), nullptr).maxX(), 320);
    EXPECT_TRUE(back->isUserInteractionEnabled());
    // The home control is found by position, as the second child of the header's content;
    // reordering the interface changes what gets tapped.
    auto home = header->subviews().at(0)->subviews().at(1);
    testing::expectHeaderTapsReachTheDelegate(*header, back, home, search);
}

TEST_F(SystemViewsTest, TheNoConnectionViewFillsWhatHoldsItAndAsksToReload) {
    // The view starts with no size, so the content can match the bounds below only if it follows
    // the later resize.
    auto view = make<CheckConnectView>(CGRect{});
    root->view()->addSubview(view);
    view->setFrame(root->view()->bounds());  // as the edge constraints place it
    auto content = view->subviews().at(0);
    EXPECT_EQ(content->frame(), view->bounds());
    auto reload = std::dynamic_pointer_cast<UIButton>(content->subviews().at(1));
    ASSERT_TRUE(reload);
    const CGRect placed = reload->convertRectTo(reload->bounds(), view);
    EXPECT_DOUBLE_EQ(placed.midX(), view->bounds().midX());
    // The screens give the view a white background: the button's title must stand out from it.
    ASSERT_TRUE(reload->currentTitleColor());
    const auto title = reload->currentTitleColor()->cgColor();
    // A weighted brightness whose factors add up to 1: white gives 1 and fails, while pure red
    // gives about 0.21 and passes.
    EXPECT_LT(0.2126 * title.red + 0.7152 * title.green + 0.0722 * title.blue, 0.6) << "white on white";

    auto receiver = std::make_shared<Reloads>();
    TouchInjector::tap(reload);  // no receiver: ignored
    view->onReloadDataProtocol = receiver;
    TouchInjector::tap(reload);
    EXPECT_EQ(receiver->count, 1);
}

TEST_F(SystemViewsTest, TheLoadingViewPlaysItsAnimationWithoutEnd) {
    std::filesystem::create_directories(resources / "images");
    {
        // The inner block closes the stream, so the whole file is on disk before the view is made;
        // binary mode keeps its bytes unchanged.
        std::ofstream gif(resources / "images" / LoadingView::kAnimationName, std::ios::binary);
        gif << twoFrameGIF();
    }
    auto view = make<LoadingView>(CGRect{0, 0, 375, 667});
    root->view()->addSubview(view);
    auto image = view->imgLoading.lock();
    ASSERT_TRUE(image);
    EXPECT_DOUBLE_EQ(image->convertRectTo(image->bounds(), view).midY(), 667.0 / 2);
    auto& manager = GIFView::GIFManager::shared();
    ASSERT_TRUE(manager.isAnimating(image));
    const auto frames = manager.gifImage(image)->frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(manager.loopCount(image), -1);
    EXPECT_EQ(image->image(), frames[0]);
    // Each step lasts one frame: 0.1 s brings the second frame, and 0.2 s wraps round to the
    // first.
    settle(0.1);
    EXPECT_EQ(image->image(), frames[1]);
    settle(0.1);
    EXPECT_EQ(image->image(), frames[0]);
    settle(600);
    EXPECT_TRUE(manager.isAnimating(image)) << "after ten minutes";
}

// Without the fixture the resource path is not redirected. The view joins no window either, so the
// animation has to start while it is being made.
TEST(LoadingView, PlaysTheAppsOwnAnimation) {
    auto view = make<LoadingView>(CGRect{0, 0, 375, 667});
    auto image = view->imgLoading.lock();
    ASSERT_TRUE(image);
    auto& manager = GIFView::GIFManager::shared();
    ASSERT_TRUE(manager.gifImage(image));
    EXPECT_GT(manager.gifImage(image)->frames().size(), 1u);
    EXPECT_TRUE(manager.isAnimating(image));
}

TEST(LocalNotification, IsANotificationCentreDelegate) {
    static_assert(std::is_base_of_v<UserNotifications::UNUserNotificationCenterDelegate, LocalNotification>);
    // This conversion also needs the base to be public, which is_base_of alone does not check, as
    // it accepts a private base too.
    std::shared_ptr<UserNotifications::UNUserNotificationCenterDelegate> delegate =
        std::make_shared<LocalNotification>();
    EXPECT_TRUE(delegate);
}

}  // namespace
}  // namespace lvt

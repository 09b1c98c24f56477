// The category screen pushed in the running app against the stub: its pages by kind of category and
// year, the request of the shown page, where each reply goes, and failures.

#include <gtest/gtest.h>

#include "BrowseFixture.h"
#include "browse/CategoryViewController.h"
#include "browse/TabAlbumViewController.h"
#include "browse/TabSongViewController.h"
#include "foundation/Date.h"
#include "hud/ToastManager.h"
#include "players/PlayerVideoViewController.h"
#include "support/FindView.h"

namespace lvt::testing {
namespace {

using namespace UIKit;

constexpr double k2031 = 1938038400;      // 2031-06-01 00:00 UTC
constexpr double kFixedDay = 1797206400;  // the virtual clock's usual day, 2026-12-14

// Screens are opened under a clock moved to 2031, so that page names and request tabs that contain
// the year can be checked exactly. Helpers read the screen's pages and the stub's log; asked()
// lets outstanding replies arrive first, so a test that needs a reply to be still on its way must
// check that before calling it.
class CategoryTest : public BrowseTest {
  protected:
    // The virtual epoch is the date at run loop time zero, so the time already spent is taken off.
    // If launching took the loop to 12 s, the epoch is k2031 - 12 and the date now reads
    // 2031-06-01. It has to come after the base SetUp, which runs the loop while launching.
    void SetUp() override {
        BrowseTest::SetUp();
        Foundation::Date::setVirtualEpoch(k2031 - Foundation::RunLoop::main().now());
    }
    // The epoch is global to the process, so it is put back for the tests that run afterwards.
    void TearDown() override {
        Foundation::Date::setVirtualEpoch(kFixedDay);
        BrowseTest::TearDown();
    }

    // The log is cleared before the push, so asked() reports what this screen sent. Pass
    // awaitReply as false when no request is expected or when the test must look at the screen
    // before its reply is in.
    std::shared_ptr<CategoryViewController> openCategory(CategoryId id, const std::string& key,
                                                         bool awaitReply = true) {
        stub->clearRequests();
        auto screen = make<CategoryViewController>(id, key, key, "Thể loại " + key);
        app->rootViewController->pushViewController(screen, false);
        settle(0.1);
        if (awaitReply) {
            awaitTransfers();
            // Ends on a reply that was read, on the failure view, or when the loading indicator is
            // gone, so failing loads return to the test as well.
            waitFor([&] { return screen->lastReply() || screen->checkConnectView || !loading(); },
                    "the page");
            settle(0.1);
        }
        return screen;
    }

    // The indicator is looked up on the navigation's view, not on the category screen's own, so it
    // speaks for whichever screen is on top.
    bool loading() const {
        return HUD::ToastManager::shared().toastActivity(app->rootViewController->view()) != nullptr;
    }

    static std::vector<std::string> pageNames(const CategoryViewController& screen) {
        std::vector<std::string> names;
        for (const auto& tab : screen.tabList) {
            names.push_back(tab->tabName);
        }
        return names;
    }

    // "album" or "list" per page.
    static std::vector<std::string> pageKinds(const CategoryViewController& screen) {
        std::vector<std::string> kinds;
        for (const auto& page : screen.tabViewController) {
            kinds.push_back(std::dynamic_pointer_cast<TabAlbumViewController>(page) ? "album" : "list");
        }
        return kinds;
    }

    // The targets of the category requests, once all sent have arrived.
    std::vector<std::string> asked() {
        std::vector<std::string> targets;
        for (const auto& r : sentTo("/api/tab_category")) {
            EXPECT_EQ(r.method, "POST");
            targets.push_back(r.target);
        }
        return targets;
    }

    // at() throws for a page that does not exist, which fails the test. The last line relies on a
    // page being either a song list or an album grid.
    static std::size_t count(const CategoryViewController& screen, std::size_t page) {
        auto p = screen.tabViewController.at(page);
        if (auto list = std::dynamic_pointer_cast<TabSongViewController>(p)) {
            return list->songEntityArray.size();
        }
        return std::dynamic_pointer_cast<TabAlbumViewController>(p)->albumEntityArray.size();
    }
};

// Video clips and K-pop get a first page named after the clock's year, while playback has none and
// starts with its new albums. The key "6" must come back as cat_id, and the shown page's tab as
// the request's tab.
TEST_F(CategoryTest, PagesFollowTheKindOfCategoryAndTheYear) {
    struct Case {
        CategoryId id;
        std::vector<std::string> names;
        std::vector<std::string> kinds;
        std::string firstTab;
    };
    const Case cases[] = {
        {CategoryId::CATETGORY_VIDEO_CLIP,
         {"Video 2031", "Video mới", "Vừa download"},
         {"list", "list", "list"},
         "video-2031"},
        {CategoryId::CATETGORY_PLAYBACK,
         {"Album mới", "Bài hát mới", "Vừa download"},
         {"album", "list", "album"},
         "album-moi"},
        {CategoryId::CATETGORY_K_POP,
         {"Album 2031", "Album mới", "Bài hát mới", "Vừa download"},
         {"album", "album", "list", "album"},
         "album-2031"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.id));
        auto screen = openCategory(c.id, "6");
        EXPECT_EQ(pageNames(*screen), c.names);
        EXPECT_EQ(pageKinds(*screen), c.kinds);
        // Comparing the whole list also proves that the pages not shown have asked for nothing
        // yet.
        EXPECT_EQ(asked(), (std::vector<std::string>{"/api/tab_category?page=1&cat_id=6&cat_level=1&tab=" +
                                                     c.firstTab}));
        EXPECT_FALSE(screen->parentTabViewController->view()->isHidden());
        EXPECT_GT(count(*screen, 0), 0u);
        app->rootViewController->popViewController(false);
        settle();
    }

    // This kind of category has no pages here, so there is no reply to await. It must make no
    // pager, send no request and leave no loading indicator running.
    auto charts = openCategory(CategoryId::CATETGORY_BXH, "0", false);
    settle();
    EXPECT_TRUE(charts->tabViewController.empty());
    EXPECT_FALSE(charts->parentTabViewController);
    EXPECT_TRUE(asked().empty());
    EXPECT_FALSE(loading()) << "nothing to wait for";
}

// The video clips' pages list the service's videos; a tapped one opens the video player, with the
// page's list on the first page and alone on the other two.
TEST_F(CategoryTest, AVideoPageOpensATappedVideo) {
    struct Case {
        std::size_t page;
        std::size_t rows;
        ListentType type;
        std::size_t trackList;
    };
    // The first page queues its full list, so trackList equals its 4 rows. The other two queue
    // just the tapped video, whatever their row count.
    const Case cases[] = {
        {0, 4, ListentType::clickItemVideoHavePlaylist, 4},
        {1, 3, ListentType::clickItemVideoSingle, 1},
        {2, 2, ListentType::clickItemVideoSingle, 1},
    };
    auto screen = openCategory(CategoryId::CATETGORY_VIDEO_CLIP, "1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // For page 0 this is no change, as it is already shown and loaded. The other pages are
        // asked for on arrival, hence the wait for their rows.
        screen->parentTabViewController->moveToViewController(static_cast<int>(c.page), false);
        ASSERT_TRUE(waitFor([&] { return count(*screen, c.page) == c.rows; }, "the page's videos"));
        auto list = std::dynamic_pointer_cast<TabSongViewController>(screen->tabViewController[c.page]);
        for (const auto& video : list->songEntityArray)
            EXPECT_EQ(video->catId, "1") << video->musicTitle;
        // Taps the second row, so a player that simply took the first video of the list would be
        // caught.
        list->didSelectRowAt(*list->tableView.lock(), IndexPath{0, 1});
        settle();
        auto video = std::dynamic_pointer_cast<PlayerVideoViewController>(
            app->rootViewController->topViewController());
        ASSERT_TRUE(video);
        // Compares pointers: the player must hold the very entity of the row, not an equal copy.
        EXPECT_EQ(video->songEntity, list->songEntityArray[1]);
        EXPECT_EQ(video->listentType, c.type);
        EXPECT_EQ(video->trackList.size(), c.trackList);
        // Takes the player off again, so the next case starts from the category screen.
        app->rootViewController->popViewController(false);
        settle();
    }
}

TEST_F(CategoryTest, EachChangeOfTheShownPageAsksForItOnce) {
    auto screen = openCategory(CategoryId::CATETGORY_VIET_NAM, "3");
    auto pager = screen->parentTabViewController;
    stub->clearRequests();

    // A swipe to the next page, step by step as a finger drags it (the pages' own lists take the touches
    // of a finger there).
    auto container = pager->containerView();
    container->simulateBeginDragging();
    // Several moves before the release, so a request sent per scroll step would show up as extra
    // entries in asked().
    for (CGFloat x : {-40.0, -90.0, -140.0, -200.0, -260.0}) {
        container->simulateDragMove({x, 0});
    }
    container->simulateEndDragging({2, 0});
    settle();
    ASSERT_EQ(pager->currentIndex(), 1);
    EXPECT_EQ(asked(),
              (std::vector<std::string>{"/api/tab_category?page=1&cat_id=3&cat_level=1&tab=album-moi"}));

    stub->clearRequests();
    // The animated move passes through scrolling states too, and must still end in one request,
    // for the page it lands on.
    pager->moveToViewController(2, true);
    settle();
    EXPECT_EQ(asked(),
              (std::vector<std::string>{"/api/tab_category?page=1&cat_id=3&cat_level=1&tab=bai-hat-moi"}));
    EXPECT_TRUE(waitFor([&] { return count(*screen, 2) == 4; }, "the new songs"));

    stub->clearRequests();
    screen->onRefeshData();
    EXPECT_TRUE(pollFor([&] { return !asked().empty(); }, "the page asked again"));
    // Counted again after the wait, so a second request that was sent meanwhile is noticed.
    EXPECT_EQ(asked().size(), 1u) << "a pull asks for the shown page again";
}

// Two replies arrive in the opposite order of their requests. The first page's reply is held back
// for a second while the user moves on to the second page, and must still fill the first one.
TEST_F(CategoryTest, AReplyGoesToThePageItWasAskedForAndTheCoverComesFirst) {
    // The album pages' replies carry a cover part besides the songs.
    stub->setFault("POST", "/api/tab_category?*tab=album-moi", stub::Fault::delay(1.0).only(1));

    // Not awaited, because waiting would let the delayed reply in before the page is changed.
    auto screen = openCategory(CategoryId::CATETGORY_PLAYBACK, "2", false);
    screen->parentTabViewController->moveToViewController(1, false);
    ASSERT_TRUE(waitFor([&] { return count(*screen, 1) == 4; }, "the new songs"));
    // Confirms that the replies really cross; without it the test could pass with replies in
    // order.
    EXPECT_EQ(count(*screen, 0), 0u) << "the first page's reply is still on its way";
    ASSERT_TRUE(waitFor([&] { return count(*screen, 0) == 4; }, "the album page"));
    auto albums = std::dynamic_pointer_cast<TabAlbumViewController>(screen->tabViewController[0]);
    EXPECT_EQ(albums->albumEntityArray[0]->musicAlbum, "Sky Tour") << "the cover part, not the songs";
    // The late reply must not touch the page that is shown when it arrives.
    EXPECT_EQ(count(*screen, 1), 4u);
    EXPECT_EQ(asked().size(), 2u);
}

// A "Thử lại" that fails again brings the check view back with a short toast saying so.
TEST_F(CategoryTest, ARetryThatFailsAgainIsTold) {
    // Two dropped requests: the first load and the first retry fail, and the second retry gets
    // through.
    stub->setFault("POST", "/api/tab_category*", stub::Fault::drop().only(2));
    auto screen = openCategory(CategoryId::CATETGORY_US_UK, "4");
    ASSERT_TRUE(screen->checkConnectView);
    // The first failure shows the check view without a toast; only the failed retry adds one.
    EXPECT_EQ(message(), "");
    TouchInjector::tap(findView<UIButton>(screen->checkConnectView));
    ASSERT_TRUE(waitFor([&] { return screen->checkConnectView != nullptr; }, "the check view back"));
    EXPECT_EQ(message(), "Vẫn chưa có kết nối internet, vui lòng thử lại sau");
    TouchInjector::tap(findView<UIButton>(screen->checkConnectView));
    ASSERT_TRUE(waitFor([&] { return screen->lastReply() != nullptr; }, "the reload"));
    // Gives the earlier toast time to fade, so an empty message below means that the successful
    // reload brought none.
    settle(3);
    EXPECT_FALSE(screen->checkConnectView);
    EXPECT_EQ(message(), "");
}

TEST_F(CategoryTest, AFirstFailureOrUnreadableReplyShowsTheCheckViewAndLaterOnesNothing) {
    stub->setFault("POST", "/api/tab_category*", stub::Fault::drop().only(1));
    auto screen = openCategory(CategoryId::CATETGORY_US_UK, "4");
    ASSERT_TRUE(screen->checkConnectView);
    EXPECT_FALSE(loading());
    TouchInjector::tap(findView<UIButton>(screen->checkConnectView));
    ASSERT_TRUE(waitFor([&] { return screen->lastReply() != nullptr; }, "the reload"));
    EXPECT_FALSE(screen->checkConnectView);
    // Kept as the reference for the failing reloads below, which must leave the page as it is.
    // Requiring more than 0 rows gives that comparison a meaning.
    const auto rows = count(*screen, 0);
    EXPECT_GT(rows, 0u);

    // Once a page has been loaded, neither a lost connection nor an unreadable body may bring back
    // the check view or empty the list.
    for (auto fault : {stub::Fault::drop(), stub::Fault::malformed()}) {
        stub->setFault("POST", "/api/tab_category*", fault.only(1));
        stub->clearRequests();
        screen->onRefeshData();
        // A failed reload changes nothing that could be waited for, so the request's arrival at
        // the stub is the signal, and settle() then lets the failure be handled.
        ASSERT_TRUE(pollFor([&] { return requestsTo("/api/tab_category") == 1; }, "the reload"));
        settle();
        EXPECT_FALSE(screen->checkConnectView);
        EXPECT_EQ(count(*screen, 0), rows);
    }

    // A first reply that cannot be read is a failure too; its reload shows the page.
    stub->setFault("POST", "/api/tab_category*", stub::Fault::malformed().only(1));
    auto unread = openCategory(CategoryId::CATETGORY_OTHER, "9", false);
    ASSERT_TRUE(waitFor([&] { return unread->checkConnectView || unread->lastReply(); }, "the reply"));
    EXPECT_FALSE(loading());
    ASSERT_TRUE(unread->checkConnectView);
    // The unreadable body must not be kept as a reply, or the wait for the reload below would end
    // at once.
    EXPECT_FALSE(unread->lastReply());
    TouchInjector::tap(findView<UIButton>(unread->checkConnectView));
    ASSERT_TRUE(waitFor([&] { return unread->lastReply() != nullptr; }, "the reload"));
    EXPECT_FALSE(unread->checkConnectView);
}

}  // namespace
}  // namespace lvt::testing

/*
 * Drives the left menu of a launched app against a stubbed HTTP service. The first half checks how
 * the four sections are built from good, broken and stalled genre replies; the second taps rows
 * and checks the navigation stack, the drawer and the active flag. Tests find rows by key through
 * rowOf, pathOf and tapRow, and compare section titles through titlesOf. The launch itself sends
 * the genre request, so a route or fault meant for that request has to be installed before
 * launchMenu or launch.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "MenuFixture.h"
#include "service/GlobalEntity.h"
#include "shell/BXHViewControllerBase.h"
#include "shell/CategoryViewControllerBase.h"
#include "shell/ConstantsColor.h"
#include "shell/IntroduceViewController.h"
#include "shell/MainViewController.h"
#include "shell/PlaylistOfflineViewControllerBase.h"
#include "shell/SettingViewControllerBase.h"
#include "shell/SongInDeviceViewControllerBase.h"
#include "shell/SubMenuTableViewCell.h"
#include "shell/SwipeNavigationController.h"
#include "support/AwaitTransfers.h"
#include "uikit/UINavigationController.h"

namespace lvt::testing {
namespace {

using namespace UIKit;
using Strings = std::vector<std::string>;

// Section 2 mixes two sources: the first three titles are fixed rows, and "Âu Mỹ" and "Châu Á"
// come from the stub's reply. The built-in menu starts with the same three titles, so only what
// follows them tells which source was used.
TEST_F(MenuTest, TheServicesGenresFollowTheFixedRowsInReplyOrderWithoutVideoClips) {
    launchMenu();
    ASSERT_EQ(menu->menuList.size(), 4u);
    Strings sections;
    for (const auto& section : menu->menuList)
        sections.push_back(section->menuName);
    EXPECT_EQ(sections, (Strings{"Tài khoản", "Nhạc Offline", "Nhạc Online", "Thông tin"}));
    EXPECT_EQ(titlesOf(0), (Strings{"Đăng nhập", "Playlist", "Bài hát vừa nghe", "Bài hát yêu thích"}));
    EXPECT_EQ(titlesOf(2), (Strings{"Trang Chủ", "Bảng Xếp Hạng", "Video Clip", "Âu Mỹ", "Châu Á"}));
    EXPECT_EQ(rowOf("4")->menuImage, "ic_menu_music_active.png");
    EXPECT_EQ(titlesOf(3), (Strings{"Cài đặt", "Giới thiệu", "Cập nhật"}));
    EXPECT_TRUE(rowOf("home")->isActive);
    // The build ends in the restore: nobody is signed in, so the banner is closed.
    EXPECT_EQ(menu->bannerHeightConstraint()->constant(), 0);
    // Counted over the stub's request log, so a launch that asked for the genres twice would fail
    // here even though the menu came out right.
    int categoryRequests = 0;
    for (const auto& request : stub->requests())
        categoryRequests += request.path == "/api/list_category";
    EXPECT_EQ(categoryRequests, 1);
}

// One launch serves the five cases: each pass changes the reply and loads again into the same
// menu. The launch has already put the service's genres in, so the first case must replace those
// two with the eight built-in ones, and the size of 4 shows that reloading adds no sections.
TEST_F(MenuTest, AFailedOrUnreadableCategoryReplyBuildsTheBuiltInMenu) {
    struct Case {
        const char* name;
        std::optional<std::string> body;  // none: the connection drops
    };
    // Each reply gets one step further than the one before: no connection, no JSON, no "data", no
    // "music", then "music" of the wrong type. A code of 200 is therefore not enough to count as a
    // usable reply.
    const Case cases[] = {
        {"dropped", std::nullopt},
        {"not JSON", std::string("<html>")},
        {"no data", std::string(R"({"code":200})")},
        {"no music", std::string(R"({"code":200,"data":{}})")},
        {"music not a list", std::string(R"({"code":200,"data":{"music":"x"}})")},
    };
    launchMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fault stays in force until it is cleared, so without this the drop of the first case
        // would still be set while the later cases need their bodies delivered.
        stub->clearFaults();
        if (c.body)
            stub->addRoute(stub::Route::withBody("GET", "/api/list_category", *c.body));
        else
            stub->setFault("GET", "/api/list_category", stub::Fault::drop());
        // Opened before the load starts, because waitForGenres reads this capture and a line
        // logged earlier would not be in it.
        Foundation::LogCapture log;
        menu->loadCategoryMenu();
        waitForGenres(log);
        ASSERT_EQ(menu->menuList.size(), 4u);
        EXPECT_EQ(titlesOf(2), (Strings{"Trang Chủ", "Bảng Xếp Hạng", "Video Clip", "Việt Nam", "US-UK",
                                        "K-Pop", "J-Pop", "C-Pop", "F-Pop", "Nước khác", "Playback"}));
        EXPECT_EQ(rowOf("2")->menuImage, "ic_menu_other.png");
        // Falling back is silent: no message that addresses the user ("Bạn") may be on screen.
        EXPECT_EQ(hudText().find("Bạn"), std::string::npos);
    }
}

TEST_F(MenuTest, TheBuiltInGenresShowWhileTheGenreReplyStallsAndTheServicesReplaceThem) {
    stub->setFault("GET", "/api/list_category", stub::Fault::delay(600));
    launch();
    menu = app->leftViewController;
    // Held until let go: the request must have reached the stub before it is let go.
    const auto genresAsked = [this] {
        const auto requests = stub->requests();
        return std::any_of(requests.begin(), requests.end(),
                           [](const auto& r) { return r.path == "/api/list_category"; });
    };
    ASSERT_TRUE(waitFor([&] { return genresAsked() && !menu->menuList.empty(); }, "the menu"));
    settle();
    // Three fixed rows plus eight built-in genres make eleven. After the release the same section
    // has five, the three fixed rows plus two from the service.
    EXPECT_EQ(titlesOf(2), (Strings{"Trang Chủ", "Bảng Xếp Hạng", "Video Clip", "Việt Nam", "US-UK", "K-Pop",
                                    "J-Pop", "C-Pop", "F-Pop", "Nước khác", "Playback"}));
    EXPECT_EQ(titlesOf(1), (Strings{"Nhạc trong máy", "Playlist", "Đang tải"}));
    EXPECT_EQ(menu->menuTable()->numberOfSections(), 4);
    EXPECT_TRUE(rowOf("home")->isActive);
    // Another screen's row is active when the reply comes: it stays active.
    rowOf("home")->isActive = false;
    rowOf("music_downloading")->isActive = true;

    Foundation::LogCapture log;
    stub->releaseHeldReplies();
    waitForGenres(log);
    EXPECT_EQ(titlesOf(2), (Strings{"Trang Chủ", "Bảng Xếp Hạng", "Video Clip", "Âu Mỹ", "Châu Á"}));
    ASSERT_EQ(menu->menuList.size(), 4u) << "the menu is replaced, not added to";
    // Rows are looked up again by key after the reply, since the list was replaced and a row
    // pointer taken before could belong to the old one. The active flag has to carry over by key
    // and not fall back to "home".
    EXPECT_TRUE(rowOf("music_downloading")->isActive);
    EXPECT_FALSE(rowOf("home")->isActive);
    EXPECT_EQ(menu->menuTable()->numberOfRowsInSection(2), 5);
}

// Three entries are sent but only two become rows: three fixed rows plus two make five. The entry
// with cat_id "1" is left out, while "7", which has no title either, is kept with an empty name.
// That is why index 3 holds the entry without an id and index 4 the one without a title.
TEST_F(MenuTest, ACategoryWithoutIdOrTitleGetsEmptyTexts) {
    stub->addRoute(stub::Route::withBody(
        "GET", "/api/list_category",
        R"({"code":200,"data":{"music":[{"cat_id":"1"},{"cat_title":"Khác"},{"cat_id":"7"}]}})"));
    launchMenu();
    const auto& rows = menu->menuList[2]->menuSubList;
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3]->menuName, "Khác");
    EXPECT_EQ(rows[3]->menuValue, "");
    EXPECT_EQ(rows[4]->menuName, "");
    EXPECT_EQ(rows[4]->menuValue, "7");
}

TEST_F(MenuTest, HeadersAndRowsHaveTheirHeightsAndTheActiveRowItsColour) {
    launchMenu();
    auto table = menu->menuTable();
    // The dump and the cell lookups below read laid-out cells, so the layout is forced first.
    table->layoutIfNeeded();
    EXPECT_EQ(table->rectForHeaderInSection(0).size.height, 48);
    EXPECT_EQ(table->rectForRow(IndexPath{0, 0}).size.height, 35);
    // The first header above the first row, 35-point rows, and the next header after the section.
    std::string dump = menu->view()->dump();
    EXPECT_NE(dump.find("MenuTableViewCell (0, 0, 250, 48)"), std::string::npos) << dump;
    EXPECT_NE(dump.find("SubMenuTableViewCell (0, 48, 250, 35)"), std::string::npos);
    // The second header starts where section 0 ends: 48 for its header plus 4 rows of 35 gives
    // 188. Adding a row to the first section moves this number by 35.
    EXPECT_NE(dump.find("MenuTableViewCell (0, 188, 250, 48)"), std::string::npos);
    auto home = std::dynamic_pointer_cast<SubMenuTableViewCell>(table->cellForRow(pathOf("home")));
    ASSERT_TRUE(home);
    EXPECT_EQ(home->rowBackground()->backgroundColor(), ConstantsColor::primary());
    auto bxh = std::dynamic_pointer_cast<SubMenuTableViewCell>(table->cellForRow(pathOf("bxh")));
    EXPECT_EQ(bxh->rowBackground()->backgroundColor(), ConstantsColor::menuRowBackground());
}

}  // namespace
}  // namespace lvt::testing

namespace lvt::testing {
namespace {

using namespace UIKit;

// Helpers that go through app at the time of the call, so they show the state after the latest tap
// and can be used only once the app is launched. A depth of 1 means the main screen alone; an
// opened screen makes it 2.
class MenuTapTest : public MenuTest {
  protected:
    std::shared_ptr<UINavigationController> navigation() const { return app->rootViewController; }
    std::size_t depth() const { return navigation()->viewControllers().size(); }
    std::shared_ptr<UIViewController> top() const { return navigation()->topViewController(); }
    bool drawerOpen() const { return app->sideDrawerController()->isLeftViewVisible(); }
};

TEST_F(MenuTapTest, TheActiveRowOnlyClosesTheDrawer) {
    launchMenu();
    tapRow("home");
    EXPECT_FALSE(drawerOpen());
    EXPECT_EQ(depth(), 1u);
    EXPECT_EQ(top(), app->mainViewController);
}

// The stack goes from main to main and category, then main and settings, then main alone. The
// depth stays at 2 between two opened screens because the old one is popped before the new one is
// pushed.
TEST_F(MenuTapTest, AScreenFromAnotherScreenReplacesOnlyTheTopScreen) {
    launchMenu();
    tapRow("4");
    ASSERT_EQ(depth(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<CategoryViewControllerBase>(top()));
    EXPECT_TRUE(rowOf("4")->isActive);
    EXPECT_FALSE(rowOf("home")->isActive);

    tapRow("setting");
    EXPECT_EQ(depth(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<SettingViewControllerBase>(top()));
    EXPECT_TRUE(rowOf("setting")->isActive);
    EXPECT_FALSE(drawerOpen());

    tapRow("home");
    EXPECT_EQ(depth(), 1u);
    // Compared by identity, so going home must return to the existing main screen; a newly made
    // one would fail.
    EXPECT_EQ(top(), app->mainViewController);
    EXPECT_TRUE(rowOf("home")->isActive);
}

TEST_F(MenuTapTest, RowsOpenTheirScreens) {
    launchMenu();
    struct Case {
        const char* key;
        std::function<bool(const std::shared_ptr<UIViewController>&)> opened;
    };
    // Three rows share one screen class and differ only in songPageDevice, so the class alone
    // would not show that the right page opened. The cast is tested first because it gives null
    // for another screen.
    auto device = [](SongPageDevice page) {
        return [page](const std::shared_ptr<UIViewController>& screen) {
            auto songs = std::dynamic_pointer_cast<SongInDeviceViewControllerBase>(screen);
            return songs && songs->songPageDevice == page;
        };
    };
    const Case cases[] = {
        {"login", [](const auto& s) { return s->title() == "Đăng nhập"; }},
        {"music_listening", device(SongPageDevice::history)},
        {"music_like", device(SongPageDevice::like)},
        {"music_device", device(SongPageDevice::offline)},
        {"playlist_offline",
         [](const auto& s) {
             auto list = std::dynamic_pointer_cast<PlaylistOfflineViewControllerBase>(s);
             return list && list->playlistType == PlaylistType::offline;
         }},
        {"bxh", [](const auto& s) { return std::dynamic_pointer_cast<BXHViewControllerBase>(s) != nullptr; }},
        {"introduce",
         [](const auto& s) { return std::dynamic_pointer_cast<IntroduceViewController>(s) != nullptr; }},
    };
    // The cases run on without going home in between, so a depth of 2 at each step also shows that
    // the previous case's screen was removed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        tapRow(c.key);
        EXPECT_EQ(depth(), 2u);
        EXPECT_TRUE(c.opened(top()));
        EXPECT_FALSE(drawerOpen());
    }
}

// Without a user the tap still closes the drawer, but it shows a message and leaves the stack
// alone. A user with no field filled in is enough to open the screen.
TEST_F(MenuTapTest, OnlinePlaylistsNeedASignedInUser) {
    launchMenu();
    tapRow("playlist_online");
    EXPECT_EQ(depth(), 1u);
    EXPECT_FALSE(drawerOpen());
    EXPECT_NE(hudText().find("Bạn phải đăng nhập mới xem được chức năng này"), std::string::npos);

    GlobalEntity::setCurrentUser(std::make_shared<UserEntity>());
    tapRow("playlist_online");
    auto list = std::dynamic_pointer_cast<PlaylistOfflineViewControllerBase>(top());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->playlistType, PlaylistType::online);
    EXPECT_TRUE(rowOf("playlist_online")->isActive);
}

TEST_F(MenuTapTest, TheDownloadsScreenIsOneInstanceWithItsQueue) {
    launchMenu();
    // Taken before the first tap: the app already owns this screen, and both visits must show that
    // same object. The tap on "home" in between pops it, so a menu that made a new screen per
    // visit would fail on the second.
    auto downloadsScreen = app->dowloadingViewController;
    tapRow("music_downloading");
    EXPECT_EQ(top(), downloadsScreen);
    tapRow("home");
    tapRow("music_downloading");
    EXPECT_EQ(top(), downloadsScreen);
    EXPECT_EQ(depth(), 2u);
    EXPECT_EQ(downloads->downloadManager(), downloads->queue);
}

TEST_F(MenuTapTest, GenreKeysOpenTheCategoryOfTheFixedTable) {
    // The keys tapped below belong to the built-in genres, so the service's reply is dropped to
    // get that menu.
    stub->setFault("GET", "/api/list_category", stub::Fault::drop());
    struct Made {
        CategoryId id;
        std::string categoryValue, menuValue, menuName;
    };
    std::vector<Made> made;
    // Replaces the factory to record the arguments of each category screen made. It holds made by
    // reference, so it may be called only while this test's locals exist.
    ShellFactory::shared().categoryViewController = [&made](CategoryId id, const std::string& categoryValue,
                                                            const std::string& menuValue,
                                                            const std::string& menuName) {
        made.push_back({id, categoryValue, menuValue, menuName});
        return make<CategoryViewControllerBase>();
    };
    launchMenu();
    // Taps are recorded in order, so made[0] belongs to key "5". The keys do not follow the
    // display order: 5 is C-Pop, 6 is K-Pop and 7 is J-Pop.
    for (const char* key : {"5", "6", "7"})
        tapRow(key);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].id, CategoryId::CATETGORY_C_POP);
    EXPECT_EQ(made[0].menuName, "C-Pop");
    EXPECT_EQ(made[1].id, CategoryId::CATETGORY_K_POP);
    EXPECT_EQ(made[1].menuName, "K-Pop");
    EXPECT_EQ(made[2].id, CategoryId::CATETGORY_J_POP);
    EXPECT_EQ(made[2].menuName, "J-Pop");
    EXPECT_EQ(made[2].categoryValue, "7");
    EXPECT_EQ(made[2].menuValue, "7");
}

TEST_F(MenuTapTest, AKeyWithoutActionOnlyPopsAndCloses) {
    stub->addRoute(stub::Route::withBody(
        "GET", "/api/list_category", R"({"code":200,"data":{"music":[{"cat_id":"42","cat_title":"Lạ"}]}})"));
    launchMenu();
    // Opens a screen first so that there is something to pop: the depth goes from 2 to 1 although
    // "42" has no screen of its own.
    tapRow("bxh");
    tapRow("42");
    EXPECT_EQ(depth(), 1u);
    EXPECT_FALSE(drawerOpen());
}

TEST_F(MenuTapTest, UpgradeRunsTheManualCheck) {
    launchMenu();
    // The launch's request must be over before the log is cleared; arriving later it would be
    // counted with the tap's and give 2.
    awaitTransfers();  // the check at launch
    stub->clearRequests();
    tapRow("upgrade");
    auto checks = [this] {
        int count = 0;
        for (const auto& request : stub->requests())
            count += request.path == "/api/upgrade.php";
        return count;
    };
    waitFor([this] { return hudText().find("Phiên bản hiện tại") != std::string::npos; },
            "the latest-version toast");
    EXPECT_EQ(checks(), 1);
    EXPECT_EQ(depth(), 1u);
}

TEST_F(MenuTapTest, TheActiveRowIsScrolledIntoTheMiddleAndNoMatchScrollsToTheTop) {
    // With 21 rows of 35 and 4 headers of 48 the built-in menu is 927 points high, against 717
    // with the service's genres, which leaves more room to scroll a row to the middle.
    stub->setFault("GET", "/api/list_category", stub::Fault::drop());  // the longer built-in menu
    launchMenu();
    auto table = menu->menuTable();
    tapRow("4");
    menu->setActiveMenu();
    table->layoutIfNeeded();
    EXPECT_TRUE(rowOf("4")->isActive);
    // The row's centre, less the scroll offset, is its place on screen; it must lie within one
    // point of half the table's height.
    auto genreRow = table->rectForRow(pathOf("4"));
    EXPECT_NEAR(genreRow.origin.y + genreRow.size.height / 2 - table->contentOffset().y,
                table->bounds().size.height / 2, 1);

    // setActiveMenu takes the key from the current screen's menuValue, so a value that no row has
    // leads to the case without a match.
    BaseViewController::currentBaseViewController()->menuValue = "nothing";
    menu->setActiveMenu();
    for (const auto& section : menu->menuList)
        for (const auto& row : section->menuSubList)
            EXPECT_FALSE(row->isActive) << row->menuValue;
    table->layoutIfNeeded();
    // The target is the first row and not the top of the content, so the offset is 48, just past
    // the first header, and not 0.
    EXPECT_EQ(table->contentOffset().y, table->rectForRow(IndexPath::forRow(0, 0)).origin.y);
}

}  // namespace
}  // namespace lvt::testing

#include <gtest/gtest.h>

#include "MenuFixture.h"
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

namespace lvt::testing {
namespace {

using namespace UIKit;
using Strings = std::vector<std::string>;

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
    EXPECT_EQ(menu->userLoginBannerHeightConstraint.lock()->constant(), 0);
    int categoryRequests = 0;
    for (const auto& request : stub->requests())
        categoryRequests += request.path == "/api/list_category";
    EXPECT_EQ(categoryRequests, 1);
}

TEST_F(MenuTest, AFailedOrUnreadableCategoryReplyBuildsTheBuiltInMenu) {
    struct Case {
        const char* name;
        std::optional<std::string> body;  // none: the connection drops
    };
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
        stub->clearFaults();
        if (c.body)
            stub->addRoute(stub::Route::withBody("GET", "/api/list_category", *c.body));
        else
            stub->setFault("GET", "/api/list_category", stub::Fault::drop());
        menu->menuList.clear();
        menu->loadCategoryMenu();
        waitFor([this] { return menu->menuList.size() == 4; }, "the menu");
        EXPECT_EQ(titlesOf(2), (Strings{"Trang Chủ", "Bảng Xếp Hạng", "Video Clip", "Việt Nam", "US-UK",
                                        "K-Pop", "J-Pop", "C-Pop", "F-Pop", "Nước khác", "Playback"}));
        EXPECT_EQ(rowOf("2")->menuImage, "ic_menu_other.png");
        EXPECT_EQ(hudText().find("Bạn"), std::string::npos);
    }
}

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
    auto table = menu->tableView.lock();
    table->layoutIfNeeded();
    EXPECT_EQ(table->rectForHeaderInSection(0).size.height, 48);
    EXPECT_EQ(table->rectForRow(IndexPath{0, 0}).size.height, 35);
    // The first header above the first row, 35-point rows, and the next header after the section.
    std::string dump = menu->view()->dump();
    EXPECT_NE(dump.find("MenuTableViewCell (0, 0, 250, 48)"), std::string::npos) << dump;
    EXPECT_NE(dump.find("SubMenuTableViewCell (0, 48, 250, 35)"), std::string::npos);
    EXPECT_NE(dump.find("MenuTableViewCell (0, 188, 250, 48)"), std::string::npos);
    auto home = std::dynamic_pointer_cast<SubMenuTableViewCell>(table->cellForRow(pathOf("home")));
    ASSERT_TRUE(home);
    EXPECT_EQ(home->backgroundViewGroup.lock()->backgroundColor(), ConstantsColor::primary());
    auto bxh = std::dynamic_pointer_cast<SubMenuTableViewCell>(table->cellForRow(pathOf("bxh")));
    EXPECT_EQ(bxh->backgroundViewGroup.lock()->backgroundColor(), ConstantsColor::menuRowBackground());
}

}  // namespace
}  // namespace lvt::testing

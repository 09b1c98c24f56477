#include <gtest/gtest.h>

#include <unordered_set>

#include "service/JsonMapper.h"
#include "service/model/BXHEntity.h"
#include "service/model/ButtonPopupEntity.h"
#include "service/model/DownLoadEntity.h"
#include "service/model/HomeAlbumListEntity.h"
#include "service/model/LoginEntity.h"
#include "service/model/MusicBitrateEntity.h"
#include "service/model/ParentMenuEntity.h"
#include "service/model/PlaylistEntity.h"
#include "service/model/TabEntity.h"
#include "service/model/UserEntity.h"
#include "support/TestSupport.h"

using namespace lvt;

namespace {

TEST(PlaylistEntity, ReadersAndFallbacks) {
    struct Case {
        const char* json;
        int64_t playlistId;
        const char* title;
        const char* url;
        const char* total;
    } cases[] = {
        {R"({"playlist_id": "15"})", 15, "", "", "0"},
        {R"({"playlist_id": 15})", 15, "", "", "0"},
        {R"({"playlist_id": "abc"})", 0, "", "", "0"},
        {R"({"playlist_id": 0})", 0, "", "", "0"},
        {R"({"playlist_id": "0015"})", 15, "", "", "0"},
        {R"({"playlist_id": 8000000000})", 8000000000, "", "", "0"},
        {R"({"playlist_title": "", "title": "Nhạc Buồn"})", 0, "Nhạc Buồn", "", "0"},
        {R"({"playlist_title": " ", "title": 5})", 0, " ", "", "0"},
        {R"({"playlist_title": "Tên", "title": "Khác"})", 0, "Tên", "", "0"},
        {R"({"playlist_listen_url": "  ", "url": "/p/1"})", 0, "", "/p/1", "0"},
        {R"({"playlist_listen_url": "/p/2", "url": "/p/1"})", 0, "", "/p/2", "0"},
        {R"({"playlist_music_total": "12"})", 0, "", "", "12"},
    };
    for (const auto& c : cases) {
        auto playlist = JsonMapper::map<PlaylistEntity>(c.json);
        ASSERT_TRUE(playlist) << c.json;
        EXPECT_EQ(playlist->playlistId, c.playlistId) << c.json;
        EXPECT_EQ(playlist->playlistTitle, c.title) << c.json;
        EXPECT_EQ(playlist->playlistUrl, c.url) << c.json;
        EXPECT_EQ(playlist->playlistMusicTotal, c.total) << c.json;
        EXPECT_FALSE(playlist->isPlaylistOnline);
    }
    auto cat =
        JsonMapper::map<PlaylistEntity>(R"({"playlist_cat_id": "3", "playlist_cat_level": 9999999999})");
    EXPECT_EQ(cat->playlistCatId, 3);
    EXPECT_EQ(cat->playlistCatLevel, 0);  // beyond a machine integer here
}

TEST(UserEntity, ConditionalMapping) {
    auto login = JsonMapper::map<LoginEntity>(lvt::testing::readFixture("service/login.json"));
    ASSERT_TRUE(login && login->data);
    EXPECT_EQ(login->code, 200);
    const UserEntity& user = *login->data;
    EXPECT_EQ(user.id, "88001");
    EXPECT_EQ(user.username, "thuhuong92");
    EXPECT_EQ(user.name, "Thu Hương");
    EXPECT_EQ(user.sid(), "sid-test-0001");
    EXPECT_EQ(user.user_gender, 2);
    EXPECT_EQ(user.user_level, 1);
    EXPECT_EQ(user.loginProvider, LoginProviderType::none);
    EXPECT_FALSE(user.isUpdated);

    auto failed = JsonMapper::map<LoginEntity>(lvt::testing::readFixture("service/login_failed.json"));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, 401);
    EXPECT_EQ(failed->error, "Sai tên đăng nhập hoặc mật khẩu");
    EXPECT_FALSE(failed->data);

    EXPECT_FALSE(JsonMapper::map<LoginEntity>(R"({"code": 200})")->data);

    auto numeric = JsonMapper::map<UserEntity>(R"({"id": 42, "user_level": 3})");
    EXPECT_EQ(numeric->id, "42");
    EXPECT_EQ(numeric->user_level, 3);

    for (const char* json : {R"({"id": "", "sid": "s", "name": "A", "user_gender": 1, "user_level": 5})",
                             R"({"id": "  ", "sid": "s"})", R"({"sid": "s", "username": "u"})"}) {
        auto blank = JsonMapper::map<UserEntity>(json);
        ASSERT_TRUE(blank) << json;
        EXPECT_EQ(blank->sid(), "") << json;
        EXPECT_EQ(blank->name, "") << json;
        EXPECT_EQ(blank->username, "") << json;
        EXPECT_EQ(blank->user_gender, -1) << json;
        EXPECT_EQ(blank->user_level, 1) << json;
    }
}

TEST(UserEntity, MergeProfile) {
    auto current = JsonMapper::map<LoginEntity>(lvt::testing::readFixture("service/login.json"))->data;
    auto profile = JsonMapper::map<LoginEntity>(lvt::testing::readFixture("service/user_profile.json"))->data;
    ASSERT_TRUE(current && profile);
    current->user_avatar_url = "kept.jpg";
    current->mergeProfile(*profile);
    EXPECT_TRUE(current->isUpdated);
    EXPECT_EQ(current->vip_level, 2);
    EXPECT_EQ(current->vip_time_expired, 1798675200);
    EXPECT_EQ(current->user_identity_card, "079092001234");
    EXPECT_EQ(current->sid(), "sid-test-0001");  // never taken from a profile
    EXPECT_EQ(current->user_avatar_url, "kept.jpg");

    UserEntity user;
    user.vip_level = 3;
    user.email = "a@b.vn";
    user.user_gender = 1;
    user.setSid("s1");
    UserEntity fresh;
    fresh.vip_level = 0;
    fresh.email = "  ";
    fresh.name = " Tên ";
    fresh.user_gender = 0;
    fresh.setSid("s2");
    user.mergeProfile(fresh);
    EXPECT_EQ(user.vip_level, 3);
    EXPECT_EQ(user.email, "a@b.vn");
    EXPECT_EQ(user.name, " Tên ");
    EXPECT_EQ(user.user_gender, 1);
    EXPECT_EQ(user.sid(), "s1");

    // A profile without an id has only its defaults; of those only the gender -1 is merged.
    auto empty = JsonMapper::map<UserEntity>(R"({"email": "x@y.vn", "user_gender": 2})");
    user.mergeProfile(*empty);
    EXPECT_EQ(user.user_gender, -1);
    EXPECT_EQ(user.email, "a@b.vn");
}

TEST(DeviceRecords, ConstructorsAndDefaults) {
    const MusicBitrateEntity noValue("128kbps", "", std::nullopt, false);
    EXPECT_EQ(noValue.musicBitrateValue, 0);
    EXPECT_EQ(noValue.isActive, false);
    EXPECT_FALSE(MusicBitrateEntity().isActive);
    EXPECT_EQ(MusicBitrateEntity("320kbps", "u", 2, true).musicBitrateValue, 2);

    EXPECT_FALSE(SubMenuEntity("Trang chủ", "home", "ic_home").isActive);
    EXPECT_TRUE(SubMenuEntity("Cài đặt", "setting", "ic_setting", true).isActive);
    EXPECT_TRUE(ParentMenuEntity("Thể loại", "category", {}).isExpanded);
    EXPECT_TRUE(ParentMenuEntity().isExpanded);

    const TabEntity tab("Bài hát", "song", 3, "", "music");
    EXPECT_EQ(tab.position, 3);
    EXPECT_EQ(tab.tabType, "music");
    const BXHEntity tile("Việt Nam", "vietnam", "",
                         "https://lyravontel.vn/images/bxh/BXH_Vietnam_245x140.png", 0);
    EXPECT_EQ(tile.bxhValue, "vietnam");

    // Records built on the device read no key when mapped.
    auto mappedTab = JsonMapper::map<TabEntity>(R"({"tabName": "x", "tab_name": "x", "position": 4})");
    ASSERT_TRUE(mappedTab);
    EXPECT_EQ(mappedTab->tabName, "");
    EXPECT_EQ(mappedTab->position, 0);
    EXPECT_TRUE(JsonMapper::map<ParentMenuEntity>(R"({"isExpanded": false})")->isExpanded);

    const DownLoadEntity row("Lạc Trôi", "Sơn Tùng M-TP", "1080", "https://media.lyravontel.vn/v.mp4",
                             "Video", "MP4 1080p", "88.0 MB", true, CoreGraphics::CGColor{1, 0, 0, 1});
    EXPECT_EQ(row.typeFile, "MP4 1080p");
    EXPECT_TRUE(row.isCheck);
    EXPECT_EQ(row.color, (CoreGraphics::CGColor{1, 0, 0, 1}));
    EXPECT_FALSE(DownLoadEntity().color);
    EXPECT_FALSE(DownLoadEntity().isCheck);

    const ButtonPopupEntity button;
    EXPECT_EQ(button.buttonFuntion, ButtonFuntion::none);
    EXPECT_EQ(button.title, "");
}

TEST(DeviceRecords, RawValues) {
    struct Case {
        long long raw;
        std::optional<ButtonFuntion> function;
    } cases[] = {
        {0, ButtonFuntion::none},
        {1, ButtonFuntion::btnLike},
        {2, ButtonFuntion::btnAddPlaylistOnline},
        {3, ButtonFuntion::btnAddPlaylistOffline},
        {4, ButtonFuntion::btnRemovePlaylistOnline},
        {5, ButtonFuntion::btnRemovePlaylistOffline},
        {6, ButtonFuntion::btnDownload},
        {7, ButtonFuntion::btnShare},
        {8, ButtonFuntion::btnDelete},
        {9, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(buttonFuntionFromRaw(c.raw), c.function) << c.raw;
        if (c.function) {
            EXPECT_EQ(rawValue(*c.function), c.raw);
        }
    }
    const std::unordered_set<ButtonFuntion> set{ButtonFuntion::btnShare, ButtonFuntion::btnShare};
    EXPECT_EQ(set.size(), 1u);

    EXPECT_EQ(loginProviderTypeFromRaw(4), LoginProviderType::Username);
    EXPECT_EQ(loginProviderTypeFromRaw(3), LoginProviderType::Qr);
    EXPECT_EQ(loginProviderTypeFromRaw(5), std::nullopt);
    EXPECT_EQ(loginProviderTypeFromRaw(-1), std::nullopt);
}

TEST(HomeAlbumListEntity, NumberedKeys) {
    auto list =
        JsonMapper::map<HomeAlbumListEntity>(R"({"1": {"cover_id": 1}, "3": {"cover_id": "3"}, "7": {}})");
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->one && list->three);
    EXPECT_EQ(list->three->coverId, "3");
    EXPECT_FALSE(list->two || list->four || list->five || list->six);
}

}  // namespace

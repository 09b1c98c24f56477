#include <gtest/gtest.h>

#include "service/JsonMapper.h"
#include "service/model/AdsEntity.h"
#include "service/model/ArtistProfileEntity.h"
#include "service/model/CategoryDataEntity.h"
#include "service/model/HomeEntity.h"
#include "service/model/ListCategoryEntity.h"
#include "service/model/ListPlayListEntity.h"
#include "service/model/ListTopicEntity.h"
#include "service/model/ListUserPlayList.h"
#include "service/model/LoginEntity.h"
#include "service/model/PlaylistDetailEntity.h"
#include "service/model/SearchEntity.h"
#include "service/model/SongHistoryEntity.h"
#include "service/model/SongLikeEntity.h"
#include "service/model/SongListenEntity.h"
#include "service/model/TopEntity.h"
#include "service/model/UserPlaylistEntity.h"
#include "support/TestSupport.h"

using namespace lvt;

namespace {

template <class T>
std::shared_ptr<T> fixture(const std::string& name) {
    auto entity = JsonMapper::map<T>(lvt::testing::readFixture("service/" + name));
    EXPECT_TRUE(entity) << name;
    return entity;
}

template <class T>
std::shared_ptr<T> from(const char* json) {
    auto entity = JsonMapper::map<T>(json);
    EXPECT_TRUE(entity) << json;
    return entity;
}

using SongList = std::optional<std::vector<std::shared_ptr<SongEntity>>>;

TEST(HomeEntity, HomeAndAlbumPages) {
    auto home = fixture<HomeEntity>("home.json");
    ASSERT_TRUE(home && home->data);
    EXPECT_EQ(home->code, 200);
    EXPECT_EQ(home->message, "Thành công");
    const auto& d = *home->data;
    ASSERT_TRUE(d.musicNewHome);
    ASSERT_EQ(d.musicNewHome->size(), 6u);
    EXPECT_EQ(d.musicNewHome->at(0)->musicId, "1000123");  // sent as a number
    EXPECT_EQ(d.musicNewHome->at(1)->musicId, "1000124");  // sent as text
    EXPECT_EQ(d.musicNewHome->at(0)->musicTitle, "Lạc Trôi");
    ASSERT_TRUE(d.videoNewHome);
    EXPECT_EQ(d.videoNewHome->at(0)->kindText(), "video");
    ASSERT_TRUE(d.albumCatNewVN && d.albumCatNewUS);
    EXPECT_TRUE(d.albumCatNewVN->at(0)->isAlbum);
    EXPECT_EQ(d.albumCatNewVN->at(1)->coverId, "5002");
    EXPECT_EQ(d.albumCatNewUS->size(), 2u);
    EXPECT_FALSE(d.albumCatNewCN || d.albumCatNewKR || d.albumCatNewJP || d.musicNewTab || d.albumNewTab);

    auto albums = fixture<HomeEntity>("album.json");
    ASSERT_TRUE(albums && albums->data);
    EXPECT_EQ(albums->data->albumCatNewKR->size(), 2u);
    EXPECT_EQ(albums->data->musicNewTab->size(), 5u);
    EXPECT_FALSE(albums->data->musicNewHome);
}

TEST(HomeEntity, AbsentParts) {
    auto only = from<HomeEntity>(R"({"data": {"music_new_home": [{"music_id": 1}]}})");
    EXPECT_EQ(only->code, -1);
    EXPECT_EQ(only->message, "");
    ASSERT_TRUE(only->data && only->data->musicNewHome);
    EXPECT_EQ(only->data->musicNewHome->size(), 1u);
    EXPECT_FALSE(only->data->albumCatNewUS || only->data->videoNewHome);

    EXPECT_FALSE(from<HomeEntity>(R"({"code": 200, "data": []})")->data);
    auto us = from<HomeEntity>(R"({"data": {"album_cat_new_us": [{}], "album_cat_new_us_uk": []}})");
    ASSERT_TRUE(us->data->albumCatNewUS);
    EXPECT_TRUE(us->data->albumCatNewUS->empty());
}

TEST(TopEntity, ChartsByKey) {
    auto top = fixture<TopEntity>("charts.json");
    ASSERT_TRUE(top && top->data);
    const auto& charts = top->data->dataBxh;
    ASSERT_EQ(charts.size(), 4u);
    ASSERT_TRUE(charts.count("3") && charts.count("8") && charts.count("17") && charts.count("22"));
    EXPECT_EQ(charts.at("3")->catName, "BXH Việt Nam");
    EXPECT_EQ(charts.at("3")->music.size(), 5u);
    EXPECT_EQ(charts.at("3")->video.size(), 2u);
    EXPECT_TRUE(charts.at("8")->video.empty());  // no "video" key
    EXPECT_EQ(top->data->titleBxh, "Bảng xếp hạng tuần 50");

    EXPECT_TRUE(from<TopEntity>(R"({"data": {}})")->data->dataBxh.empty());
    // A chart that is not an object is left out; the others are read.
    const auto partly =
        from<TopEntity>(R"({"data": {"dataBxh": {"3": {"cat_name": "A"}, "4": 1, "5": null}}})");
    ASSERT_EQ(partly->data->dataBxh.size(), 1u);
    EXPECT_EQ(partly->data->dataBxh.at("3")->catName, "A");
    EXPECT_TRUE(from<TopEntity>(R"({"data": {"dataBxh": []}})")->data->dataBxh.empty());
}

TEST(ListCategoryEntity, Tree) {
    auto tree = fixture<ListCategoryEntity>("categories.json");
    ASSERT_TRUE(tree && tree->data && tree->data->music);
    const auto& top = *tree->data->music;
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0]->catTitle, "Việt Nam");
    ASSERT_TRUE(top[0]->children);
    const auto& young = top[0]->children->at(0);
    EXPECT_EQ(young->catId, "2");
    ASSERT_TRUE(young->children);
    EXPECT_EQ(young->children->at(0)->catTitle, "Nhạc Trẻ Remix");
    EXPECT_FALSE(young->children->at(0)->children);
    EXPECT_FALSE(top[0]->children->at(1)->children);  // null children
    EXPECT_FALSE(top[2]->children);

    auto untitled = from<ListCategoryEntity>(R"({"data": {"music": [{"cat_id": 9, "cat_level": "0"}]}})");
    EXPECT_FALSE(untitled->data->music->at(0)->catTitle);
    EXPECT_FALSE(untitled->data->music->at(0)->catId);  // a number is not text
    EXPECT_FALSE(from<ListCategoryEntity>(R"({"data": {}})")->data->music);
}

TEST(ListCategoryEntity, DepthIsCapped) {
    std::string json;
    const int levels = 200;
    for (int i = 0; i < levels; ++i) {
        json += R"({"cat_id": ")" + std::to_string(i) + R"(", "children": [)";
    }
    json += "{}";
    for (int i = 0; i < levels; ++i) {
        json += "]}";
    }
    auto root = JsonMapper::map<CategoryEntity>(json);
    ASSERT_TRUE(root);
    int depth = 1;
    for (auto node = root; node->children && !node->children->empty(); node = node->children->front()) {
        ++depth;
    }
    EXPECT_EQ(depth, CategoryEntity::kMaxDepth);
}

TEST(CategoryDataEntity, Parts) {
    auto page = fixture<CategoryDataEntity>("category_tab.json");
    ASSERT_TRUE(page && page->data);
    ASSERT_TRUE(page->data->music && page->data->music->data);
    EXPECT_EQ(page->data->music->data->size(), 4u);
    ASSERT_TRUE(page->data->video);
    EXPECT_FALSE(page->data->cover);

    auto only = from<CategoryDataEntity>(R"({"data": {"music": {}}})");
    ASSERT_TRUE(only->data->music);
    EXPECT_FALSE(only->data->music->data);
    EXPECT_FALSE(only->data->video || only->data->cover);
}

TEST(SongListenEntity, FromReplies) {
    auto listen = fixture<SongListenEntity>("listen_info_music.json");
    ASSERT_TRUE(listen && listen->data && listen->data->music);
    const auto& song = *listen->data->music;
    EXPECT_EQ(song.fileUrl(), "https://media.lyravontel.vn/mp3/1000123/128.mp3");
    EXPECT_EQ(song.file320Url(), "https://media.lyravontel.vn/mp3/1000123/320.mp3");
    EXPECT_EQ(song.fileM4aUrl(), "https://media.lyravontel.vn/m4a/1000123/500.m4a");
    EXPECT_EQ(song.file32Url(), "https://media.lyravontel.vn/m4a/1000123/32.m4a");
    EXPECT_EQ(song.fileLossLessUrl(), song.fileUrl());  // no lossless file: the first one
    ASSERT_TRUE(song.musicKara);
    EXPECT_NE(song.musicKara->musicKara.find("[00:12.40]"), std::string::npos);
    ASSERT_TRUE(listen->data->_sugessgion);
    EXPECT_EQ(listen->data->_sugessgion->size(), 5u);

    auto video = fixture<SongListenEntity>("listen_info_video.json");
    ASSERT_TRUE(video && video->data && video->data->music);
    EXPECT_EQ(video->data->music->file720pUrl(), "https://media.lyravontel.vn/video/1000126/720p.mp4");
    EXPECT_EQ(video->data->music->file180pUrl(), "https://media.lyravontel.vn/video/1000126/360p.mp4");
    EXPECT_EQ(video->data->music->keyId(), "1000126");

    auto bare = from<SongListenEntity>(R"({"code": 200, "data": {"music": {"music_id": 1}}})");
    EXPECT_EQ(bare->code, 200);
    EXPECT_EQ(bare->message, "");
    ASSERT_TRUE(bare->data && bare->data->music);
    EXPECT_FALSE(bare->data->_sugessgion);
    EXPECT_FALSE(from<SongListenEntity>(R"({"data": null})")->data);
    EXPECT_FALSE(from<SongListenEntity>(R"({"data": {}})")->data->music);
}

TEST(SongListenEntity, BlankHoldsABlankSong) {
    SongListenEntity blank;
    EXPECT_EQ(blank.code, 0);
    ASSERT_TRUE(blank.data && blank.data->music);
    EXPECT_TRUE(blank.data->music->isOnline);
    ASSERT_TRUE(blank.data->_sugessgion);
    EXPECT_TRUE(blank.data->_sugessgion->empty());
    EXPECT_FALSE(from<SongListenEntity>("{}")->data);
}

TEST(AdsEntity, Links) {
    auto ads = fixture<AdsEntity>("ads_preroll.json");
    ASSERT_TRUE(ads && ads->data && ads->data->links);
    EXPECT_EQ(ads->data->links->size(), 2u);
    auto empty = from<AdsEntity>(R"({"data": {"array_link": []}})");
    ASSERT_TRUE(empty->data->links);
    EXPECT_TRUE(empty->data->links->empty());
    EXPECT_FALSE(from<AdsEntity>(R"({"data": {"array_link": ["a", 2]}})")->data->links);
    EXPECT_FALSE(from<AdsEntity>(R"({"data": {"array_link": "a"}})")->data->links);
}

TEST(SearchEntity, KindsAndPages) {
    auto search = fixture<SearchEntity>("search_suggest.json");
    ASSERT_TRUE(search && search->data);
    const auto& d = *search->data;
    EXPECT_EQ(d.query, "sơn tùng");
    ASSERT_TRUE(d.music && d.album && d.video && d.artist);
    EXPECT_EQ(d.music->data.size(), 3u);
    EXPECT_EQ(d.music->rows, 3);
    EXPECT_EQ(d.music->page, 1);
    EXPECT_EQ(d.music->rowTotals, 57);
    EXPECT_TRUE(d.album->data.at(0)->isAlbum);
    EXPECT_TRUE(d.artist->data.at(0)->isArtist);
    EXPECT_EQ(d.artist->data.at(0)->artistId, "2001");
    EXPECT_FALSE(d.topMusic || d.musicPlayback);

    auto page = fixture<SearchEntity>("search_page.json");
    ASSERT_TRUE(page && page->data && page->data->musicPlayback);
    EXPECT_TRUE(page->data->musicPlayback->data.empty());
    EXPECT_EQ(page->data->musicPlayback->rowTotals, 0);
    EXPECT_EQ(page->data->music->page, 2);
    EXPECT_FALSE(page->data->video);
}

TEST(ArtistProfileEntity, TolerantProfile) {
    auto artist = fixture<ArtistProfileEntity>("artist_profile.json");
    ASSERT_TRUE(artist && artist->data && artist->data->profile);
    const auto& p = *artist->data->profile;
    EXPECT_EQ(p.id, 2001);
    EXPECT_EQ(p.nickName, "Sơn Tùng M-TP");
    EXPECT_EQ(p.name, "Nguyễn Thanh Tùng");
    EXPECT_EQ(artist->data->favourite, false);
    ASSERT_TRUE(artist->data->playlist && artist->data->playlist->data);
    EXPECT_EQ(artist->data->playlist->data->size(), 3u);

    struct Case {
        const char* profile;
        int64_t id;
        const char* nickName;
        const char* cover;
    } cases[] = {
        {R"({"artist_id": 1523})", 1523, "", ""},
        {R"({"artist_id": "1523"})", 1523, "", ""},
        {R"({"artist_id": "abc", "artist_nickname": 2019})", 0, "2019", ""},
        {R"({"artist_nickname": "  Mỹ Tâm "})", 0, "  Mỹ Tâm ", ""},
        {R"({"artist_cover": null, "artist_nickname": "  "})", 0, "", ""},
        {R"({"artist_cover": "c.jpg"})", 0, "", "c.jpg"},
    };
    for (const auto& c : cases) {
        auto entity =
            JsonMapper::map<ArtistProfileEntity>(std::string(R"({"data": {"profile": )") + c.profile + "}}");
        ASSERT_TRUE(entity && entity->data && entity->data->profile) << c.profile;
        const auto& q = *entity->data->profile;
        EXPECT_EQ(q.id, c.id) << c.profile;
        EXPECT_EQ(q.nickName, c.nickName) << c.profile;
        EXPECT_EQ(q.cover, c.cover) << c.profile;  // present, never none
        EXPECT_EQ(q.avatar, "") << c.profile;
        EXPECT_FALSE(entity->data->favourite) << c.profile;
    }
    EXPECT_EQ(from<ArtistProfileEntity>(R"({"data": {"is_favourite": true}})")->data->favourite, true);
}

TEST(SongLikeEntity, Favourites) {
    auto music = fixture<SongLikeEntity>("favourite_music.json");
    ASSERT_TRUE(music && music->data && music->data->musicFavourite);
    EXPECT_FALSE(music->data->videoFavourite);
    const auto& page = *music->data->musicFavourite;
    EXPECT_EQ(page.perPage, 20);
    EXPECT_EQ(page.total, 2);
    EXPECT_EQ(page.currentPage, 1);
    EXPECT_FALSE(page.nextPageUrl);  // null
    ASSERT_EQ(page.data.size(), 2u);
    ASSERT_TRUE(page.data[1]->music);
    EXPECT_EQ(page.data[1]->music->musicTitle, "Hồng Nhan");
    EXPECT_FALSE(page.data[0]->id);  // the entry's own ids are not mapped

    auto video = fixture<SongLikeEntity>("favourite_video.json");
    ASSERT_TRUE(video && video->data && video->data->videoFavourite);
    ASSERT_EQ(video->data->videoFavourite->data.size(), 1u);
    EXPECT_FALSE(video->data->videoFavourite->data[0]->music);
    EXPECT_TRUE(video->data->videoFavourite->data[0]->video);

    auto mixed =
        from<SongLikeEntity>(R"({"data": {"musicFavourite": {"data": [{"music": {}}, {"video": {}}]}}})");
    const auto& entries = mixed->data->musicFavourite->data;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0]->music && !entries[0]->video);
    EXPECT_TRUE(!entries[1]->music && entries[1]->video);
}

TEST(SongHistoryEntity, SongsOrEmpty) {
    auto history = fixture<SongHistoryEntity>("history_listen.json");
    ASSERT_TRUE(history);
    EXPECT_EQ(history->data.size(), 5u);
    EXPECT_TRUE(from<SongHistoryEntity>(R"({"code": 200})")->data.empty());
    EXPECT_TRUE(from<SongHistoryEntity>(R"({"data": {"music": []}})")->data.empty());
}

TEST(ListTopicEntity, Topics) {
    auto topics = fixture<ListTopicEntity>("topics.json");
    ASSERT_TRUE(topics);
    ASSERT_EQ(topics->data.size(), 3u);
    EXPECT_EQ(topics->data[0]->keyUrl, "nhac-tre-hot");
    EXPECT_EQ(topics->data[0]->label, "Nhạc Trẻ Hot");
    EXPECT_EQ(topics->data[0]->image, "https://media.lyravontel.vn/topic/nhac-tre.jpg");
    EXPECT_EQ(topics->data[2]->image, "");  // no "image_url"
    EXPECT_EQ(topics->error, "");           // an empty error list
}

TEST(PlaylistDetailEntity, AlbumAndTopicPlaylist) {
    auto album = fixture<PlaylistDetailEntity>("album_info.json");
    ASSERT_TRUE(album && album->data && album->data->music && album->data->playlist &&
                album->data->suggestion);
    EXPECT_EQ(album->data->playlist->size(), 4u);
    EXPECT_EQ(album->data->suggestion->size(), 2u);
    EXPECT_EQ(album->data->music->musicId, "1000123");

    auto topic = fixture<PlaylistDetailEntity>("topic_playlist_songs.json");
    ASSERT_TRUE(topic && topic->data);
    EXPECT_EQ(topic->data->playlist->size(), 3u);
    EXPECT_FALSE(topic->data->suggestion);
}

TEST(PlaylistReplies, UserAndTopicPlaylists) {
    auto mine = fixture<ListUserPlayList>("user_playlists.json");
    ASSERT_TRUE(mine);
    ASSERT_EQ(mine->data.size(), 3u);
    EXPECT_EQ(mine->data[0]->playlistId, 7001);  // sent as text
    EXPECT_EQ(mine->data[1]->playlistId, 7002);  // sent as a number
    EXPECT_EQ(mine->data[1]->playlistCatLevel, 1);
    EXPECT_EQ(mine->data[0]->playlistTitle, "Nhạc Chill Cuối Tuần");
    EXPECT_FALSE(mine->data[0]->isPlaylistOnline);  // set by the screen that loads them

    auto topic = fixture<ListPlayListEntity>("topic_playlists.json");
    ASSERT_TRUE(topic && topic->data);
    EXPECT_EQ(topic->data->caption, "Nhạc Trẻ Hot");
    ASSERT_EQ(topic->data->playlist.size(), 3u);
    EXPECT_EQ(topic->data->playlist[0]->playlistUrl, "/nghe-playlist/7001");
    const auto& fallback = topic->data->playlist[2];
    EXPECT_EQ(fallback->playlistTitle, "Top 100 Nhạc Trẻ");
    EXPECT_EQ(fallback->playlistUrl, "/nghe-playlist/7099");
    EXPECT_EQ(fallback->playlistMusicTotal, "0");  // sent as a number: the text reader keeps the default

    auto detail = fixture<UserPlaylistEntity>("user_playlist_detail.json");
    ASSERT_TRUE(detail && detail->data);
    EXPECT_EQ(detail->data->songs.size(), 3u);

    auto bare =
        JsonMapper::mapList<SongEntity>(lvt::testing::readFixture("service/user_playlist_songs.json"));
    ASSERT_TRUE(bare);
    ASSERT_EQ(bare->size(), 3u);
    EXPECT_EQ(bare->at(2)->musicTitle, "Người Lạ Ơi");
}

}  // namespace

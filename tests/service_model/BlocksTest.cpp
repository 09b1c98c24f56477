/*
 * Checks how JSON blocks of home, category and chart replies are mapped to entities. One sample is
 * mapped to many entity types in turn, so each must pick out its own keys and ignore the rest. The
 * sample mixes numbers and text for similar counters, which shows how strict each field is about
 * its type. The chart test starts from raw text instead of parsed JSON.
 */
#include <gtest/gtest.h>

#include "service/JsonMapper.h"
#include "service/model/BXHListCategoryEntity.h"
#include "service/model/CategoryAlbumEntity.h"
#include "service/model/CategoryDownloadEntity.h"
#include "service/model/CategoryHotEntity.h"
#include "service/model/CategoryNewEntity.h"
#include "service/model/HomeAlbumEntity.h"
#include "service/model/HomeCategoryEntity.h"
#include "service/model/HomeNewDownLoadEntity.h"
#include "service/model/HomeNewUploadEntity.h"
#include "service/model/HomeNewVideoEntity.h"
#include "service/model/SongListenRelateEntity.h"

using namespace lvt;

namespace {

// The further blocks of home and category replies: each one's keys, read from one sample.
TEST(ReplyBlocks, CountersWithSongLists) {
    // List lengths differ on purpose, so reading a neighbouring key shows up as a wrong size:
    // "music" has two entries and "music_list" one, "album_old" two and "album_new" one.
    const Json sample = Json::parse(R"({
        "new_total": 3, "new_video_total": 4, "download_total": "5", "hot_total": "6",
        "music": [{"music_id": 1}, {"music_id": 2}], "music_list": [{"music_id": 3}], "music_total": "1",
        "album_new": [{"cover_id": 7}], "album_old": [{}, {}], "album_total": "1", "old_album_total": "2",
        "album_new_total": 1, "album_old_total": 2, "cat_id": "9", "title": "Nhạc Trẻ", "cat_url": "/c/9",
        "vn": {"1": {"cover_id": 11}}, "us": {"2": {}}, "album_vn_total": 1, "album_us_total": 1})");

    auto upload = JsonMapper::mapObject<HomeNewUploadEntity>(sample);
    EXPECT_EQ(upload->newTotal, 3);
    EXPECT_EQ(upload->listMusic.size(), 2u);
    auto video = JsonMapper::mapObject<HomeNewVideoEntity>(sample);
    EXPECT_EQ(video->newVideoTotal, 4);
    EXPECT_EQ(video->listVideo.size(), 2u);  // videos come under "music"
    auto downloads = JsonMapper::mapObject<HomeNewDownLoadEntity>(sample);
    EXPECT_EQ(downloads->downloadTotal, 0);  // text is not an integer
    EXPECT_EQ(downloads->listMusic.size(), 2u);

    auto categoryNew = JsonMapper::mapObject<CategoryNewEntity>(sample);
    EXPECT_FALSE(categoryNew->newTotal);  // a number is not text
    EXPECT_EQ(categoryNew->listNew.size(), 2u);
    // The same "download_total" that gave 0 above is kept here as "5", because this entity's field
    // is text.
    auto categoryDownloads = JsonMapper::mapObject<CategoryDownloadEntity>(sample);
    EXPECT_EQ(categoryDownloads->downloadTotal, "5");
    EXPECT_EQ(categoryDownloads->listDownLoad.size(), 2u);
    auto hot = JsonMapper::mapObject<CategoryHotEntity>(sample);
    EXPECT_EQ(hot->hotTotal, "6");
    EXPECT_EQ(hot->listHot.size(), 2u);

    // The songs come from "music_list", not "music", hence one entry with id 3. The id is the
    // number 3 in the sample and still arrives as text, unlike the total of the category block
    // above.
    auto related = JsonMapper::mapObject<SongListenRelateEntity>(sample);
    EXPECT_EQ(related->musicTotal, "1");
    ASSERT_EQ(related->listSong.size(), 1u);
    EXPECT_EQ(related->listSong[0]->musicId, "3");

    auto albums = JsonMapper::mapObject<CategoryAlbumEntity>(sample);
    EXPECT_EQ(albums->albumTotal, "1");
    EXPECT_EQ(albums->oldAlbumTotal, "2");
    EXPECT_EQ(albums->listAlbumNew.size(), 1u);
    // Empty objects still become entities, so the two "{}" count.
    EXPECT_EQ(albums->listAldumOld.size(), 2u);

    auto category = JsonMapper::mapObject<HomeCategoryEntity>(sample);
    EXPECT_EQ(category->catId, "9");
    EXPECT_EQ(category->title, "Nhạc Trẻ");
    EXPECT_EQ(category->catURL, "/c/9");
    EXPECT_EQ(category->listMusic.size(), 2u);
    EXPECT_EQ(category->listMusicNew.size(), 1u);
    EXPECT_EQ(category->listAlbumNew.size(), 1u);
    // Comes from the number under "album_old_total"; the album block above takes its text "2" from
    // "old_album_total".
    EXPECT_EQ(category->albumOldTotal, 2);
    EXPECT_EQ(category->listAlbumOld.size(), 2u);

    // Regions are objects keyed by position, not arrays: "1" fills the first slot and "2" the
    // second.
    auto regions = JsonMapper::mapObject<HomeAlbumEntity>(sample);
    // Both pointers are dereferenced below, so a missing region has to end the test here.
    ASSERT_TRUE(regions->listAlbumVN && regions->listAlbumUS);
    EXPECT_EQ(regions->listAlbumVN->one->coverId, "11");
    // An empty object is enough to fill a slot.
    EXPECT_TRUE(regions->listAlbumUS->two);
    EXPECT_EQ(regions->albumVNTotal + regions->albumUSTotal, 2);
}

TEST(ReplyBlocks, ChartCategories) {
    auto list = JsonMapper::map<BXHListCategoryEntity>(R"({"category": [
        {"cat_id": "3", "title": "Việt Nam", "cat_level": "1", "cat_url": "/bxh/vn", "music_info": [{}, {}]}]})");
    // The result is checked before use, and the size before the first element is taken.
    ASSERT_TRUE(list);
    ASSERT_EQ(list->listCategory.size(), 1u);
    const auto& chart = *list->listCategory[0];
    EXPECT_EQ(chart.catId, "3");
    EXPECT_EQ(chart.title, "Việt Nam");
    EXPECT_EQ(chart.catLevel, "1");
    EXPECT_EQ(chart.catUrl, "/bxh/vn");
    // Here the songs stand under "music_info", and empty ones count as well.
    EXPECT_EQ(chart.listMusic.size(), 2u);
}

}  // namespace

/*
 * Checks how song JSON is mapped into SongEntity and what the entity's getters derive from its
 * fields. JSON cases go through songFrom and so through JsonMapper, while songWithLabels fills the
 * file list directly, so that quality lookup is tested without parsing. The table-driven tests
 * read each row through a member pointer, or set the fields on a new song. An entity keeps a
 * quality URL after its first read, so the lookup test builds a new song per row and the test of
 * that keeping depends on its order of calls.
 */
#include <gtest/gtest.h>

#include "service/JsonMapper.h"
#include "service/model/SongEntity.h"

using namespace lvt;

namespace {

// A failed mapping is reported with the JSON text, then replaced by a blank song. Callers can
// therefore dereference the result at once, and the remaining cases still run.
std::shared_ptr<SongEntity> songFrom(const char* json) {
    auto song = JsonMapper::mapObject<SongEntity>(Json::parse(json));
    EXPECT_TRUE(song) << json;
    return song ? song : std::make_shared<SongEntity>();
}

std::shared_ptr<SongEntity> songWithLabels(std::initializer_list<const char*> labels) {
    auto song = std::make_shared<SongEntity>();
    for (const char* label : labels) {
        auto file = std::make_shared<FileUrl>();
        file->label = label;
        file->url = std::string("http://127.0.0.1/") + label;
        song->fileUrls.push_back(file);
    }
    return song;
}

TEST(SongEntity, BlankRecordDefaults) {
    const SongEntity blank;
    const SongEntity made("Lạc Trôi", "Sơn Tùng M-TP", "320");
    // Both constructors must leave the same defaults, so the loop compares the two objects against
    // one list. The three values passed to the second are checked after it.
    for (const SongEntity* song : {&blank, &made}) {
        EXPECT_TRUE(song->isOnline);
        EXPECT_EQ(song->songGroup, "Playlist");
        EXPECT_FALSE(song->isAlbum || song->isArtist || song->isPlay || song->isLike || song->isChecked);
        EXPECT_EQ(song->playlist_id, 0);
        EXPECT_EQ(song->count, 0);
        EXPECT_FALSE(song->musicKara);
        EXPECT_TRUE(song->fileUrls.empty());
    }
    EXPECT_EQ(made.musicTitle, "Lạc Trôi");
    EXPECT_EQ(made.musicArtist, "Sơn Tùng M-TP");
    EXPECT_EQ(made.musicBitrate, "320");
}

// The rows pin down the conversions. A blank string becomes empty, but other text keeps its
// spaces, so " 7 " stays " 7 ". Ids accept whole numbers, so 2.0 gives "2" while 2.5, true and
// 1e300 give "". The lowest signed 64-bit value passes and 18446744073709551615, which is above
// that range, does not. The fields cat_id and music_title take strings alone: the number 1 or 5
// leaves them empty. Keys are matched as spelled, including album_aritst.
TEST(SongEntity, ReadersPerField) {
    struct Case {
        const char* json;
        std::string SongEntity::*field;
        const char* expected;
    } cases[] = {
        {R"({"music_id": 12345})", &SongEntity::musicId, "12345"},
        {R"({"music_id": "12345"})", &SongEntity::musicId, "12345"},
        {R"({"music_id": "  "})", &SongEntity::musicId, ""},
        {R"({"music_id": " 7 "})", &SongEntity::musicId, " 7 "},
        {R"({"cat_id": 1})", &SongEntity::catId, ""},
        {R"({"cat_id": "1"})", &SongEntity::catId, "1"},
        {R"({"music_title": "  Em Của Ngày Hôm Qua "})", &SongEntity::musicTitle, "  Em Của Ngày Hôm Qua "},
        {R"({"music_title": null})", &SongEntity::musicTitle, ""},
        {R"({"music_title": 5})", &SongEntity::musicTitle, ""},
        {R"({"artist_id": 7})", &SongEntity::artistId, "7"},
        {R"({"id": 0})", &SongEntity::id, "0"},
        {R"({"id": 2.0})", &SongEntity::id, "2"},
        {R"({"id": 2.5})", &SongEntity::id, ""},
        {R"({"id": true})", &SongEntity::id, ""},
        {R"({"id": 1e300})", &SongEntity::id, ""},
        {R"({"id": 18446744073709551615})", &SongEntity::id, ""},
        {R"({"cover_id": -9223372036854775808})", &SongEntity::coverId, "-9223372036854775808"},
        {R"({"album_aritst": "Mỹ Tâm"})", &SongEntity::albumArtist, "Mỹ Tâm"},
        {R"({"music_deleted": "0"})", &SongEntity::musicDelete, "0"},
        {R"({"artist_nickname": 2019})", &SongEntity::artistName, "2019"},
        {R"({"cover_thumb_url": "t.jpg"})", &SongEntity::coverThumb, "t.jpg"},
        {R"({"music_downloads_today": "3"})", &SongEntity::musicDownloadToday, "3"},
    };
    for (const auto& c : cases) {
        // get() is needed because shared_ptr has no ->* operator. The temporary song lives until
        // the comparison has finished, so the raw pointer stays valid.
        EXPECT_EQ(songFrom(c.json).get()->*c.field, c.expected) << c.json;
    }
}

// The flags follow from the mapped text being non-blank. The number 7 is first turned into "7" and
// then sets isArtist, while a string holding just a newline does not.
TEST(SongEntity, AlbumAndArtistFlags) {
    EXPECT_FALSE(songFrom(R"({"album_url": "  "})")->isAlbum);
    EXPECT_TRUE(songFrom(R"({"album_url": "/album/1"})")->isAlbum);
    auto artist = songFrom(R"({"artist_id": 7})");
    EXPECT_EQ(artist->artistId, "7");
    EXPECT_TRUE(artist->isArtist);
    EXPECT_FALSE(songFrom(R"({"artist_id": "\n"})")->isArtist);
}

TEST(SongEntity, NestedKaraokeAndFiles) {
    auto song = songFrom(R"({"music_kara": {"music_lyric_karaoke": "[00:01.00]Anh"},
        "file_urls": [{"url": "u1", "label": "128kbps", "size": "3 MB", "type": "mp3"}]})");
    // ASSERT rather than EXPECT, because the next line dereferences the pointer; the size check
    // below guards the index in the same way.
    ASSERT_TRUE(song->musicKara);
    EXPECT_EQ(song->musicKara->musicKara, "[00:01.00]Anh");
    ASSERT_EQ(song->fileUrls.size(), 1u);
    EXPECT_EQ(song->fileUrls[0]->size, "3 MB");
    EXPECT_EQ(song->fileUrls[0]->type, "mp3");

    // A value of the wrong shape leaves its own field empty without failing the whole song, since
    // songFrom still expects a mapped object.
    EXPECT_FALSE(songFrom(R"({"music_kara": "text"})")->musicKara);
    EXPECT_TRUE(songFrom(R"({"file_urls": {"url": "x"}})")->fileUrls.empty());
    // One element that is not an object empties the whole list, even though the element before it
    // is valid.
    EXPECT_TRUE(songFrom(R"({"file_urls": [{"url": "x"}, 3]})")->fileUrls.empty());
}

// A getter returns the URL of the file with its exact label, otherwise that of the first file, and
// "" when there are no files. Matching is case-sensitive: with "m4a" and "320KBPS", file320Url
// finds no "320kbps" and falls back to "m4a".
TEST(SongEntity, QualityLookupAndFallback) {
    struct Case {
        std::initializer_list<const char*> labels;
        std::string (SongEntity::*getter)() const;
        const char* expected;  // label of the file whose url is expected; "" for none
    } cases[] = {
        {{}, &SongEntity::fileUrl, ""},
        {{}, &SongEntity::file1080pUrl, ""},
        {{"320kbps"}, &SongEntity::file320Url, "320kbps"},
        {{"320kbps"}, &SongEntity::fileUrl, "320kbps"},
        {{"320kbps"}, &SongEntity::file32Url, "320kbps"},
        {{"320kbps"}, &SongEntity::file720pUrl, "320kbps"},
        {{"128kbps", "320kbps", "m4a"}, &SongEntity::fileUrl, "128kbps"},
        {{"128kbps", "320kbps", "m4a"}, &SongEntity::file320Url, "320kbps"},
        {{"128kbps", "320kbps", "m4a"}, &SongEntity::fileM4aUrl, "m4a"},
        {{"128kbps", "320kbps", "m4a"}, &SongEntity::fileLossLessUrl, "128kbps"},
        {{"m4a", "320KBPS"}, &SongEntity::file320Url, "m4a"},
        {{"360p", "180p", "1080p", "720p"}, &SongEntity::file180pUrl, "180p"},
        {{"360p", "180p", "1080p", "720p"}, &SongEntity::file360pUrl, "360p"},
        {{"360p", "180p", "1080p", "720p"}, &SongEntity::file720pUrl, "720p"},
        {{"360p", "180p", "1080p", "720p"}, &SongEntity::file1080pUrl, "1080p"},
        {{"128kbps", "32kbps", "flac"}, &SongEntity::file32Url, "32kbps"},
        {{"128kbps", "32kbps", "flac"}, &SongEntity::fileLossLessUrl, "flac"},
    };
    for (const auto& c : cases) {
        auto song = songWithLabels(c.labels);
        // An empty expected label means no URL at all, so the host prefix must not be added to it.
        const std::string expected = *c.expected ? std::string("http://127.0.0.1/") + c.expected : "";
        // The inner parentheses are required, because a call binds tighter than the .* operator.
        EXPECT_EQ(((*song).*c.getter)(), expected) << c.expected;
    }
    EXPECT_EQ(songWithLabels({})->urlForLabel("m4a"), "");
    // The result comes from "b" and not from the first file. Both duplicates have the same URL, so
    // this does not tell which of them was taken.
    EXPECT_EQ(songWithLabels({"a", "b", "b"})->urlForLabel("b"), "http://127.0.0.1/b");
}

TEST(SongEntity, QualityUrlIsKeptAfterFirstRead) {
    // One song is used throughout and the order of reads is the point: each getter keeps its own
    // value, and even an empty first result is kept.
    SongEntity song;
    EXPECT_EQ(song.fileUrl(), "");
    song.fileUrls = songWithLabels({"128kbps"})->fileUrls;
    EXPECT_EQ(song.fileUrl(), "");                             // kept from the first read
    EXPECT_EQ(song.file320Url(), "http://127.0.0.1/128kbps");  // first read now
    song.fileUrls.clear();
    EXPECT_EQ(song.file320Url(), "http://127.0.0.1/128kbps");
    EXPECT_EQ(song.urlForLabel("128kbps"), "");  // never kept

    song.setFileM4aUrl("/local/a.m4a");
    EXPECT_EQ(song.fileM4aUrl(), "/local/a.m4a");
    // Replaces the empty value kept since the first read, whereas the M4A setter above ran before
    // its getter had been read.
    song.setFileUrl("/local/b.mp3");
    EXPECT_EQ(song.fileUrl(), "/local/b.mp3");
}

// A non-blank type is returned as it is, spaces included. Otherwise a catId of exactly "1" means
// "video" and anything else "music", so " 1" gives "music".
TEST(SongEntity, KindText) {
    struct Case {
        const char* type;
        const char* catId;
        const char* expected;
    } cases[] = {
        {"", "1", "video"},         {"", "2", "music"},      {"", " 1", "music"}, {"  ", "1", "video"},
        {" video ", "", " video "}, {"music", "1", "music"}, {"", "", "music"},
    };
    for (const auto& c : cases) {
        SongEntity song;
        song.type = c.type;
        song.catId = c.catId;
        EXPECT_EQ(song.kindText(), c.expected) << "type '" << c.type << "' cat '" << c.catId << "'";
    }
    EXPECT_EQ(songFrom(R"({"type": 2})")->kindText(), "2");
}

// The key comes from the first non-blank field in the order id, musicId, videoId, artistId,
// reduced to its numeric characters. With a blank id and musicId, "v9" wins over "a8" and gives
// "9"; "ar-3-1" gives "31".
TEST(SongEntity, KeyId) {
    struct Case {
        const char* id;
        const char* musicId;
        const char* videoId;
        const char* artistId;
        const char* expected;
    } cases[] = {
        {"", "ab-42", "", "", "42"}, {"", "", "", "", ""},        {" ", "\n", "\t", "", ""},
        {"17", "42", "", "", "17"},  {"  ", "", "v9", "a8", "9"}, {"", "", "", "ar-3-1", "31"},
        {"x", "42", "", "", ""},   // the first non-blank wins even without digits
        {"١٢", "", "", "", "١٢"},  // Arabic-Indic digits are numeric characters
        {"n²½", "", "", "", "²½"},
    };
    for (const auto& c : cases) {
        SongEntity song;
        song.id = c.id;
        song.musicId = c.musicId;
        song.videoId = c.videoId;
        song.artistId = c.artistId;
        EXPECT_EQ(song.keyId(), c.expected) << c.id << "|" << c.musicId;
    }
}

}  // namespace

// Downloaded songs and videos and the device-library songs: storing, the lists and their order, the
// artist and album groups, and deletion with everything that hangs on a song.

#include "database/DatabaseTestSupport.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/SongHistoryService.h"
#include "database/SongRowFields.h"
#include "foundation/Log.h"
#include "mediaplayer/MPMediaLibrary.h"
#include "support/TestSupport.h"

namespace lvt::testing {
namespace {

// Runs OfflineSongService against the database that DatabaseTest prepares for each test. A test
// stores entries through store(), reads them back through the service's lists or lookups, and
// turns to plain SQL where the table itself matters. The category passed to song() decides where a
// row shows up: "2" is a downloaded song, "1" a video and "3" a song of the device library, which
// is listed among the downloaded songs too. The deletion tests at the end add playlist links,
// history rows and files, then check what is left of each.
class OfflineSongTest : public DatabaseTest {
  protected:
    // The base set-up runs first, so the shared service is not asked for before the test's
    // database has been prepared.
    void SetUp() override {
        DatabaseTest::SetUp();
        offline = OfflineSongService::shared();
    }

    // Unwraps the new row's id without checking it, so it suits only entries that insert accepts.
    int64_t store(const SongEntity& entry) { return *offline->insert(entry); }

    // A device song differs from a download in three ways: category "3", the music id "0", and a
    // library URL in localUrl where a download has a path below the documents folder.
    static SongEntity deviceSong(const std::string& title, const std::string& artist,
                                 const std::string& url) {
        SongEntity entry = song(title, artist, "3");
        entry.musicId = "0";
        entry.localUrl = url;
        return entry;
    }

    std::shared_ptr<OfflineSongService> offline;
};

TEST_F(OfflineSongTest, InsertStoresEveryTextFieldTrimmed) {
    SongEntity entry;
    // Each field gets its own column name as its value, so two columns swapped on the way in or
    // out would show up. Walking the shared field table also covers a text column added later. The
    // title, for example, goes in as "  musicTitle" with a newline and has to come back as
    // "musicTitle".
    for (const SongTextField& f : SongRowFields::textFields()) {
        entry.*f.member = std::string("  ") + f.column + "\n";
    }
    const int64_t id = store(entry);
    const auto songs = offline->getDownloadedSongs();
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0]->id, std::to_string(id));
    for (const SongTextField& f : SongRowFields::textFields()) {
        EXPECT_EQ((*songs[0]).*f.member, f.column);
    }
    EXPECT_FALSE(songs[0]->isOnline);

    store(SongEntity());  // empty fields are stored as empty texts
    // In SQL a NULL does not equal '', so the count would be 0 if empty fields were stored as
    // NULL.
    EXPECT_EQ(texts("SELECT count(*) FROM OfflineSong WHERE musicTitle = '' AND localImg = ''"),
              (std::vector<std::string>{"1"}));
}

TEST_F(OfflineSongTest, AwkwardTextsRoundTripUnchanged) {
    // Quotes, a semicolon, SQL keywords, LIKE wildcards and multi-byte characters would each upset
    // a statement put together from raw text.
    const std::vector<std::string> titles{"Anh's \"song\"",  "a; DROP TABLE OfflineSong; --",
                                          "SELECT * FROM x", "Nơi này có anh – Sơn Tùng",
                                          "100% _wild_ %",   "emoji 🎵"};
    for (const auto& title : titles) {
        // The same text serves as title, artist, album and, below, music id, so it passes through
        // the insert and through the conditions of both lookups. The bitrate "320" asked for later
        // is the one song() fills in.
        SongEntity entry = song(title, title, "2", title);
        entry.musicId = title;
        store(entry);
    }
    const auto songs = offline->getDownloadedSongs();
    ASSERT_EQ(songs.size(), titles.size());
    for (const auto& title : titles) {
        SCOPED_TRACE(title);
        EXPECT_TRUE(offline->existsSong(title, title, "320"));
        // The probe carries only a category and an album. Each text was stored once as an album,
        // so exactly one row may come back.
        const auto album = offline->getSongsOfAlbum(song("", "", "2", title));
        ASSERT_EQ(album.size(), 1u);
        EXPECT_EQ(album[0]->musicTitle, title);
        EXPECT_EQ(album[0]->musicArtist, title);
    }
    // The table still exists with one row for each title, so the statement-like texts were kept as
    // data and not run.
    EXPECT_EQ(count("OfflineSong"), static_cast<int64_t>(titles.size()));
}

TEST_F(OfflineSongTest, ListsSplitRowKindsAndSortByteWise) {
    for (const char* title : {"b", "Ánh", "A", "a", "Z"}) {
        store(song(title));
    }
    store(deviceSong("Máy", "Ca sĩ", "ipod-library://item/item.mp3?id=1"));
    store(song("Video B", "Ca sĩ", "1"));
    store(song("Video A", "Ca sĩ", "1"));

    // Titles are ordered by their UTF-8 bytes: "A" is 0x41, "M" 0x4D, "Z" 0x5A, "a" 0x61, "b"
    // 0x62, and "Á" starts with 0xC3 and comes last. An alphabetical collation would put "a" next
    // to "A" and "Ánh" near them.
    EXPECT_EQ(field(offline->getDownloadedSongs(), &SongEntity::musicTitle),
              (std::vector<std::string>{"A", "Máy", "Z", "a", "b", "Ánh"}));
    EXPECT_EQ(field(offline->getDownloadedVideos(), &SongEntity::musicTitle),
              (std::vector<std::string>{"Video A", "Video B"}));
    EXPECT_EQ(field(offline->getItunesList(), &SongEntity::musicTitle), (std::vector<std::string>{"Máy"}));
}

TEST_F(OfflineSongTest, ExistsSongNeedsTheSameIdArtistAndBitrate) {
    SongEntity entry = song("Bài", "Ca sĩ");
    entry.musicId = "42";
    entry.musicBitrate = "320";
    store(entry);
    EXPECT_TRUE(offline->existsSong("42", "Ca sĩ", "320"));
    // Each refused lookup differs from the stored row in one value only: the bitrate, the case of
    // one letter in the artist, or the id.
    EXPECT_FALSE(offline->existsSong("42", "Ca sĩ", "500"));
    EXPECT_FALSE(offline->existsSong("42", "Ca Sĩ", "320"));
    EXPECT_FALSE(offline->existsSong("43", "Ca sĩ", "320"));
}

TEST_F(OfflineSongTest, ArtistsAreSplitCountedAndSorted) {
    // Commas and semicolons both separate names, and blanks around a name are dropped. B is
    // counted once in "A, B", once in "B; C" and twice in "B;B", which makes 4. The entry " ; ,"
    // holds separators only and yields no artist.
    for (const char* artist : {"A, B", "B; C", "X, Y;Z", "B;B", " ; ,", "Ánh"}) {
        store(song("t", artist));
    }
    // A video by A must not count, so A stays at 1.
    store(song("video", "A", "1"));

    // The capture has to exist before getArtists runs, because the check at the end looks for the
    // counted pairs in the log.
    Foundation::LogCapture output;
    const auto artists = offline->getArtists();
    EXPECT_EQ(field(artists, &SongEntity::musicArtist),
              (std::vector<std::string>{"A", "B", "C", "X", "Y", "Z", "Ánh"}));
    std::vector<int> counts;
    for (const auto& artist : artists) {
        counts.push_back(artist->count);
        EXPECT_FALSE(artist->isOnline);
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 4, 1, 1, 1, 1, 1}));
    EXPECT_NE(output.text().find("[\"B\", 4]"), std::string::npos);
}

TEST_F(OfflineSongTest, AlbumsGroupSongsWithAnAlbum) {
    for (const char* title : {"1", "2", "3"}) {
        store(song(title, "Ca sĩ", "2", "Ba bài"));
    }
    store(song("4", "Ca sĩ", "2", "Album 'một'"));
    // A song without an album forms no group, and the video below forms none either, so two albums
    // remain out of six rows.
    store(song("5", "Ca sĩ", "2", ""));
    store(song("6", "Ca sĩ", "1", "Video"));

    const auto albums = offline->getAlbums();
    // "Album 'một'" was stored after "Ba bài" but is listed first, so the groups follow the album
    // name and not the order of storing.
    EXPECT_EQ(field(albums, &SongEntity::musicAlbum), (std::vector<std::string>{"Album 'một'", "Ba bài"}));
    ASSERT_EQ(albums.size(), 2u);
    EXPECT_EQ(albums[1]->count, 3);
    EXPECT_EQ(albums[1]->musicArtist, "Ca sĩ");
    EXPECT_EQ(coverBitmap(*albums[1]), defaultBitmap);
    EXPECT_EQ(field(offline->getSongsOfAlbum(song("", "", "2", "Ba bài")), &SongEntity::musicTitle),
              (std::vector<std::string>{"1", "2", "3"}));
    // An empty album name finds nothing, although song "5" is stored with exactly that album.
    EXPECT_TRUE(offline->getSongsOfAlbum(song("", "", "2", "")).empty());
    EXPECT_TRUE(offline->getSongsOfAlbum(song("", "", "2", "Video")).empty());
}

TEST_F(OfflineSongTest, StoredCoversAreLoadedFromDocumentsOnly) {
    std::filesystem::create_directories(documents() / "images");
    std::filesystem::copy_file(fixturePath("uikit/pixels.png"), documents() / "images" / "a.png");
    writeFile(documents() / "images" / "text.png", "not an image");
    // This is a real image, so the "../outside.png" case can fail only because of where the file
    // lies, not because of what it holds.
    std::filesystem::copy_file(fixturePath("uikit/pixels.png"), testDataFolder() / "outside.png");
    struct Case {
        const char* localImg;
        bool ownImage;
    };
    for (const Case& c : std::vector<Case>{{"images/a.png", true},
                                           {"", false},
                                           {"images/missing.png", false},
                                           {"images/text.png", false},
                                           {"../outside.png", false}}) {
        SCOPED_TRACE(c.localImg);
        // Emptying the table leaves one row in each round, so at(0) is the row of the current
        // case.
        raw().exec("DELETE FROM OfflineSong");
        SongEntity entry = song("Bài");
        entry.localImg = c.localImg;
        store(entry);
        const auto image = coverBitmap(*offline->getDownloadedSongs().at(0));
        // Whatever is wrong with the stored path, a downloaded song still gets a picture: the
        // default one takes over and the cover is never null.
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image != defaultBitmap, c.ownImage);
    }
}

TEST_F(OfflineSongTest, DeviceSongsTakeTheLibrarysArtwork) {
    // The library fixture must be loaded before the query below, which takes the URL of its first
    // item.
    ASSERT_TRUE(MediaPlayer::MPMediaLibrary::defaultMediaLibrary().loadFixture(
        fixturePath("mediaplayer/library.json")));
    const auto items = *MediaPlayer::MPMediaQuery::songs().items();
    const std::string withArtwork = items[0]->assetURL->absoluteString();
    store(deviceSong("Nơi này có anh", "Sơn Tùng M-TP", withArtwork));
    store(deviceSong("Bài không ảnh", "", "ipod-library://item/item.m4a?id=77"));

    const auto songs = offline->getItunesList();
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs[0]->musicTitle, "Bài không ảnh");
    // A device song without artwork has no cover at all; it does not fall back to the default
    // picture as a download does.
    EXPECT_EQ(coverBitmap(*songs[0]), nullptr);
    ASSERT_NE(coverBitmap(*songs[1]), nullptr);
    EXPECT_EQ(coverBitmap(*songs[1])->width(), 20);

    const auto found = offline->checkExistediTunesSong("Nơi này có anh", "Sơn Tùng M-TP");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->localUrl, withArtwork);
    EXPECT_EQ(found->catId, "3");
    EXPECT_NE(coverBitmap(*found), nullptr);
    // One trailing space is enough to miss, so the lookup compares the title as given and does not
    // trim it.
    EXPECT_EQ(offline->checkExistediTunesSong("Nơi này có anh ", "Sơn Tùng M-TP"), nullptr);
    store(song("Nơi này có anh", "Sơn Tùng M-TP", "2"));  // a download is no device song
    // Only the download with the same title and artist is left now, so a hit would mean that the
    // lookup ignores the category.
    raw().exec("DELETE FROM OfflineSong WHERE catId = '3'");
    EXPECT_EQ(offline->checkExistediTunesSong("Nơi này có anh", "Sơn Tùng M-TP"), nullptr);
}

// Gives the deletion tests a song with everything that hangs on it, next to a foreign link and a
// foreign history row that must survive.
class OfflineDeleteTest : public OfflineSongTest {
  protected:
    // A downloaded song with its media and cover files, two playlist links and a history row.
    int64_t download(const std::string& media, const std::string& cover) {
        SongEntity entry = song("Bài tải", "Ca sĩ");
        entry.localUrl = media;
        entry.localImg = cover;
        const int64_t id = store(entry);
        PlaylistDetailService::shared()->insert("1", id);
        PlaylistDetailService::shared()->insert("2", id);
        // This link shares playlist "2" but points to another song id, so deleting by playlist
        // instead of by song would lose it.
        PlaylistDetailService::shared()->insert("2", id + 100);
        SongHistoryService::shared()->insert(entry);
        // Same artist, other title: clearing the history by artist alone would remove this row
        // too.
        SongHistoryService::shared()->insert(song("Khác", "Ca sĩ"));
        return id;
    }
};

TEST_F(OfflineDeleteTest, RemovesTheRowLinksHistoryAndFiles) {
    writeFile(documents() / "mp3" / "a.mp3", "audio");
    writeFile(documents() / "images" / "a.jpg", "cover");
    const int64_t id = download("mp3/a.mp3", "images/a.jpg");

    EXPECT_EQ(offline->deleteSong(id), 1);
    EXPECT_EQ(count("OfflineSong"), 0);
    EXPECT_EQ(texts("SELECT song_id FROM PlaylistDetail"),
              (std::vector<std::string>{std::to_string(id + 100)}));
    EXPECT_EQ(field(SongHistoryService::shared()->getSongs(), &SongEntity::musicTitle),
              (std::vector<std::string>{"Khác"}));
    EXPECT_FALSE(std::filesystem::exists(documents() / "mp3" / "a.mp3"));
    EXPECT_FALSE(std::filesystem::exists(documents() / "images" / "a.jpg"));
}

TEST_F(OfflineDeleteTest, AnUnknownOrMissingIdChangesNothing) {
    writeFile(documents() / "mp3" / "a.mp3", "audio");
    const int64_t id = download("mp3/a.mp3", "");
    // No song and no link uses id + 1; the foreign link uses id + 100. The absent id below must be
    // just as harmless and not select some default row.
    EXPECT_EQ(offline->deleteSong(id + 1), 0);
    EXPECT_EQ(offline->deleteSong(std::nullopt), 0);
    EXPECT_EQ(count("OfflineSong"), 1);
    EXPECT_EQ(count("PlaylistDetail"), 3);
    EXPECT_EQ(count("SongHistory"), 2);
    EXPECT_TRUE(std::filesystem::exists(documents() / "mp3" / "a.mp3"));
}

TEST_F(OfflineDeleteTest, AFileAlreadyGoneOrADeviceSongStillCountsAsDeleted) {
    writeFile(documents() / "images" / "b.jpg", "cover");
    // The media file is never written, so only the cover is there to remove. The missing file must
    // neither lower the result nor stop the cover's removal.
    const int64_t id = download("mp3/gone.mp3", "images/b.jpg");
    Foundation::LogCapture output;
    EXPECT_EQ(offline->deleteSong(id), 1);
    EXPECT_FALSE(std::filesystem::exists(documents() / "images" / "b.jpg"));

    // The URL of a device song names no file in the documents folder, so its row and links go
    // without any file step being reported as failed.
    const int64_t device = store(deviceSong("Máy", "Ca sĩ", "ipod-library://item/item.mp3?id=5"));
    PlaylistDetailService::shared()->insert("1", device);
    EXPECT_EQ(offline->deleteSong(device), 1);
    EXPECT_FALSE(PlaylistDetailService::shared()->contains(std::to_string(device), "1"));
    // The capture spans both deletions, so neither of them may log a failure.
    EXPECT_EQ(output.text(), "");
}

TEST_F(OfflineDeleteTest, APathOutsideDocumentsIsNeverRemoved) {
    const auto outside = testDataFolder() / "outside.txt";
    writeFile(outside, "keep");
    writeFile(documents() / "images" / "c.jpg", "cover");
    const int64_t id = download("../outside.txt", "images/c.jpg");
    Foundation::LogCapture output;
    // The result is 0 although the row is gone by then, so 0 does not prove that the database is
    // unchanged. Compare the unknown id above, where 0 comes with every row still in place.
    EXPECT_EQ(offline->deleteSong(id), 0);
    EXPECT_EQ(output.text(), "delete row song failed\n");
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_EQ(count("OfflineSong"), 0);  // the row and its links went before the files
}

}  // namespace
}  // namespace lvt::testing

// Offline playlists and the songs linked to them.

#include "database/DatabaseTestSupport.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "support/TestSupport.h"

namespace lvt::testing {
namespace {

// Covers playlists and their link rows, with songs stored through OfflineSongService so that links
// have something to point to. PlaylistService keeps names and counts, while PlaylistDetailService
// adds, finds and removes the links between a playlist and a song. The rule behind many cases is
// that a link holds its playlist id as text and its song id as a number. So "7" and "07" are
// different playlists, while "5" and "+5" are the same song. Song ids that cannot be read, or are
// absent, become song 0.
class PlaylistTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        offline = OfflineSongService::shared();
        playlists = PlaylistService::shared();
        details = PlaylistDetailService::shared();
    }

    int64_t store(const SongEntity& entry) { return *offline->insert(entry); }

    // Shows each link as "playlist:song" in the order of insertion. The playlist id appears
    // exactly as stored, which keeps "07:1" apart from "7:1".
    std::vector<std::string> linkRows() {
        return texts("SELECT playlist_id || ':' || song_id FROM PlaylistDetail ORDER BY id");
    }

    std::shared_ptr<OfflineSongService> offline;
    std::shared_ptr<PlaylistService> playlists;
    std::shared_ptr<PlaylistDetailService> details;
};

TEST_F(PlaylistTest, PlaylistsListInCreationOrderWithTheirLinkCounts) {
    const int64_t zeta = *playlists->insert("Zeta");
    const int64_t alpha = *playlists->insert("alpha");
    // Playlist names are stored untrimmed, so this is a third playlist and not a second "alpha".
    const int64_t padded = *playlists->insert(" alpha ");
    const int64_t first = store(song("Một"));
    const int64_t second = store(song("Hai"));
    details->insert(std::to_string(alpha), first);
    details->insert(std::to_string(alpha), first);  // twice: counted twice
    details->insert(std::to_string(alpha), second);
    details->insert(std::to_string(alpha), std::nullopt);  // song 0: not counted
    details->insert(std::to_string(zeta), second);

    const auto list = playlists->listWithCounts();
    ASSERT_EQ(list.size(), 3u);
    // Creation order is neither byte order nor alphabetical order: sorting by bytes would put "
    // alpha " before "Zeta".
    EXPECT_EQ(field(list, &PlaylistEntity::name), (std::vector<std::string>{"Zeta", "alpha", " alpha "}));
    EXPECT_EQ(list[0]->num_song, 1);
    // "alpha" has four links, first, first, second and song 0, and the last one is left out.
    EXPECT_EQ(list[1]->num_song, 3);
    EXPECT_EQ(list[2]->num_song, 0);
    // The list fills the row id in twice, as text in id and as a number in playlistId.
    EXPECT_EQ(list[1]->id, std::to_string(alpha));
    EXPECT_EQ(list[1]->playlistId, alpha);
    EXPECT_EQ(list[2]->playlistId, padded);
}

// The counts of every playlist come from one pass that finds each playlist's links through the index on
// the link's playlist id, compared as the text the column holds.
TEST_F(PlaylistTest, CountsMatchThePlaylistIdAsTextThroughTheIndex) {
    const int64_t id = *playlists->insert("Năm");
    const int64_t empty = *playlists->insert("Trống");
    const int64_t songId = store(song("Bài"));
    // All five texts would equal the id if compared as numbers. With id 1 they are "1", "1", "01",
    // "1.0" and " 1", and only the first two match as text, so the expected count is 2.
    const struct {
        std::string linkText;
        bool counted;
    } cases[] = {
        {std::to_string(id), true},        {std::to_string(id), true},
        {"0" + std::to_string(id), false}, {std::to_string(id) + ".0", false},
        {" " + std::to_string(id), false},
    };
    for (const auto& entry : cases)
        details->insert(entry.linkText, songId);

    int expected = 0;
    for (const auto& entry : cases)
        expected += entry.counted ? 1 : 0;
    const auto list = playlists->listWithCounts();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->playlistId, id);
    EXPECT_EQ(list[0]->num_song, expected);
    // A playlist without links must still be listed, with the count 0, and not drop out of the
    // joined result.
    EXPECT_EQ(list[1]->playlistId, empty);
    EXPECT_EQ(list[1]->num_song, 0);

    SQLite::Database db = raw();
    // The plan is asked for the service's own query text, so a change to that query is checked
    // here as well.
    SQLite::Statement plan(db, "EXPLAIN QUERY PLAN " + PlaylistService::countsQuery());
    std::string steps;
    while (plan.executeStep())
        steps += plan.getColumn(3).getString() + "\n";
    // A covering index answers the count from the index alone, without reading the link table. The
    // collected steps are printed if the check fails.
    EXPECT_NE(steps.find("USING COVERING INDEX PlaylistDetail_playlist_id_song_id"), std::string::npos)
        << steps;
}

TEST_F(PlaylistTest, NamesAreComparedExactly) {
    // The same name is inserted twice, and both inserts succeed, so names are not unique and
    // callers who want that must ask nameExists first.
    const int64_t first = *playlists->insert("Nhạc 'buồn'; DROP TABLE Playlist");
    *playlists->insert("Nhạc 'buồn'; DROP TABLE Playlist");
    EXPECT_TRUE(playlists->nameExists("Nhạc 'buồn'; DROP TABLE Playlist"));
    EXPECT_FALSE(playlists->nameExists("nhạc 'buồn'; drop table playlist"));
    EXPECT_FALSE(playlists->nameExists("Nhạc 'buồn'; DROP TABLE Playlist "));

    const auto found = playlists->find("Nhạc 'buồn'; DROP TABLE Playlist");
    ASSERT_NE(found, nullptr);
    // Of two playlists with the same name, find returns the one created first.
    EXPECT_EQ(found->playlistId, first);
    // Only playlistId is filled in here; the text id stays empty, unlike in the list with counts.
    EXPECT_EQ(found->id, "");
    EXPECT_EQ(playlists->find("Khác"), nullptr);
}

TEST_F(PlaylistTest, RenameAndDeleteReportTheRowsTheyTouched) {
    const int64_t id = *playlists->insert("Cũ");
    const int64_t kept = *playlists->insert("Giữ");
    const int64_t songId = store(song("Bài"));
    details->insert(std::to_string(id), songId);
    details->insert(std::to_string(kept), songId);

    EXPECT_EQ(playlists->update("Mới", id), 1);
    // No playlist has the id 999, so the rename touches nothing and reports 0.
    EXPECT_EQ(playlists->update("Mới", 999), 0);
    EXPECT_TRUE(playlists->nameExists("Mới"));

    EXPECT_EQ(playlists->delete_(999), 0);
    // A deletion that finds no playlist must leave the links of the others alone.
    EXPECT_EQ(linkRows().size(), 2u);
    EXPECT_EQ(playlists->delete_(id), 1);
    // Both playlists held the same song, so only the playlist id can tell which link had to go.
    EXPECT_EQ(linkRows(), (std::vector<std::string>{std::to_string(kept) + ":" + std::to_string(songId)}));
    EXPECT_EQ(offline->getDownloadedSongs().size(), 1u);  // the song stays
}

TEST_F(PlaylistTest, ContainsReadsTheSongIdAsANumberAndThePlaylistIdAsText) {
    details->insert("12", 5);
    EXPECT_TRUE(details->contains("5", "12"));
    EXPECT_TRUE(details->contains("+5", "12"));
    EXPECT_FALSE(details->contains("5", "012"));
    EXPECT_FALSE(details->contains("6", "12"));
    // "x" is read as song 0, and no link to song 0 exists yet; the same question is answered with
    // true once one has been added below.
    EXPECT_FALSE(details->contains("x", "12"));
    details->insert("12", std::nullopt);
    EXPECT_TRUE(details->contains("x", "12"));  // both read as song 0
}

TEST_F(PlaylistTest, DeletingLinksBySongText) {
    struct Case {
        const char* songId;
        int64_t removed;
        std::vector<std::string> left;
    };
    // Blank text removes nothing: read as a number it would become song 0 and take the link "1:0"
    // with it, as "abc" does. The text " 12" shows that a leading blank is not skipped, so song 12
    // keeps its links.
    const std::vector<Case> cases{
        {"   ", 0, {"1:12", "2:12", "1:0", "3:7"}},
        {"12", 2, {"1:0", "3:7"}},
        {" 12", 1, {"1:12", "2:12", "3:7"}},  // not a number: song 0
        {"abc", 1, {"1:12", "2:12", "3:7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.songId);
        // Each round needs the same four links, since the round before has removed some of them.
        raw().exec("DELETE FROM PlaylistDetail");
        details->insert("1", 12);
        details->insert("2", 12);
        details->insert("1", 0);
        details->insert("3", 7);
        EXPECT_EQ(details->delete_(c.songId), c.removed);
        EXPECT_EQ(linkRows(), c.left);
    }
}

TEST_F(PlaylistTest, DeletingLinksByPlaylistSongAndRowId) {
    details->insert("7", 1);
    details->insert("07", 1);
    const int64_t single = *details->insert("8", 2);
    details->insert("8", 3);
    // The number 7 is matched as the text "7", so the link of "07" stays.
    EXPECT_EQ(details->deletePlaylist(7), 1);
    EXPECT_EQ(linkRows(), (std::vector<std::string>{"07:1", "8:2", "8:3"}));
    // Only "07:1" is left for song 1, as "7:1" went with its playlist; hence 1 and not 2.
    EXPECT_EQ(details->deleteSong(1), 1);
    EXPECT_EQ(details->deleteById(single), 1);
    EXPECT_EQ(details->deleteById(single), 0);
    EXPECT_EQ(linkRows(), (std::vector<std::string>{"8:3"}));
}

TEST_F(PlaylistTest, SongsOfAPlaylistComeWithTheirLinkRows) {
    const int64_t a = store(song("A", "Ca sĩ", "2", "Album"));
    const int64_t b = store(song("B"));
    const int64_t gone = store(song("Gone"));
    const int64_t linkA = *details->insert("12", a);
    details->insert("12", b);
    details->insert("12", b);
    details->insert("12", gone);
    details->insert("12", std::nullopt);
    details->insert("13", a);
    // The row is removed with plain SQL because deleteSong would take the link along, and the test
    // needs a link whose song is missing.
    raw().exec("DELETE FROM OfflineSong WHERE id = " + std::to_string(gone));

    const auto songs = details->songsOfPlaylist("12");
    // Playlist "12" has five links. The link to the missing song and the one to song 0 find no
    // row, which leaves A once and B twice.
    ASSERT_EQ(songs.size(), 3u);
    EXPECT_EQ(field(songs, &SongEntity::musicTitle), (std::vector<std::string>{"A", "B", "B"}));
    // The link's own row id comes with the song, so one of several links to the same song can be
    // removed with deleteById.
    EXPECT_EQ(songs[0]->playlist_detail_id, linkA);
    EXPECT_EQ(songs[0]->playlist_id, 12);
    EXPECT_EQ(songs[0]->id, std::to_string(a));
    EXPECT_EQ(songs[0]->musicAlbum, "Album");
    EXPECT_FALSE(songs[0]->isOnline);
    EXPECT_EQ(coverBitmap(*songs[0]), defaultBitmap);
    EXPECT_TRUE(details->songsOfPlaylist("012").empty());
}

TEST_F(PlaylistTest, SongsNotInAPlaylistLeaveOutVideosAndLinkedSongs) {
    const int64_t linked = store(song("Đã có"));
    store(song("Chưa có"));
    store(song("Video", "Ca sĩ", "1"));
    SongEntity device = song("Thiết bị", "Ca sĩ", "3");
    device.musicId = "0";
    device.localUrl = "ipod-library://item/item.mp3?id=1";
    store(device);
    details->insert("4", linked);

    const auto songs = details->songsNotInPlaylist("4");
    auto titles = field(songs, &SongEntity::musicTitle);
    // Sorted here because the test does not fix the order in which the service returns these
    // songs.
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Chưa có", "Thiết bị"}));
    for (const auto& entry : songs) {
        EXPECT_EQ(coverBitmap(*entry), defaultBitmap);  // no readable file
    }
    // Nothing is linked to playlist "5", so both downloads and the device song are offered, and
    // the video is still left out.
    EXPECT_EQ(details->songsNotInPlaylist("5").size(), 3u);
}

TEST_F(PlaylistTest, SongsNotInAPlaylistTakeTheArtworkOfTheirFile) {
    // Separates three outcomes: the file's own picture, no picture, and the stored cover when the
    // file tells nothing.
    struct Case {
        const char* fixture;
        bool artwork;  // the file's embedded picture
        bool keepsStoredImage;
    };
    const std::vector<Case> cases{
        {"media/sample.mp3", true, false},   // tags and a picture
        {"media/sample.m4a", false, false},  // tags, no picture: no image
        {"media/corrupt.mp3", false, true},  // nothing readable
    };
    std::filesystem::copy_file(fixturePath("uikit/pixels.png"), documents() / "cover.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        // Leaves the current case as the only song, so songs[0] below is the one just stored.
        raw().exec("DELETE FROM OfflineSong");
        const std::string name = "mp3/" + std::filesystem::path(c.fixture).filename().string();
        std::filesystem::create_directories(documents() / "mp3");
        std::filesystem::copy_file(fixturePath(c.fixture), documents() / name,
                                   std::filesystem::copy_options::overwrite_existing);
        SongEntity entry = song("Bài");
        entry.localUrl = name;
        // Every case has a valid stored cover, so the result shows whether the file's content
        // overrides it.
        entry.localImg = "cover.png";
        store(entry);

        const auto songs = details->songsNotInPlaylist("1");
        ASSERT_EQ(songs.size(), 1u);
        const auto& image = coverBitmap(*songs[0]);
        if (c.artwork) {
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->width(), 16);
        } else if (c.keepsStoredImage) {
            ASSERT_NE(image, nullptr);
            // Neither null nor the default picture, so the stored cover.png has stayed in place.
            EXPECT_NE(image, defaultBitmap);
        } else {
            // A file that can be read but holds no picture clears the image, even though a stored
            // cover exists.
            EXPECT_EQ(image, nullptr);
        }
    }
}

}  // namespace
}  // namespace lvt::testing

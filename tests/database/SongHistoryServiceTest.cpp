// The local listening history: recording plays, the lists, the artist and album groups, and clearing.

#include "database/DatabaseTestSupport.h"
#include "database/KeptChanges.h"
#include "database/LibraryStatements.h"
#include "database/SongHistoryService.h"
#include "foundation/ProcessReset.h"
#include "support/TestSupport.h"

namespace lvt::testing {
namespace {

// Records plays through SongHistoryService and checks how the history is listed, grouped and
// cleared. A play first removes earlier rows with the same trimmed title and artist, then adds a
// new row, so each song is there once and the latest play comes first. Songs and videos share the
// table and are told apart by category in the lists, yet a play of one replaces the other. The
// first test also covers a library without the lookup index, opened with a play still waiting to
// be written.
class HistoryTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        history = SongHistoryService::shared();
    }

    static SongEntity played(const std::string& title, const std::string& artist = "Ca sĩ",
                             const std::string& catId = "2", const std::string& album = "") {
        SongEntity entry = song(title, artist, catId, album);
        // A fixed song id that differs from the small row ids of a fresh table, so a mix-up of id
        // and songHistoryId would be seen.
        entry.id = "77";
        return entry;
    }

    std::shared_ptr<SongHistoryService> history;
};

// A play looks its song's earlier rows up by the history's index of title and artist, never by reading
// the whole history: in a library made before that index too, where the plays kept for the start are
// written before the history's service makes its table.
TEST_F(HistoryTest, APlayFindsItsSongsEarlierRowsByAnIndex) {
    // Asks SQLite how it would run the service's delete statement, on a new connection each time,
    // so a dropped or restored index is taken into account.
    const auto usesIndex = [] {
        SQLite::Database db = raw();
        SQLite::Statement plan(db, std::string("EXPLAIN QUERY PLAN ") + LibraryStatements::historyDeleteSong);
        bool found = false;
        while (plan.executeStep())
            found = found ||
                    plan.getColumn(3).getString().find("USING INDEX SongHistory_song") != std::string::npos;
        return found;
    };
    EXPECT_TRUE(usesIndex());

    // An earlier version's library, with a play kept for the next start.
    raw().exec("DROP INDEX SongHistory_song");
    // Makes sure that the check can fail: without the index the plan must say something else, or
    // the final check would prove nothing.
    ASSERT_FALSE(usesIndex());
    SqlValues row;
    // Builds one value for each column except id, in the order of the schema, so the row follows
    // the schema when a column is added. The title is "Kept", integers are 0 and other columns are
    // empty texts.
    for (const TableColumn& column : LibraryStatements::historySchema().columns())
        if (column.name != "id")
            row.emplace_back(column.name == "musicTitle" ? SqlValue(std::string("Kept"))
                             : column.type == "INTEGER"  ? SqlValue(std::int64_t{0})
                                                         : SqlValue(std::string()));
    // Resets the process-wide state, so that the connection below is opened as at a new start.
    Foundation::ProcessReset::resetAll();
    KeptChanges(databaseFile()).keep("play", {{std::string("Kept"), std::string()}, row});
    // Opening the connection must restore the index and write the kept play by itself; the history
    // service is not called after the reset.
    ASSERT_TRUE(DatabaseConnection::shared()->connection());
    EXPECT_TRUE(usesIndex());
    EXPECT_EQ(texts("SELECT musicTitle FROM SongHistory"), std::vector<std::string>{"Kept"});
}

TEST_F(HistoryTest, AReplayMovesTheSongToTheTopWithOneRow) {
    const int64_t first = *history->insert(played("Một"));
    history->insert(played("Hai"));
    const int64_t again = *history->insert(played("Một"));
    // A replay gets a new row with a higher id instead of updating the old one, which is what
    // moves it to the top.
    EXPECT_GT(again, first);

    const auto songs = history->getSongs();
    EXPECT_EQ(field(songs, &SongEntity::musicTitle), (std::vector<std::string>{"Một", "Hai"}));
    EXPECT_EQ(songs[0]->songHistoryId, again);
    EXPECT_EQ(songs[0]->id, "77");
}

TEST_F(HistoryTest, ARecordIsFoundAgainByItsTrimmedTitleAndArtist) {
    // All three plays trim to "Bài" by "Ca sĩ". If the lookup used the untrimmed texts, earlier
    // rows would be missed and more than one would remain.
    history->insert(played("Bài ", " Ca sĩ"));
    history->insert(played(" Bài\n", "Ca sĩ "));
    history->insert(played("Bài", "Ca sĩ"));
    const auto songs = history->getSongs();
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0]->musicTitle, "Bài");
    EXPECT_EQ(songs[0]->musicArtist, "Ca sĩ");
}

TEST_F(HistoryTest, AVideoReplacesASongOfTheSameTitleAndArtist) {
    history->insert(played("Trùng"));
    history->insert(played("Trùng", "Ca sĩ", "1"));
    // Title and artist alone identify a play, so the category of the new row does not protect the
    // old one.
    EXPECT_TRUE(history->getSongs().empty());
    EXPECT_EQ(field(history->getVideos(), &SongEntity::musicTitle), (std::vector<std::string>{"Trùng"}));
}

TEST_F(HistoryTest, RowsKeepTheSongIdAndTheOnlineFlag) {
    SongEntity online = played("Trực tuyến");
    // The history holds the song id as a number, so "abc" comes back as "0", while "12" below
    // survives unchanged.
    online.id = "abc";
    online.isOnline = true;
    online.localImg = "images/none.png";
    SongEntity local = played("Tải về");
    local.id = "12";
    local.isOnline = false;
    history->insert(online);
    history->insert(local);

    const auto songs = history->getSongs();
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs[0]->id, "12");
    EXPECT_FALSE(songs[0]->isOnline);
    EXPECT_EQ(coverBitmap(*songs[0]), defaultBitmap);
    EXPECT_EQ(songs[1]->id, "0");
    EXPECT_TRUE(songs[1]->isOnline);
    // An online song whose stored image is missing gets no cover, whereas the downloaded one gets
    // the default picture.
    EXPECT_EQ(coverBitmap(*songs[1]), nullptr);
}

TEST_F(HistoryTest, ArtistsAndAlbumsOfTheSongs) {
    history->insert(played("1", "A, B", "2", "Album"));
    history->insert(played("2", "B;B", "2", "Album"));
    history->insert(played("3", "C", "2", ""));
    history->insert(played("4", "A", "1", "Video album"));

    const auto artists = history->artists();
    EXPECT_EQ(field(artists, &SongEntity::musicArtist), (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_EQ(artists.size(), 3u);
    // B is counted once in "A, B" and twice in "B;B", which makes 3. The video by A adds nothing
    // to the groups.
    EXPECT_EQ(artists[1]->count, 3);

    const auto albums = history->albums();
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_EQ(albums[0]->musicAlbum, "Album");
    EXPECT_EQ(albums[0]->count, 2);
    EXPECT_EQ(field(history->songsOfAlbum(played("", "", "2", "Album")), &SongEntity::musicTitle),
              (std::vector<std::string>{"1", "2"}));
}

TEST_F(HistoryTest, SongsOfAnArtistMatchAnywhereIgnoringAsciiCase) {
    history->insert(played("b", "Sơn Tùng M-TP"));
    history->insert(played("a", "sơn tùng m-tp, Khác"));
    history->insert(played("c", "Khác"));
    history->insert(played("v", "Sơn Tùng M-TP", "1"));

    SongEntity artist;
    // Found inside "Sơn Tùng M-TP" as well as in the list "sơn tùng m-tp, Khác". Only ASCII
    // letters change case here; "ù" is written alike in all of them.
    artist.musicArtist = "tùng m-TP";
    EXPECT_EQ(field(history->songsOfArtist(artist), &SongEntity::musicTitle),
              (std::vector<std::string>{"a", "b"}));
    // A percent sign acts as a wildcard and matches every artist, so all three songs come back and
    // the video still does not.
    artist.musicArtist = "%";
    EXPECT_EQ(history->songsOfArtist(artist).size(), 3u);
}

TEST_F(HistoryTest, Clearing) {
    const int64_t one = *history->insert(played("1"));
    history->insert(played("2", "X"));
    history->insert(played("3", "Y"));
    history->insert(played("4", "Y", "1"));

    history->deleteById(one);
    EXPECT_EQ(count("SongHistory"), 3);
    EXPECT_EQ(history->deleteSong("2", "X"), 1);
    // The artist is stored as "Y", and deletion compares case exactly, unlike the search by
    // artist, so nothing is removed.
    EXPECT_EQ(history->deleteSong("3", "y"), 0);
    // Four rows less the two removed above leave "3" and the video "4", so clearing covers both
    // categories.
    EXPECT_EQ(history->deleteAll(), 2);
    EXPECT_EQ(count("SongHistory"), 0);
}

}  // namespace
}  // namespace lvt::testing

// A damaged library gives back everything the listener made while any copy of it is left: every row of
// every table (downloaded songs at two qualities, a video, playlists with their songs in their order, the
// history) comes back from the damaged file where it can still be read, from the last good copy beside it
// for the rest, each field as it was stored. A playlist removed after the last copy stays removed where
// the damaged file can tell (not on a leaf found damaged: there the copy's rows win). A row the damaged file
// holds damaged (reading nothing where its table never holds nothing, or its record cut short) is not read:
// it comes from the copy.
//
// What the damaged file can still tell is read off its bytes: a row can be read when the page of its
// table's root, the schema's page past the header and the row's own text are still there (the library is
// vacuumed before each damage, so that a row's text lies in its own page alone).

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "database/DamagedLibraryReader.h"
#include "database/DatabaseConnection.h"
#include "database/DatabaseFileFormat.h"
#include "database/DatabaseTestSupport.h"
#include "database/DownloadRecord.h"
#include "database/LibraryChangeMark.h"
#include "database/LibraryHealth.h"
#include "database/LibraryNotice.h"
#include "database/LibraryRestore.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "database/TreePage.h"
#include "database/WriteAheadLog.h"
#include "foundation/RunLoop.h"
#include "support/TestSupport.h"

namespace lvt::testing {
namespace {

namespace fs = std::filesystem;

const char* const kLastGoodCopy = "LVT_database.sqlite3.backup";
const std::vector<std::string> kTables = {"OfflineSong", "Playlist", "PlaylistDetail", "SongHistory"};

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// One row: every column as text, the id first.
using Row = std::vector<std::string>;

// The rows of a table as a failure prints them: a long text by its start, its length and a digest of
// the whole, so that rows compare as their every byte does.
std::vector<std::string> shown(const std::vector<Row>& rows) {
    std::vector<std::string> lines;
    for (const Row& row : rows) {
        std::string line;
        for (const std::string& value : row) {
            line += line.empty() ? "" : " | ";
            line += value.size() <= 40
                        ? value
                        : value.substr(0, 8) + "…(" + std::to_string(value.size()) + " bytes, " +
                              std::to_string(std::hash<std::string>{}(value)) + ")";
        }
        lines.push_back(line);
    }
    return lines;
}

// The library's file as it was before a damage: its bytes, where each table's root page is, and the text
// that tells each row apart (none for the playlists' song links, which hold numbers only).
struct Stored {
    std::string bytes;
    std::map<std::string, std::size_t> rootPages;
    std::map<std::string, std::vector<std::pair<Row, std::optional<std::string>>>> rows;
};

struct Damage {
    const char* name;
    std::function<void(const fs::path& file, const Stored& stored)> apply;
    // The text of the one row the damage leaves damaged, rewriting it in place (every page can still be
    // read).
    const char* spoiled = nullptr;
    // The name that row is kept under when that text is its name, the one column it cannot be read in.
    const char* unnamed = nullptr;
};

std::size_t pageHolding(const std::string& bytes, const std::string& text) {
    const auto at = bytes.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    return at / kPage + 1;
}

// Random bytes (the same on every run) over `count` bytes from `from`.
void garble(std::string& bytes, std::size_t from, std::size_t count) {
    std::mt19937 random(80);
    for (std::size_t i = 0; i < count; ++i)
        bytes[from + i] = static_cast<char>(random());
}

void zeroPage(std::string& bytes, std::size_t page) {
    const std::size_t from = (page - 1) * kPage;
    std::fill(bytes.begin() + static_cast<long>(from),
              bytes.begin() + static_cast<long>(std::min(bytes.size(), from + kPage)), '\0');
}

// The pages holding `texts` torn; without a text, the table's root.
Damage tornPageOf(const char* name, const std::string& table, const std::vector<std::string>& texts = {}) {
    return {name, [table, texts](const fs::path& file, const Stored& stored) {
                std::string bytes = bytesOf(file);
                std::vector<std::size_t> pages;
                if (texts.empty())
                    pages.push_back(stored.rootPages.at(table));
                for (const std::string& text : texts)
                    pages.push_back(pageHolding(bytes, text));
                for (const std::size_t page : pages)
                    zeroPage(bytes, page);
                writeBytes(file, bytes);
            }};
}

const Damage kFirstBytes{"FirstBytesOverwritten", [](const fs::path& file, const Stored&) {
                             std::string bytes = bytesOf(file);
                             std::fill(bytes.begin(), bytes.begin() + 100, 'X');
                             writeBytes(file, bytes);
                         }};
const Damage kZeros{"Zeros", [](const fs::path& file, const Stored&) {
                        writeBytes(file, std::string(fs::file_size(file), '\0'));
                    }};
// Its end is lost from amid the songs on.
const Damage kCutShort{"CutShort", [](const fs::path& file, const Stored&) {
                           fs::resize_file(file,
                                           (pageHolding(bytesOf(file), "mp3/lac-troi-128.mp3") - 1) * kPage);
                       }};
// The page size (bytes 16–17) names another valid one; the rest of the first bytes overwritten, or
// (`magicKept`) left as they were.
Damage headerNaming(const char* name, std::uint32_t pageSize, bool magicKept = false) {
    return {name, [pageSize, magicKept](const fs::path& file, const Stored&) {
                std::string bytes = bytesOf(file);
                if (!magicKept)
                    std::fill(bytes.begin(), bytes.begin() + 100, 'X');
                bytes[16] = static_cast<char>(pageSize == 65536 ? 0 : pageSize >> 8);
                bytes[17] = static_cast<char>(pageSize == 65536 ? 1 : pageSize & 0xFF);
                writeBytes(file, bytes);
            }};
}
const Damage kNullInASong{"NullInASongsLyric",
                          [](const fs::path& file, const Stored&) {
                              spoilRecord(file, "OfflineSong", "localUrl", "mp3/lac-troi-320.mp3",
                                          "musicLyric", false);
                          },
                          "mp3/lac-troi-320.mp3"};
const Damage kPlaylistCutShort{"PlaylistRecordCutShort",
                               [](const fs::path& file, const Stored&) {
                                   spoilRecord(file, "Playlist", "name", "Buổi sáng", "name", true);
                               },
                               "Buổi sáng", LibraryRestore::kUnnamedPlaylist};
const Damage kTornSongPage = tornPageOf("TornSongPage", "OfflineSong", {"mp3/lac-troi-320.mp3"});
const Damage kTornHistoryPage = tornPageOf("TornHistoryPage", "SongHistory", {"Đã nghe 14"});

void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

struct Case {
    std::vector<Damage> damages;  // one per start
    bool withCopy;
};

std::string nameOf(const Case& c) {
    std::string name;
    for (const Damage& damage : c.damages)
        name += (name.empty() ? "" : "Then") + std::string(damage.name);
    return name + (c.withCopy ? "WithTheLastGoodCopy" : "WithoutACopy");
}

void PrintTo(const Case& c, std::ostream* out) {
    *out << nameOf(c);
}

class LibraryFixture : public DatabaseTest {
  protected:
    // Ends the run: the next use of the library opens its file again, as a new run would.
    void restart() {
        Foundation::ProcessReset::resetAll();
        UIKit::UIImage::registerNamed(ConstantsImages::defaultSongImageName, defaultImage);
    }

    // Ends the run and empties the data folder: the next use of the library makes a new one.
    void restartEmpty() {
        restart();
        for (const auto& entry : fs::directory_iterator(documents()))
            fs::remove_all(entry.path());
    }

    static fs::path copyFile() { return documents() / kLastGoodCopy; }

    // A minute after the listener's changes the last good copy has been written beside the library.
    static void letTheCopyBeWritten() {
        fs::remove(copyFile());
        Foundation::RunLoop::main().advance(60);
        waitFor([] { return fs::exists(copyFile()); }, "the last good copy");
    }

    static SongEntity songRow(const std::string& title, const std::string& localUrl,
                              const std::string& bitrate, const std::string& catId = "2") {
        SongEntity entry;
        entry.catId = catId;
        entry.musicId = "1000123";
        entry.musicTitle = title;
        entry.musicArtist = "Sơn Tùng M-TP";
        entry.musicAlbum = "m-tp M-TP";
        entry.musicBitrate = bitrate;
        entry.musicLength = "233";
        entry.localUrl = localUrl;
        entry.localImg = "images/" + fs::path(localUrl).stem().string() + ".png";
        entry.fullUrl = "https://lyravontel.invalid/bai-hat/" + fs::path(localUrl).stem().string();
        // Long enough that each table spans many pages.
        entry.musicLyric = std::string(1400, 'l');
        return entry;
    }

    // Songs (one at 320 and at 128 kbps, and its video, amid others), three playlists with songs in an
    // order of their own, and a history of many plays. The last good copy is written, then one playlist
    // is removed.
    void fill() {
        auto songs = OfflineSongService::shared();
        // One transaction: the disk is synced once.
        auto transaction = std::make_unique<SQLite::Transaction>(*DatabaseConnection::shared()->connection());
        std::vector<int64_t> ids;
        const auto store = [&](const SongEntity& entry) {
            writeFile(documents() / entry.localUrl, "the song's sound");
            ids.push_back(*songs->insert(entry));
        };
        for (int i = 0; i < 16; ++i)
            store(songRow("Bài " + std::to_string(i), "mp3/song-" + std::to_string(i) + ".mp3", "128"));
        store(songRow("Lạc Trôi", "mp3/lac-troi-320.mp3", "320"));
        store(songRow("Lạc Trôi", "mp3/lac-troi-128.mp3", "128"));
        store(songRow("Lạc Trôi (MV)", "mp3/lac-troi-mv.mp4", "", "1"));
        for (int i = 16; i < 32; ++i)
            store(songRow("Bài " + std::to_string(i), "mp3/song-" + std::to_string(i) + ".mp3", "320"));

        auto history = SongHistoryService::shared();
        for (int i = 0; i < 30; ++i) {
            SongEntity played = songRow("Đã nghe " + std::to_string(i), "", "320");
            played.id = std::to_string(2000 + i);
            played.isOnline = i % 2 == 0;
            ASSERT_TRUE(history->insert(played));
        }

        auto playlists = PlaylistService::shared();
        auto links = PlaylistDetailService::shared();
        const auto link = [&](int64_t playlist, std::size_t song) {
            ASSERT_TRUE(links->insert(std::to_string(playlist), ids[song]));
        };
        const int64_t chill = *playlists->insert("Nhạc chill");
        link(chill, 17);  // Lạc Trôi at 128
        link(chill, 3);
        link(chill, 16);  // at 320
        const int64_t removed = *playlists->insert("Sẽ xóa");
        const int64_t morning = *playlists->insert("Buổi sáng");
        link(morning, 30);
        link(morning, 0);
        transaction->commit();

        letTheCopyBeWritten();
        ASSERT_EQ(playlists->delete_(removed), 1);
    }

    // A library made afresh and `fill`ed, its copy then holding every change; where `changedAfter`, a
    // playlist made after it. The time that copy was written.
    fs::file_time_type copiedWholeThenChanged(bool changedAfter) {
        restartEmpty();
        fill();
        letTheCopyBeWritten();
        waitFor([] { return !LibraryChangeMark::isSet(databaseFile()); }, "the copy holding every change");
        const auto copied = fs::last_write_time(copyFile());
        if (changedAfter) {
            EXPECT_TRUE(PlaylistService::shared()->insert("Sau bản sao lưu"));
        }
        return copied;
    }

    // `fill`, and playlists and links enough that every table's tree has a root above its leaves.
    void fillMany() {
        fill();
        SQLite::Transaction transaction(*DatabaseConnection::shared()->connection());
        for (int i = 0; i < 300; ++i) {
            const auto playlist = PlaylistService::shared()->insert("Danh sách " + std::to_string(i));
            ASSERT_TRUE(playlist);
            for (int song = 1; song <= 3; ++song)
                ASSERT_TRUE(PlaylistDetailService::shared()->insert(std::to_string(*playlist), song));
        }
        transaction.commit();
    }

    // The library as it is now, vacuumed so that each row's text lies in its page alone.
    Stored stored() {
        restart();
        SQLite::Database db = raw();
        db.exec("VACUUM");
        // Into the file itself, whose bytes are read below.
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        Stored result;
        SQLite::Statement roots(db, "SELECT name, rootpage FROM sqlite_master WHERE type = 'table'");
        while (roots.executeStep())
            result.rootPages[roots.getColumn(0).getString()] =
                static_cast<std::size_t>(roots.getColumn(1).getInt64());
        for (const std::string& table : kTables) {
            SQLite::Statement query(db, "SELECT * FROM \"" + table + "\" ORDER BY id");
            while (query.executeStep()) {
                Row row;
                std::optional<std::string> text;
                for (int i = 0; i < query.getColumnCount(); ++i) {
                    row.push_back(query.getColumn(i).getString());
                    const std::string column = query.getColumnName(i);
                    if ((table == "OfflineSong" && column == "localUrl") ||
                        (table == "SongHistory" && column == "musicTitle") ||
                        (table == "Playlist" && column == "name"))
                        text = row.back();
                }
                result.rows[table].push_back({row, text});
            }
        }
        result.bytes = bytesOf(databaseFile());
        return result;
    }

    static bool samePage(const std::string& before, const std::string& after, std::size_t page,
                         std::size_t from = 0) {
        const std::size_t start = (page - 1) * kPage + from;
        return after.size() >= page * kPage &&
               before.compare(start, kPage - from, after, start, kPage - from) == 0;
    }

    // Whether the damaged file still holds the row.
    static bool readable(const Stored& before, const std::string& after, const std::string& table,
                         const std::optional<std::string>& text, const char* spoiled = nullptr) {
        if (spoiled)
            return text != spoiled;
        return samePage(before.bytes, after, 1, 100) &&
               samePage(before.bytes, after, before.rootPages.at(table)) &&
               (!text || after.find(*text) != std::string::npos);
    }

    // The library is opened, taken back as damaged, and holds every row it held `before`.
    static void expectEveryRowBack(const Stored& before) {
        OfflineSongService::shared();
        ASSERT_TRUE(fs::exists(documents() / "LVT_database.sqlite3.damaged")) << "taken back as damaged";
        for (const std::string& table : kTables) {
            SCOPED_TRACE(table);
            std::vector<Row> rows;
            for (const auto& [row, text] : before.rows.at(table))
                rows.push_back(row);
            EXPECT_EQ(shown(rowsOf(table)), shown(rows));
        }
    }

    static std::vector<Row> rowsOf(const std::string& table) {
        SQLite::Database db = raw();
        SQLite::Statement query(db, "SELECT * FROM \"" + table + "\" ORDER BY id");
        std::vector<Row> rows;
        while (query.executeStep()) {
            Row row;
            for (int i = 0; i < query.getColumnCount(); ++i)
                row.push_back(query.getColumn(i).getString());
            rows.push_back(row);
        }
        return rows;
    }
};

class LibraryRecoveryTest : public LibraryFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(LibraryRecoveryTest, EveryRowComesBackFromTheDamagedFileOrTheLastGoodCopy) {
    fill();
    // The playlist removed after the copy was written, as the copy holds it.
    const Row removedPlaylist = {"2", "Sẽ xóa"};
    // The rows expected back: every row the damaged files can still tell of, or the copy.
    std::map<std::string, std::vector<Row>> expected;
    bool removedComesBack = false;
    for (const Damage& damage : GetParam().damages) {
        SCOPED_TRACE(damage.name);
        if (&damage != &GetParam().damages.front()) {
            // The library taken back is used, and copied.
            OfflineSongService::shared();
            if (GetParam().withCopy)
                letTheCopyBeWritten();
        }
        const Stored before = stored();
        if (!GetParam().withCopy)
            fs::remove(copyFile());
        damage.apply(databaseFile(), before);
        const std::string after = bytesOf(databaseFile());
        expected.clear();
        for (const auto& [table, rows] : before.rows)
            for (const auto& [row, text] : rows)
                if (GetParam().withCopy || readable(before, after, table, text, damage.spoiled)) {
                    expected[table].push_back(row);
                } else if (damage.unnamed) {
                    // Its name alone cannot be read, and no copy holds it: kept under a name saying so.
                    Row kept = row;
                    std::replace(kept.begin(), kept.end(), *text, std::string(damage.unnamed));
                    expected[table].push_back(kept);
                }
        // Only the first copy holds it: a later one is made of the library taken back. Where the playlists'
        // leaf cannot be read, the copy's rows come back there; where it still reads but for a row spoiled,
        // it tells the removal, changed since the copy.
        if (&damage == &GetParam().damages.front())
            removedComesBack =
                GetParam().withCopy && !readable(before, after, "Playlist", std::nullopt, damage.spoiled);
    }
    if (removedComesBack) {
        auto& playlists = expected["Playlist"];
        playlists.insert(
            std::lower_bound(playlists.begin(), playlists.end(), removedPlaylist,
                             [](const Row& a, const Row& b) { return std::stoll(a[0]) < std::stoll(b[0]); }),
            removedPlaylist);
    }
    // A playlist's songs go with their playlist when it did not come back.
    std::erase_if(expected["PlaylistDetail"], [&](const Row& link) {
        return std::none_of(expected["Playlist"].begin(), expected["Playlist"].end(),
                            [&](const Row& playlist) { return playlist[0] == link[1]; });
    });

    const auto songs = OfflineSongService::shared()->getDownloadedSongs();
    EXPECT_TRUE(fs::exists(documents() / "LVT_database.sqlite3.damaged")) << "the damaged file is kept aside";
    for (const std::string& table : kTables) {
        SCOPED_TRACE(table);
        EXPECT_EQ(shown(rowsOf(table)), shown(expected[table]));
    }
    // As the listener sees them: both qualities of the song, and the playlist's songs in its order.
    if (GetParam().withCopy) {
        std::vector<std::string> qualities;
        for (const auto& song : songs)
            if (song->musicTitle == "Lạc Trôi")
                qualities.push_back(song->musicBitrate);
        std::sort(qualities.begin(), qualities.end());
        EXPECT_EQ(qualities, (std::vector<std::string>{"128", "320"}));
        const auto chill = PlaylistService::shared()->find("Nhạc chill");
        ASSERT_TRUE(chill);
        EXPECT_EQ(
            field(PlaylistDetailService::shared()->songsOfPlaylist(std::to_string(chill->playlistId)),
                  &SongEntity::localUrl),
            (std::vector<std::string>{"mp3/lac-troi-128.mp3", "mp3/song-3.mp3", "mp3/lac-troi-320.mp3"}));
    }
}

std::vector<Case> cases() {
    const std::vector<std::vector<Damage>> damages = {
        {kFirstBytes},
        {kTornSongPage},
        // Two pages apart: the rows of the pages between them are read too.
        {tornPageOf("TwoTornSongPages", "OfflineSong", {"mp3/song-5.mp3", "mp3/song-24.mp3"})},
        {kTornHistoryPage},
        {tornPageOf("TornPlaylistPage", "Playlist")},
        {tornPageOf("TornPlaylistSongsPage", "PlaylistDetail")},
        {kZeros},
        {kCutShort},
        {kTornSongPage, kTornHistoryPage},
        {kNullInASong},
        {kPlaylistCutShort},
        {headerNaming("HeaderNamingPagesOf1024", 1024)},
        {headerNaming("HeaderNamingPagesOf65536", 65536)},
        {headerNaming("PageSizeAloneNaming8192", 8192, true)},
    };
    std::vector<Case> list;
    for (const auto& damage : damages)
        for (const bool withCopy : {true, false})
            list.push_back({damage, withCopy});
    return list;
}

INSTANTIATE_TEST_SUITE_P(Damage, LibraryRecoveryTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return nameOf(info.param); });

// What is taken back cannot be written (the disk is full): the damaged file stays where it is, the
// library is absent for the run, and the next start with room takes every row back.
TEST_F(DatabaseTest, ALibraryThatCannotBeTakenBackNowIsTakenBackAtTheNextStart) {
    auto playlists = PlaylistService::shared();
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(playlists->insert("Playlist " + std::to_string(i) + std::string(200, 'p')));
    Foundation::ProcessReset::resetAll();
    std::string bytes = bytesOf(databaseFile());
    std::fill(bytes.begin(), bytes.begin() + 100, 'X');
    writeBytes(databaseFile(), bytes);
    {
        FileSizeLimit full(16 * 1024);
        EXPECT_FALSE(DatabaseConnection::shared()->connection());
    }
    EXPECT_EQ(bytesOf(databaseFile()), bytes) << "left as it was";
    EXPECT_FALSE(fs::exists(documents() / "LVT_database.sqlite3.damaged"));
    EXPECT_FALSE(fs::exists(documents() / "LVT_database.sqlite3-restoring"));

    Foundation::ProcessReset::resetAll();
    UIKit::UIImage::registerNamed(ConstantsImages::defaultSongImageName, defaultImage);
    EXPECT_EQ(PlaylistService::shared()->listWithCounts().size(), 200u);
    EXPECT_EQ(bytesOf(documents() / "LVT_database.sqlite3.damaged"), bytes);
}

// The run ended after the damaged file was kept aside and before the library made afresh took its
// place: the next start takes it.
TEST_F(DatabaseTest, ALibraryMadeAfreshWholeTakesItsPlaceAfterARunEndedBetween) {
    PlaylistService::shared()->insert("Đã tìm lại");
    Foundation::ProcessReset::resetAll();
    fs::rename(databaseFile(), documents() / "LVT_database.sqlite3-restoring");
    EXPECT_EQ(field(PlaylistService::shared()->listWithCounts(), &PlaylistEntity::name),
              std::vector<std::string>{"Đã tìm lại"});
    EXPECT_FALSE(fs::exists(documents() / "LVT_database.sqlite3-restoring"));
}

// A header names another page size than the one its file is in, its magic text lost or kept: the
// library's own is tried first, and a size is taken only where every root is a page of its kind, so that
// every playlist comes back as it was rather than read at the wrong size; where no size fits (the
// playlists' root overwritten too), every playlist comes from the last good copy.
TEST_F(LibraryFixture, AHeaderNamingAnotherPageSizeIsNotTrusted) {
    struct Case {
        std::uint32_t size;
        bool magicKept;
        bool rootOverwritten;
    };
    std::vector<Case> cases;
    for (const std::uint32_t size : {1024u, 2048u, 8192u, 65536u})
        for (const bool magicKept : {false, true})
            cases.push_back({size, magicKept, false});
    cases.push_back({8192, true, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) +
                     (c.magicKept ? ", its magic text kept" : ", its magic text lost") +
                     (c.rootOverwritten ? ", the playlists' root overwritten" : ""));
        restartEmpty();
        auto playlists = PlaylistService::shared();
        std::vector<std::string> names;
        {
            SQLite::Transaction transaction(*DatabaseConnection::shared()->connection());
            for (int i = 0; i < 300; ++i) {
                names.push_back("Playlist " + std::to_string(i));
                ASSERT_TRUE(playlists->insert(names.back()));
            }
            transaction.commit();
        }
        letTheCopyBeWritten();
        restart();
        const auto root = static_cast<std::size_t>(
            raw().execAndGet("SELECT rootpage FROM sqlite_master WHERE name = 'Playlist'").getInt64());
        headerNaming("", c.size, c.magicKept).apply(databaseFile(), {});
        if (c.rootOverwritten) {
            std::string bytes = bytesOf(databaseFile());
            std::fill_n(bytes.begin() + static_cast<long>((root - 1) * kPage), kPage, 'Q');
            writeBytes(databaseFile(), bytes);
        }
        EXPECT_EQ(field(PlaylistService::shared()->listWithCounts(), &PlaylistEntity::name).size(), 300u);
        EXPECT_EQ(texts("SELECT name FROM Playlist ORDER BY id"), names);
        EXPECT_EQ(LibraryRestore::recoveredThisRun().playlistsLost, LibraryNotice::Loss::none);
    }
}

// Pages of the playlists torn over more than a thousand ids, one page read whole past them and more torn
// pages after it: every row of a page that is not torn comes back from the damaged file.
TEST_F(LibraryFixture, NoReadablePageIsPassedOverAfterAWideTornStretch) {
    const auto nameOf = [](int id) {
        std::string digits = std::to_string(id);
        return "pl-" + std::string(5 - digits.size(), '0') + digits;
    };
    OfflineSongService::shared();
    {
        SQLite::Transaction transaction(*DatabaseConnection::shared()->connection());
        for (int id = 1; id <= 6000; ++id)
            ASSERT_TRUE(PlaylistService::shared()->insert(nameOf(id)));
        transaction.commit();
    }
    stored();
    fs::remove(copyFile());
    std::string bytes = bytesOf(databaseFile());
    const auto pageOfId = [&](int id) { return pageHolding(bytes, nameOf(id)); };
    // Torn from id 300 to 2600, then one page left whole, then torn to id 4600.
    std::vector<std::size_t> torn;
    for (int id = 300; id <= 2600; ++id)
        torn.push_back(pageOfId(id));
    int after = 2601;
    while (pageOfId(after) == torn.back())
        ++after;
    const std::size_t whole = pageOfId(after);
    while (pageOfId(after) == whole)
        ++after;
    for (int id = after; id <= 4600; ++id)
        torn.push_back(pageOfId(id));
    for (const std::size_t page : torn)
        zeroPage(bytes, page);
    writeBytes(databaseFile(), bytes);
    std::vector<std::string> expected;
    for (int id = 1; id <= 6000; ++id)
        if (bytes.find(nameOf(id)) != std::string::npos)
            expected.push_back(nameOf(id));
    ASSERT_NE(std::find(expected.begin(), expected.end(), nameOf(after - 1)), expected.end())
        << "the page left whole between the torn ones";

    EXPECT_EQ(PlaylistService::shared()->listWithCounts().size(), expected.size());
    EXPECT_EQ(texts("SELECT name FROM Playlist ORDER BY id"), expected);
}

// A reading of the damaged file that stops at its budget of statements knows nothing of the ids it did
// not reach: they are taken from the last good copy.
TEST_F(LibraryFixture, WhatAReadingStoppedAtItsBudgetDidNotReachComesFromTheCopy) {
    fill();
    const Stored before = stored();
    tornPageOf("", "OfflineSong", {"mp3/song-5.mp3"}).apply(databaseFile(), before);
    DamagedLibraryReader::setStatementBudget(2);
    OfflineSongService::shared();
    EXPECT_EQ(shown(rowsOf("OfflineSong")), shown([&] {
                  std::vector<Row> rows;
                  for (const auto& [row, text] : before.rows.at("OfflineSong"))
                      rows.push_back(row);
                  return rows;
              }()));
}

// The tables are made as the app's services tell them, whatever the damaged file says of them: a rule its
// text adds is not the library's, and each column is copied by its name.
TEST_F(LibraryFixture, TheTablesAreMadeFromTheAppsOwnSchemas) {
    fill();
    const Stored before = stored();
    {
        SQLite::Database db = raw();
        const std::string sql =
            db.execAndGet("SELECT sql FROM sqlite_master WHERE name = 'Playlist'").getString();
        db.exec("PRAGMA writable_schema = ON");
        SQLite::Statement update(db, "UPDATE sqlite_master SET sql = ? WHERE name = 'Playlist'");
        update.bind(1, sql.substr(0, sql.rfind(')')) + ", CHECK (\"name\" <> 'Nhạc chill'))");
        update.exec();
        db.exec("PRAGMA writable_schema = OFF");
    }
    kTornHistoryPage.apply(databaseFile(), before);

    EXPECT_TRUE(PlaylistService::shared()->find("Nhạc chill"));
    for (const std::string& table : kTables) {
        SCOPED_TRACE(table);
        const std::vector<std::string> sql =
            texts("SELECT sql FROM sqlite_master WHERE name = '" + table + "'");
        ASSERT_EQ(sql.size(), 1u);
        EXPECT_EQ(sql[0].find("CHECK"), std::string::npos) << sql[0];
    }
    EXPECT_EQ(columnsOf("Playlist"),
              (std::vector<ColumnInfo>{{"id", "INTEGER", true, ""}, {"name", "TEXT", true, ""}}));
}

// A song the listener removed after the last copy was written stays removed whichever page of the damaged
// file is torn, and nothing of it is told as lost: not the song, nor its place in a playlist.
class RemovedSinceTheCopyTest : public LibraryFixture, public ::testing::WithParamInterface<Damage> {};

TEST_P(RemovedSinceTheCopyTest, IsNotToldAsLost) {
    fill();
    auto songs = OfflineSongService::shared();
    const auto listed = songs->getDownloadedSongs();
    const auto removed = std::find_if(listed.begin(), listed.end(),
                                      [](const auto& song) { return song->localUrl == "mp3/song-3.mp3"; });
    ASSERT_NE(removed, listed.end());
    ASSERT_EQ(songs->deleteSong(std::stoll((*removed)->id)), 1);
    const Stored before = stored();
    GetParam().apply(databaseFile(), before);

    const auto chill = PlaylistService::shared()->find("Nhạc chill");
    ASSERT_TRUE(chill);
    EXPECT_EQ(field(PlaylistDetailService::shared()->songsOfPlaylist(std::to_string(chill->playlistId)),
                    &SongEntity::localUrl),
              (std::vector<std::string>{"mp3/lac-troi-128.mp3", "mp3/lac-troi-320.mp3"}));
    const LibraryNotice::Recovered recovered = LibraryRestore::recoveredThisRun();
    EXPECT_TRUE(recovered.playlistsMissingSongs.empty());
    EXPECT_TRUE(recovered.songsMissingFiles.empty());
    EXPECT_EQ(recovered.playlistSongsLost, LibraryNotice::Loss::none);
    EXPECT_EQ(texts("SELECT localUrl FROM OfflineSong WHERE localUrl = 'mp3/song-3.mp3'").size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Damage, RemovedSinceTheCopyTest,
                         ::testing::Values(tornPageOf("TornPlaylistSongsPage", "PlaylistDetail"),
                                           tornPageOf("TornPagesAroundTheSong", "OfflineSong",
                                                      {"mp3/song-2.mp3", "mp3/song-4.mp3"})),
                         [](const auto& info) { return std::string(info.param.name); });

// A playlist's song the library did not hold when the last good copy was written (its row lost at an
// earlier start, or linked by another program) was not removed since: its link comes back from the copy,
// told as a song the playlist misses, not dropped untold.
TEST_F(LibraryFixture, ALinkToASongTheCopyLacksTooComesBackFromIt) {
    fill();
    const auto morning = PlaylistService::shared()->find("Buổi sáng");
    ASSERT_TRUE(morning);
    ASSERT_TRUE(PlaylistDetailService::shared()->insert(std::to_string(morning->playlistId), 9999));
    letTheCopyBeWritten();
    const Stored before = stored();
    tornPageOf("TornPlaylistSongsPage", "PlaylistDetail").apply(databaseFile(), before);

    expectEveryRowBack(before);
    const LibraryNotice::Recovered recovered = LibraryRestore::recoveredThisRun();
    EXPECT_EQ(recovered.playlistsMissingSongs,
              (std::vector<std::pair<std::string, std::size_t>>{{"Buổi sáng", 1}}));
    EXPECT_EQ(recovered.playlistSongsLost, LibraryNotice::Loss::none);
}

// Three roots side by side torn (the counter of row ids among them), with and without the copy: every
// row comes back from the leaves found among the pages, and nothing is told as lost.
TEST_F(LibraryFixture, ThreeNeighbouringRootsTornLoseNothingAndTellNothingLost) {
    for (const bool withCopy : {true, false}) {
        SCOPED_TRACE(withCopy ? "with the last good copy" : "without a copy");
        restartEmpty();
        fillMany();
        letTheCopyBeWritten();
        const Stored before = stored();
        std::vector<std::size_t> roots;
        for (const auto& [table, root] : before.rootPages)
            roots.push_back(root);
        std::sort(roots.begin(), roots.end());
        // The three neighbouring roots from the playlists' on.
        const auto first = std::find(roots.begin(), roots.end(), before.rootPages.at("Playlist"));
        ASSERT_LE(first + 3, roots.end());
        ASSERT_EQ(*(first + 2), *first + 2) << "roots side by side";
        std::string bytes = before.bytes;
        for (auto root = first; root != first + 3; ++root)
            zeroPage(bytes, *root);
        writeBytes(databaseFile(), bytes);
        if (!withCopy)
            fs::remove(copyFile());
        expectEveryRowBack(before);
        const LibraryNotice::Recovered recovered = LibraryRestore::recoveredThisRun();
        EXPECT_EQ(recovered.playlistsLost, LibraryNotice::Loss::none);
        EXPECT_EQ(recovered.playlistSongsLost, LibraryNotice::Loss::none);
        EXPECT_EQ(recovered.historyLost, LibraryNotice::Loss::none);
    }
}

// The playlists' only leaf and the page of the counters of row ids garbled past their headers, so that
// the damaged file shows no playlist id at all: with the copy holding every change made, every playlist
// comes back from it and nothing is told lost; changed after the copy, what the file held past it is told
// as maybe lost.
TEST_F(LibraryFixture, ATableTheFileShowsNothingOfIsLostOnlyWhereItChangedAfterTheCopy) {
    for (const bool changedAfter : {false, true}) {
        SCOPED_TRACE(changedAfter ? "changed after the copy" : "not changed after the copy");
        copiedWholeThenChanged(changedAfter);
        if (HasFatalFailure())
            return;
        const Stored before = stored();
        std::string bytes = before.bytes;
        for (const char* table : {"Playlist", "sqlite_sequence"}) {
            const std::size_t page = before.rootPages.at(table);
            ASSERT_NE(page, 1u);
            // Its cell pointers and its cells; its kind and count of cells stay.
            garble(bytes, (page - 1) * kPage + 8, kPage - 8);
        }
        writeBytes(databaseFile(), bytes);
        OfflineSongService::shared();
        ASSERT_TRUE(fs::exists(documents() / "LVT_database.sqlite3.damaged")) << "taken back as damaged";
        const LibraryNotice::Recovered recovered = LibraryRestore::recoveredThisRun();
        EXPECT_EQ(recovered.playlists, 2u);
        EXPECT_EQ(recovered.playlistsLost,
                  changedAfter ? LibraryNotice::Loss::some : LibraryNotice::Loss::none);
    }
}

// A row the damaged file holds damaged, which no copy holds either, is named as not taken back.
TEST_F(LibraryFixture, WhatCouldNotComeBackIsNamed) {
    fill();
    const Stored before = stored();
    fs::remove(copyFile());
    kNullInASong.apply(databaseFile(), before);
    OfflineSongService::shared();
    const LibraryNotice::Recovered recovered = LibraryRestore::recoveredThisRun();
    ASSERT_EQ(recovered.songsNotTakenBack.size(), 1u);
    EXPECT_EQ(recovered.songsNotTakenBack[0].name, "Lạc Trôi");
    EXPECT_GT(recovered.songsNotTakenBack[0].id, 0);
}

// After a damage of the whole file every row comes from the last good copy: the copy's time is told when
// the library was changed after it was written, and only then.
TEST_F(LibraryFixture, AWholeFileDamageTellsTheCopysTimeOnlyWhenTheLibraryChangedAfterIt) {
    for (const bool changedAfter : {false, true}) {
        SCOPED_TRACE(changedAfter ? "changed after the copy" : "not changed after the copy");
        const auto copied = copiedWholeThenChanged(changedAfter);
        if (HasFatalFailure())
            return;
        const Stored before = stored();
        kZeros.apply(databaseFile(), before);
        OfflineSongService::shared();
        const LibraryNotice::Recovered recovered = LibraryRestore::recoveredThisRun();
        EXPECT_EQ(recovered.playlists, 2u);
        ASSERT_EQ(recovered.lastCopyWritten.has_value(), changedAfter);
        if (!changedAfter)
            continue;
        const auto offset = *recovered.lastCopyWritten - std::chrono::system_clock::now() -
                            (copied - fs::file_time_type::clock::now());
        EXPECT_LT(std::chrono::abs(offset), std::chrono::seconds(5));
    }
}

// A damaged row whose name alone cannot be read, which no copy holds, is kept under a name saying so, its
// playlist's songs with it, and told as a name lost, not as a row; a song's row takes what it cannot
// tell from its download's record where that is the record of its row. One with more unreadable is told
// by its kind (its name empty, never shown). No playlist's song is left linked to no playlist.
enum class Record { none, itsOwn, itsOwnWithoutLyric, anotherRows };

struct UnreadableName {
    const char* name;
    // The rows spoiled: table, key column, its value, the column reading nothing.
    std::vector<std::array<const char*, 4>> spoiled;
    std::vector<std::string> playlists;
    // The title of the song at mp3/lac-troi-320.mp3, when it is kept.
    std::vector<std::string> songTitle;
    bool songTold;
    // The record beside that song's file.
    Record record = Record::none;
    std::size_t playlistsUnnamed = 0;
    std::size_t songsUnnamed = 0;
};

void PrintTo(const UnreadableName& c, std::ostream* out) {
    *out << c.name;
}

class UnreadableNameTest : public LibraryFixture, public ::testing::WithParamInterface<UnreadableName> {};

TEST_P(UnreadableNameTest, KeepsTheRowUnderANameSayingSo) {
    fill();
    const Stored before = stored();
    fs::remove(copyFile());
    const std::string song =
        texts("SELECT id FROM OfflineSong WHERE localUrl = 'mp3/lac-troi-320.mp3'").at(0);
    if (GetParam().record != Record::none) {
        SongEntity recorded = songRow("Lạc Trôi", "mp3/lac-troi-320.mp3", "320");
        if (GetParam().record == Record::itsOwnWithoutLyric)
            recorded.musicLyric.clear();
        ASSERT_TRUE(DownloadRecord::write(
            recorded, "", std::stoll(song) + (GetParam().record == Record::anotherRows ? 1 : 0)));
    }
    for (const auto& [table, key, value, column] : GetParam().spoiled)
        spoilRecord(databaseFile(), table, key, value, column, false);

    OfflineSongService::shared();
    EXPECT_EQ(texts("SELECT name FROM Playlist ORDER BY id"), GetParam().playlists);
    EXPECT_EQ(texts("SELECT musicTitle FROM OfflineSong WHERE localUrl = 'mp3/lac-troi-320.mp3'"),
              GetParam().songTitle);
    EXPECT_EQ(texts("SELECT count(*) FROM PlaylistDetail"), std::vector<std::string>{"5"});
    const LibraryNotice::Recovered recovered = LibraryRestore::recoveredThisRun();
    EXPECT_TRUE(recovered.playlistsNotTakenBack.empty());
    EXPECT_EQ(recovered.playlistsLost, LibraryNotice::Loss::none);
    EXPECT_EQ(recovered.playlistsUnnamed, GetParam().playlistsUnnamed);
    EXPECT_EQ(recovered.songsUnnamed, GetParam().songsUnnamed);
    std::vector<LibraryNotice::Row> told;
    if (GetParam().songTold)
        told.push_back({std::stoll(song), ""});
    EXPECT_EQ(recovered.songsNotTakenBack, told);
    // The playlists keep their songs.
    const auto morning = PlaylistService::shared()->find(GetParam().playlists.back());
    ASSERT_TRUE(morning);
    EXPECT_EQ(PlaylistDetailService::shared()->songsOfPlaylist(std::to_string(morning->playlistId)).size(),
              2u);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, UnreadableNameTest,
    ::testing::Values(UnreadableName{"APlaylistsName",
                                     {{"Playlist", "name", "Buổi sáng", "name"}},
                                     {"Nhạc chill", "Playlist không tên"},
                                     {"Lạc Trôi"},
                                     false,
                                     Record::none,
                                     1},
                      UnreadableName{"TwoPlaylistsNames",
                                     {{"Playlist", "name", "Nhạc chill", "name"},
                                      {"Playlist", "name", "Buổi sáng", "name"}},
                                     {"Playlist không tên", "Playlist không tên 2"},
                                     {"Lạc Trôi"},
                                     false,
                                     Record::none,
                                     2},
                      UnreadableName{"ASongsTitle",
                                     {{"OfflineSong", "localUrl", "mp3/lac-troi-320.mp3", "musicTitle"}},
                                     {"Nhạc chill", "Buổi sáng"},
                                     {"Bài hát không tên"},
                                     false,
                                     Record::none,
                                     0,
                                     1},
                      UnreadableName{"ASongsTitleAndLyric",
                                     {{"OfflineSong", "localUrl", "mp3/lac-troi-320.mp3", "musicTitle"},
                                      {"OfflineSong", "localUrl", "mp3/lac-troi-320.mp3", "musicLyric"}},
                                     {"Nhạc chill", "Buổi sáng"},
                                     {},
                                     true},
                      UnreadableName{"ASongsTitleItsRecordHolds",
                                     {{"OfflineSong", "localUrl", "mp3/lac-troi-320.mp3", "musicTitle"}},
                                     {"Nhạc chill", "Buổi sáng"},
                                     {"Lạc Trôi"},
                                     false,
                                     Record::itsOwn},
                      UnreadableName{"ASongsTitleAndLyricItsRecordHolds",
                                     {{"OfflineSong", "localUrl", "mp3/lac-troi-320.mp3", "musicTitle"},
                                      {"OfflineSong", "localUrl", "mp3/lac-troi-320.mp3", "musicLyric"}},
                                     {"Nhạc chill", "Buổi sáng"},
                                     {"Lạc Trôi"},
                                     false,
                                     Record::itsOwn},
                      UnreadableName{"ALyricItsRecordHoldsEmpty",
                                     {{"OfflineSong", "localUrl", "mp3/lac-troi-320.mp3", "musicLyric"}},
                                     {"Nhạc chill", "Buổi sáng"},
                                     {"Lạc Trôi"},
                                     false,
                                     Record::itsOwnWithoutLyric},
                      UnreadableName{"ASongsTitleBesideAnotherRowsRecord",
                                     {{"OfflineSong", "localUrl", "mp3/lac-troi-320.mp3", "musicTitle"}},
                                     {"Nhạc chill", "Buổi sáng"},
                                     {"Bài hát không tên"},
                                     false,
                                     Record::anotherRows,
                                     0,
                                     1}),
    [](const auto& info) { return std::string(info.param.name); });

// Random bytes over one page (all of it, or its first 512 bytes, as a torn sector leaves them): a table's
// root, which holds no row, or a leaf of the songs. Every row not on that page comes back from the damaged
// file, the playlist made after the last good copy included; with the copy, the rows of that page too.
// Without it, a leaf's header and its cell pointers lie in its first sector and its cells at its end: each
// cell that lies wholly past the garbled bytes is read on its own and its row comes back as it was, and a
// row whose cell the garbled bytes reach is lost (all of them, the whole page garbled).
struct GarbledPage {
    // The table whose root is garbled; none: the leaf holding one song.
    const char* rootOf;
    std::size_t bytes;
    bool withCopy;
};

std::string nameOf(const GarbledPage& c) {
    return std::string(c.rootOf ? std::string(c.rootOf) + "Root" : "SongLeaf") +
           (c.bytes == kPage ? "Whole" : "FirstSector") +
           (c.withCopy ? "WithTheLastGoodCopy" : "WithoutACopy");
}

void PrintTo(const GarbledPage& c, std::ostream* out) {
    *out << nameOf(c);
}

class GarbledPageTest : public LibraryFixture, public ::testing::WithParamInterface<GarbledPage> {};

TEST_P(GarbledPageTest, CostsOnlyTheRowsOnIt) {
    fillMany();
    letTheCopyBeWritten();
    ASSERT_TRUE(PlaylistService::shared()->insert("Sau bản sao lưu"));
    const Stored before = stored();
    for (const std::string& table : kTables)
        ASSERT_EQ(before.bytes[(before.rootPages.at(table) - 1) * kPage], '\x05') << table << "'s root";

    const std::size_t page = GetParam().rootOf ? before.rootPages.at(GetParam().rootOf)
                                               : pageHolding(before.bytes, "mp3/song-5.mp3");
    std::string bytes = before.bytes;
    garble(bytes, (page - 1) * kPage, GetParam().bytes);
    writeBytes(databaseFile(), bytes);
    if (!GetParam().withCopy)
        fs::remove(copyFile());

    // Where each row of the garbled page begins on it, by id, as it was before.
    std::map<std::string, std::size_t> cellAt;
    if (!GetParam().rootOf) {
        const std::span<const unsigned char> leaf(
            reinterpret_cast<const unsigned char*>(before.bytes.data()) + (page - 1) * kPage, kPage);
        ASSERT_EQ(leaf[0], TreePage::tableLeaf);
        for (std::size_t i = 0; i < DatabaseFileFormat::bigEndian(&leaf[3], 2); ++i) {
            const std::size_t at = DatabaseFileFormat::bigEndian(&leaf[8 + 2 * i], 2);
            const auto payload = TreePage::varint(leaf, at);
            cellAt[std::to_string(TreePage::varint(leaf, at + payload->second)->first)] = at;
        }
        ASSERT_FALSE(cellAt.empty());
    }
    std::map<std::string, std::vector<Row>> expected;
    std::size_t pastTheGarbledBytes = 0;
    for (const std::string& table : kTables)
        for (const auto& [row, text] : before.rows.at(table)) {
            const auto cell = table == "OfflineSong" ? cellAt.find(row.front()) : cellAt.end();
            if (GetParam().withCopy || cell == cellAt.end() || cell->second >= GetParam().bytes)
                expected[table].push_back(row);
            pastTheGarbledBytes += cell != cellAt.end() && cell->second >= GetParam().bytes;
        }
    // The garbled page: its rows none (a root), all of them past its first sector, or none past its end.
    EXPECT_EQ(pastTheGarbledBytes, GetParam().bytes == kPage ? 0 : cellAt.size());
    OfflineSongService::shared();
    ASSERT_TRUE(fs::exists(documents() / "LVT_database.sqlite3.damaged")) << "taken back as damaged";
    for (const std::string& table : kTables) {
        SCOPED_TRACE(table);
        EXPECT_EQ(shown(rowsOf(table)), shown(expected[table]));
    }
    const LibraryNotice::Recovered recovered = LibraryRestore::recoveredThisRun();
    EXPECT_EQ(recovered.playlistsLost, LibraryNotice::Loss::none);
    EXPECT_EQ(recovered.playlistSongsLost, LibraryNotice::Loss::none);
    EXPECT_EQ(recovered.historyLost, LibraryNotice::Loss::none);
}

std::vector<GarbledPage> garbledPages() {
    std::vector<GarbledPage> list;
    for (const char* rootOf :
         {"OfflineSong", "Playlist", "PlaylistDetail", "SongHistory", (const char*)nullptr})
        for (const std::size_t bytes : {kPage, std::size_t{512}})
            for (const bool withCopy : {true, false})
                list.push_back({rootOf, bytes, withCopy});
    return list;
}

INSTANTIATE_TEST_SUITE_P(Damage, GarbledPageTest, ::testing::ValuesIn(garbledPages()),
                         [](const auto& info) { return nameOf(info.param); });

// The playlists' root garbled and one of their leaves torn: the ids of the torn leaf are not taken as read
// through (which would take the copy's rows there for removed), so that its rows come from the last good
// copy, or, without one, are told lost.
TEST_F(LibraryFixture, ALeafTornUnderAGarbledRootIsNotReadThrough) {
    for (const bool withCopy : {true, false}) {
        SCOPED_TRACE(withCopy ? "with the last good copy" : "without a copy");
        restartEmpty();
        fillMany();
        letTheCopyBeWritten();
        ASSERT_TRUE(PlaylistService::shared()->insert("Sau bản sao lưu"));
        const Stored before = stored();
        std::string bytes = before.bytes;
        garble(bytes, (before.rootPages.at("Playlist") - 1) * kPage, 512);
        const std::size_t torn = pageHolding(bytes, "Danh sách 150");
        zeroPage(bytes, torn);
        writeBytes(databaseFile(), bytes);
        if (!withCopy)
            fs::remove(copyFile());

        std::vector<std::string> expected;
        for (const auto& [row, text] : before.rows.at("Playlist"))
            if (withCopy || pageHolding(before.bytes, *text) != torn)
                expected.push_back(*text);
        OfflineSongService::shared();
        EXPECT_EQ(texts("SELECT name FROM Playlist ORDER BY id"), expected);
        EXPECT_EQ(LibraryRestore::recoveredThisRun().playlistsLost,
                  withCopy ? LibraryNotice::Loss::none : LibraryNotice::Loss::some);
    }
}

// Random bytes over a page above the leaves: an interior page one level below the history's root (a tree
// of three levels, the page above the latest plays), or three roots side by side, which then tell nothing of
// the page size. Every leaf is whole, so every row comes back from the damaged file, with the last good copy
// or without (the plays and playlists made after the copy among them), and nothing is told lost; but where
// the counters of ids went with the roots (SQLite's table of them on page 3), what may have lain past a
// table's last leaf read over is not known.
TEST_F(LibraryFixture, RandomBytesAboveTheLeavesCostNoRow) {
    struct Case {
        const char* name;
        // The pages garbled, from the library as it was.
        std::function<std::vector<std::size_t>(const Stored&)> pages;
        bool countersKept;
    };
    const auto childOfTheHistorysRoot = [](const Stored& before) {
        const std::size_t root = (before.rootPages.at("SongHistory") - 1) * kPage;
        EXPECT_EQ(before.bytes[root], '\x05') << "the history's root above other pages";
        const auto bigEndian = [&](std::size_t at, int width) {
            std::size_t value = 0;
            for (int i = 0; i < width; ++i)
                value =
                    value << 8 | static_cast<unsigned char>(before.bytes[at + static_cast<std::size_t>(i)]);
            return value;
        };
        // Its right-most child, above the latest plays.
        const std::size_t child = bigEndian(root + 8, 4);
        EXPECT_EQ(before.bytes[(child - 1) * kPage], '\x05') << "a page of three levels' middle one";
        return std::vector<std::size_t>{child};
    };
    const auto neighbouringRoots = [](const Stored& before) {
        std::set<std::size_t> roots;
        for (const auto& [table, root] : before.rootPages)
            roots.insert(root);
        for (const std::size_t page : {2u, 3u, 4u})
            EXPECT_TRUE(roots.count(page)) << "page " << page << " a root";
        EXPECT_EQ(before.rootPages.at("sqlite_sequence"), 3u);
        return std::vector<std::size_t>{2, 3, 4};
    };
    for (const Case& c : {Case{"an interior page below the history's root", childOfTheHistorysRoot, true},
                          Case{"three neighbouring roots", neighbouringRoots, false}})
        for (const bool withCopy : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (withCopy ? ", with the last good copy" : ", without a copy"));
            restartEmpty();
            fillMany();
            const auto play = [](int i) {
                SongEntity played = songRow("Lượt nghe " + std::to_string(i), "", "320");
                played.id = std::to_string(5000 + i);
                ASSERT_TRUE(SongHistoryService::shared()->insert(played));
            };
            {
                SQLite::Transaction transaction(*DatabaseConnection::shared()->connection());
                for (int i = 0; i < 1300; ++i)
                    play(i);
                transaction.commit();
            }
            letTheCopyBeWritten();
            {
                SQLite::Transaction transaction(*DatabaseConnection::shared()->connection());
                for (int i = 1300; i < 1500; ++i)
                    play(i);
                for (int i = 0; i < 50; ++i)
                    ASSERT_TRUE(PlaylistService::shared()->insert("Sau bản sao lưu " + std::to_string(i)));
                transaction.commit();
            }
            const Stored before = stored();
            std::string bytes = before.bytes;
            for (const std::size_t page : c.pages(before))
                garble(bytes, (page - 1) * kPage, 512);
            writeBytes(databaseFile(), bytes);
            if (!withCopy)
                fs::remove(copyFile());

            expectEveryRowBack(before);
            const LibraryNotice::Recovered recovered = LibraryRestore::recoveredThisRun();
            EXPECT_EQ(recovered.historyLost, LibraryNotice::Loss::none);
            if (c.countersKept) {
                EXPECT_EQ(recovered.playlistsLost, LibraryNotice::Loss::none);
                EXPECT_EQ(recovered.playlistSongsLost, LibraryNotice::Loss::none);
            }
        }
}

// A library made at another page size than SQLite's own (by an older or another SQLite, or copied in)
// comes back whole, read at its own size: marked damaged; with its file lost, from its sound last good
// copy, read as SQLite reads it; with random bytes over the songs' root, from its other pages; with its
// header's page size alone naming SQLite's own, from its pages read at the size they show.
TEST_F(LibraryFixture, ALibraryAtAnotherPageSizeComesBackWhole) {
    enum class Damage { marked, fileZeroed, songsRootGarbled, sizeAloneNaming4096 };
    struct Case {
        std::uint32_t size;
        Damage damage;
        bool withCopy;
    };
    std::vector<Case> cases;
    for (const std::uint32_t size : {1024u, 2048u, 8192u})
        for (const Case c :
             {Case{size, Damage::marked, false}, Case{size, Damage::marked, true},
              Case{size, Damage::fileZeroed, true}, Case{size, Damage::songsRootGarbled, false},
              Case{size, Damage::sizeAloneNaming4096, false}})
            cases.push_back(c);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + (c.withCopy ? ", with its copy, " : ", without a copy, ") +
                     (c.damage == Damage::marked             ? "marked damaged"
                      : c.damage == Damage::fileZeroed       ? "its file zeroed"
                      : c.damage == Damage::songsRootGarbled ? "the songs' root garbled"
                                                             : "its header's page size alone naming 4096"));
        restartEmpty();
        {
            SQLite::Database db = raw();
            db.exec("PRAGMA page_size = " + std::to_string(c.size));
            db.exec("PRAGMA journal_mode = WAL");
        }
        fillMany();
        letTheCopyBeWritten();
        const Stored before = stored();
        const auto pageSizeOf = [](const fs::path& file) {
            const std::string header = bytesOf(file).substr(0, 100);
            return std::uint32_t{static_cast<unsigned char>(header[16])} << 8 |
                   static_cast<unsigned char>(header[17]);
        };
        ASSERT_EQ(pageSizeOf(databaseFile()), c.size);
        ASSERT_EQ(pageSizeOf(copyFile()), c.size);
        if (!c.withCopy)
            fs::remove(copyFile());
        if (c.damage == Damage::marked) {
            std::ofstream(LibraryHealth::markPath(databaseFile())) << "found damaged during a run\n";
        } else if (c.damage == Damage::fileZeroed) {
            kZeros.apply(databaseFile(), before);
        } else if (c.damage == Damage::sizeAloneNaming4096) {
            headerNaming("", 4096, true).apply(databaseFile(), before);
        } else {
            std::string bytes = before.bytes;
            const std::size_t root = (before.rootPages.at("OfflineSong") - 1) * c.size;
            ASSERT_EQ(bytes[root], '\x05') << "the songs' root above their leaves";
            garble(bytes, root, 512);
            writeBytes(databaseFile(), bytes);
        }

        expectEveryRowBack(before);
        EXPECT_EQ(LibraryRestore::recoveredThisRun().playlistsLost, LibraryNotice::Loss::none);
    }
}

// The damaged file's first page is lost, and its list of tables with it: the last good copy's, the library
// page for page, names them, so that every row on the file's whole pages comes back, the playlist made
// after the copy included.
TEST_F(LibraryFixture, AFileWhoseFirstPageIsLostIsReadWithTheCopys) {
    fill();
    stored();
    OfflineSongService::shared();
    letTheCopyBeWritten();
    ASSERT_TRUE(PlaylistService::shared()->insert("Sau bản sao lưu"));
    restart();
    {
        SQLite::Database db = raw();
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        SQLite::Database copy(copyFile().string(), SQLite::OPEN_READONLY);
        ASSERT_EQ(copy.execAndGet("SELECT count(*) FROM Playlist WHERE name = 'Sau bản sao lưu'").getInt(),
                  0);
    }
    std::map<std::string, std::vector<Row>> before;
    for (const std::string& table : kTables)
        before[table] = rowsOf(table);
    std::string bytes = bytesOf(databaseFile());
    zeroPage(bytes, 1);
    writeBytes(databaseFile(), bytes);

    OfflineSongService::shared();
    ASSERT_TRUE(fs::exists(documents() / "LVT_database.sqlite3.damaged")) << "taken back as damaged";
    for (const std::string& table : kTables) {
        SCOPED_TRACE(table);
        EXPECT_EQ(shown(rowsOf(table)), shown(before[table]));
    }
    EXPECT_EQ(LibraryRestore::recoveredThisRun().playlistsLost, LibraryNotice::Loss::none);
}

// Zeros over a library's file whose log holds commits no checkpoint has copied into it, its first page not
// among them: the last good copy's first page names its tables, and the rows those commits wrote come back.
TEST(DamagedLibraryReaderTest, CommitsInTheLogOfAZeroedFileAreReadUnderTheCopysFirstPage) {
    const fs::path live = testDataFolder() / "live.sqlite3";
    const fs::path copy = testDataFolder() / "copy.sqlite3";
    const fs::path left = testDataFolder() / "left.sqlite3";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(live.c_str(), &db), SQLITE_OK);
    const auto exec = [&](const std::string& sql) {
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    };
    std::vector<std::string> names;
    const auto add = [&](int from, int to) {
        for (int i = from; i <= to; ++i) {
            names.push_back("Playlist " + std::to_string(i));
            exec("INSERT INTO Playlist (name) VALUES ('" + names.back() + "')");
        }
    };
    exec(
        "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
        "CREATE TABLE Playlist (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, name TEXT NOT NULL)");
    add(1, 5);
    exec("PRAGMA wal_checkpoint(TRUNCATE)");
    sqlite3* destination = nullptr;
    ASSERT_EQ(sqlite3_open(copy.c_str(), &destination), SQLITE_OK);
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", db, "main");
    ASSERT_TRUE(backup);
    EXPECT_EQ(sqlite3_backup_step(backup, -1), SQLITE_DONE);
    sqlite3_backup_finish(backup);
    sqlite3_close(destination);
    add(6, 8);
    // As a run ended without closing leaves them.
    fs::copy_file(live, left);
    fs::copy_file(WriteAheadLog::pathOf(live), WriteAheadLog::pathOf(left));
    sqlite3_close(db);
    ASSERT_FALSE(WriteAheadLog(WriteAheadLog::pathOf(left)).pages().count(1)) << "the first page in the log";
    std::ofstream(left, std::ios::binary | std::ios::trunc) << std::string(fs::file_size(left), '\0');

    DamagedLibraryReader reader(left, copy);
    std::vector<std::string> read;
    reader.read("Playlist", DamagedLibraryReader::kEveryId, [&](std::int64_t, sqlite3_stmt* row) {
        read.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(row, 2)));
        return true;
    });
    EXPECT_EQ(read, names);
    EXPECT_EQ(reader.sequenceOf("Playlist"), 8);
}

}  // namespace
}  // namespace lvt::testing

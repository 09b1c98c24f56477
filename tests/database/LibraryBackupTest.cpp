// The last good copy of the library: written when the library opens sound, again after the listener's
// changes (gathered), at once as the app goes to the background and to its end as it quits; a slice of
// pages on each turn of the main loop, never the whole copy at once; a copy cut short, emptied or replaced
// on the disk, or failing its check, never replaces a whole one. A library found damaged while it runs (by
// a copy's check or a failing read) is told once and taken back at the next start from the copy that held
// it whole; the copy taken back from stays until the restored library's first checked copy; a run ended
// at any step of the restore leaves a library taken back once.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "database/DatabaseConnection.h"
#include "database/DatabaseTestSupport.h"
#include "database/LibraryBackup.h"
#include "database/LibraryHealth.h"
#include "database/LibraryNotice.h"
#include "database/LibraryOpening.h"
#include "database/LibraryWriteQueue.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "support/TestSupport.h"

namespace lvt::testing {
namespace {

namespace fs = std::filesystem;

class LibraryBackupTest : public DatabaseTest {
  protected:
    static fs::path copyFile() { return LibraryBackup::copyPath(databaseFile()); }

    static std::shared_ptr<LibraryBackup> backup() { return DatabaseConnection::shared()->lastGoodCopy(); }

    // The playlists' names in the last good copy.
    static std::vector<std::string> playlistsInCopy() {
        SQLite::Database db(copyFile().string(), SQLite::OPEN_READONLY);
        SQLite::Statement query(db, "SELECT name FROM Playlist ORDER BY id");
        std::vector<std::string> names;
        while (query.executeStep())
            names.push_back(query.getColumn(0).getString());
        return names;
    }

    // Runs the loop until the copy under way is written.
    static void letItBeWritten(std::size_t copies) {
        waitFor([&] { return backup()->copiesWritten() == copies; }, "copy " + std::to_string(copies));
    }

    // Lets time pass until every change is in a copy written whole.
    static void letEverythingBeCopied() {
        for (int i = 0; i < 5 && (backup()->hasPendingChanges() || backup()->isCopying()); ++i) {
            Foundation::RunLoop::main().advance(LibraryBackup::kGatherSeconds + 1);
            waitFor([] { return !backup()->isPuttingInPlace(); }, "the copy put in place");
        }
        EXPECT_FALSE(backup()->hasPendingChanges());
    }

    // A library of many pages.
    static void fillLibrary(int songs) {
        auto offline = OfflineSongService::shared();
        SQLite::Transaction transaction(*DatabaseConnection::shared()->connection());
        for (int i = 0; i < songs; ++i) {
            SongEntity entry = song("Bài " + std::to_string(i));
            entry.musicLyric = std::string(3000, 'l');
            offline->insert(entry);
        }
        transaction.commit();
    }
};

// Opened sound, the library is copied; a change is copied a while later with the others made meanwhile,
// not at once; and nothing is copied again while nothing changes.
TEST_F(LibraryBackupTest, TheLibraryIsCopiedWhenItOpensAndAWhileAfterItsChanges) {
    PlaylistService::shared()->insert("Đầu tiên");
    Foundation::RunLoop::main().runUntilIdle();
    letItBeWritten(1);
    EXPECT_EQ(playlistsInCopy(), std::vector<std::string>{"Đầu tiên"});
    EXPECT_FALSE(fs::exists(copyFile().string() + "-new"));

    PlaylistService::shared()->insert("Thứ hai");
    Foundation::RunLoop::main().advance(LibraryBackup::kGatherSeconds / 2);
    PlaylistService::shared()->insert("Thứ ba");
    EXPECT_TRUE(backup()->hasPendingChanges());
    EXPECT_EQ(playlistsInCopy(), std::vector<std::string>{"Đầu tiên"}) << "gathered, not copied at once";
    Foundation::RunLoop::main().advance(LibraryBackup::kGatherSeconds / 2 + 1);
    letItBeWritten(2);
    EXPECT_EQ(playlistsInCopy(), (std::vector<std::string>{"Đầu tiên", "Thứ hai", "Thứ ba"}));
    EXPECT_FALSE(backup()->hasPendingChanges());

    Foundation::RunLoop::main().advance(LibraryBackup::kGatherSeconds * 3);
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(backup()->copiesWritten(), 2u);
}

// A library of many pages is copied a slice at a time, a frame apart, and what else the main loop has
// to do runs between the slices; a change made meanwhile goes into a copy too.
TEST_F(LibraryBackupTest, TheCopyTakesASliceOfPagesATurnAndNeverHoldsTheLoop) {
    fillLibrary(400);
    Foundation::RunLoop::main().advance(LibraryBackup::kGatherSeconds + 1);
    letItBeWritten(1);
    const auto pages = raw().execAndGet("PRAGMA page_count").getInt64();
    ASSERT_GT(pages, 300);

    PlaylistService::shared()->insert("Giữa chừng");
    backup()->copyNow();
    ASSERT_TRUE(backup()->isCopying());
    int turns = 0;
    bool otherWorkRan = false;
    while (backup()->isCopying() && turns < 1000) {
        Foundation::RunLoop::main().async([&] { otherWorkRan = true; });
        Foundation::RunLoop::main().runUntilIdle();
        EXPECT_TRUE(otherWorkRan);
        otherWorkRan = false;
        Foundation::RunLoop::main().advance(LibraryBackup::kSliceInterval);
        ++turns;
    }
    EXPECT_GT(backup()->slices().count, 1);
    EXPECT_LT(backup()->slices().largestPages, static_cast<int>(pages));
    EXPECT_GE(turns, backup()->slices().count - 1) << "a slice a frame";
    letItBeWritten(2);
    EXPECT_EQ(playlistsInCopy(), std::vector<std::string>{"Giữa chừng"});

    // A change between two slices of the next copy is in it, or in one soon after.
    PlaylistService::shared()->insert("Trong lúc chép");
    backup()->copyNow();
    Foundation::RunLoop::main().advance(LibraryBackup::kSliceInterval);
    PlaylistService::shared()->insert("Sau một lát");
    letEverythingBeCopied();
    EXPECT_EQ(playlistsInCopy(), (std::vector<std::string>{"Giữa chừng", "Trong lúc chép", "Sau một lát"}));
}

// Going to the background copies the changes from now on, and says when they are written; quitting
// makes the copy under way, or the one due, to its end before it returns.
TEST_F(LibraryBackupTest, BackgroundCopiesAtOnceAndQuittingFinishesTheCopy) {
    OfflineSongService::shared();
    backup()->finishNow();
    ASSERT_EQ(backup()->copiesWritten(), 1u);

    PlaylistService::shared()->insert("Trước khi ẩn");
    bool written = false;
    backup()->copyNow([&] { written = true; });
    waitFor([&] { return written; }, "the copy as the app goes to the background");
    EXPECT_EQ(playlistsInCopy(), std::vector<std::string>{"Trước khi ẩn"});
    bool nothingToCopy = false;
    backup()->copyNow([&] { nothingToCopy = true; });
    EXPECT_TRUE(nothingToCopy) << "everything is copied";

    fillLibrary(300);
    PlaylistService::shared()->insert("Trước khi thoát");
    backup()->copyNow();
    ASSERT_TRUE(backup()->isCopying());
    backup()->finishNow();
    EXPECT_FALSE(backup()->isCopying());
    EXPECT_EQ(playlistsInCopy(), (std::vector<std::string>{"Trước khi ẩn", "Trước khi thoát"}));

    // A change gathered for later is copied at the quit.
    PlaylistService::shared()->insert("Ngay trước khi thoát");
    backup()->finishNow();
    EXPECT_EQ(playlistsInCopy(),
              (std::vector<std::string>{"Trước khi ẩn", "Trước khi thoát", "Ngay trước khi thoát"}));
    EXPECT_FALSE(backup()->hasPendingChanges());
}

// A copy that cannot be written whole (the disk full) leaves the older copy as it was, and is made
// once there is room.
TEST_F(LibraryBackupTest, ACopyCutShortNeverReplacesTheWholeOne) {
    PlaylistService::shared()->insert("Đã chép");
    backup()->finishNow();
    ASSERT_EQ(playlistsInCopy(), std::vector<std::string>{"Đã chép"});

    fillLibrary(100);
    PlaylistService::shared()->insert("Chưa chép được");
    {
        FileSizeLimit full(64 * 1024);
        Foundation::LogCapture log;
        backup()->finishNow();
        EXPECT_TRUE(log.contains("The last good copy of the library cannot be written"));
    }
    EXPECT_EQ(playlistsInCopy(), std::vector<std::string>{"Đã chép"});
    EXPECT_FALSE(fs::exists(copyFile().string() + "-new"));
    EXPECT_TRUE(backup()->hasPendingChanges());

    letEverythingBeCopied();
    EXPECT_EQ(playlistsInCopy(), (std::vector<std::string>{"Đã chép", "Chưa chép được"}));
}

// A copy that cannot even start (its file cannot be made) still says it is over: the app is not kept
// running for it.
TEST_F(LibraryBackupTest, ACopyThatCannotStartStillRunsItsDone) {
    OfflineSongService::shared();
    backup()->finishNow();
    PlaylistService::shared()->insert("Chưa chép");
    // A folder where the copy's file would be made.
    const fs::path blocked = backup()->temporaryFile();
    fs::create_directories(blocked / "x");
    bool done = false;
    Foundation::LogCapture log;
    backup()->copyNow([&] { done = true; });
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(done);
    EXPECT_TRUE(log.contains("The last good copy of the library cannot be started"));
    EXPECT_TRUE(backup()->hasPendingChanges());

    fs::remove_all(blocked);
    letEverythingBeCopied();
    EXPECT_EQ(playlistsInCopy(), std::vector<std::string>{"Chưa chép"});
}

// What happens to a copy's file while it is made, as another app on the same folder (which once wrote its
// copies under the same name) or a failing disk would do it: emptied where it is, cut to half its size, or
// replaced by an empty file under its name; between two slices of the backup, or after its end before the
// worker measures and checks it.
struct Tamper {
    const char* name;
    bool beforeCheck;
    std::function<void(const fs::path&)> apply;
    // Whether what is left on the disk can still be a whole copy (its pages written again at the end).
    bool mayStayWhole;
};

void PrintTo(const Tamper& t, std::ostream* out) {
    *out << t.name;
}

class TamperedCopyTest : public LibraryBackupTest, public ::testing::WithParamInterface<Tamper> {};

// An emptied or short file never replaces the last good copy: it is removed, the older copy stays
// (whole, sound, with what it held), and the changes go into a later copy.
TEST_P(TamperedCopyTest, NeverReplacesTheLastGoodCopy) {
    const Tamper& tamper = GetParam();
    fillLibrary(400);
    PlaylistService::shared()->insert("Đã chép");
    backup()->finishNow();
    const std::string goodCopy = bytesOf(copyFile());
    ASSERT_EQ(playlistsInCopy(), std::vector<std::string>{"Đã chép"});

    PlaylistService::shared()->insert("Chưa chép");
    if (tamper.beforeCheck)
        LibraryBackup::setBeforeCheckForTesting(tamper.apply);
    Foundation::LogCapture log;
    backup()->copyNow();
    ASSERT_TRUE(backup()->isCopying()) << "more than one slice";
    if (!tamper.beforeCheck)
        tamper.apply(backup()->temporaryFile());
    while (backup()->isCopying())
        Foundation::RunLoop::main().advance(LibraryBackup::kSliceInterval);
    waitFor([] { return !backup()->isPuttingInPlace(); }, "the copy put in place or not");
    LibraryBackup::setBeforeCheckForTesting({});

    const auto copy = playlistsInCopy();
    if (!tamper.mayStayWhole || copy != (std::vector<std::string>{"Đã chép", "Chưa chép"})) {
        EXPECT_EQ(bytesOf(copyFile()), goodCopy) << "the older copy stays";
        EXPECT_TRUE(backup()->hasPendingChanges());
    }
    EXPECT_EQ(LibraryHealth::passesCheck(copyFile()), true);
    if (!tamper.mayStayWhole) {
        EXPECT_TRUE(log.contains("does not hold the library's pages on the disk")) << log.text();
    }
    EXPECT_FALSE(backup()->libraryFoundDamaged());

    // Nothing is left of it, and a later copy takes the changes.
    letEverythingBeCopied();
    EXPECT_EQ(playlistsInCopy(), (std::vector<std::string>{"Đã chép", "Chưa chép"}));
    for (const auto& entry : fs::directory_iterator(documents()))
        EXPECT_EQ(entry.path().filename().string().find(".backup-new"), std::string::npos) << entry.path();
}

std::vector<Tamper> tampers() {
    const auto emptied = [](const fs::path& file) { fs::resize_file(file, 0); };
    const auto cutShort = [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); };
    const auto replacedByEmpty = [](const fs::path& file) {
        fs::remove(file);
        std::ofstream(file, std::ios::binary);
    };
    return {
        {"EmptiedBetweenSlices", false, emptied, true},
        {"CutShortBetweenSlices", false, cutShort, true},
        {"ReplacedByAnEmptyFileBetweenSlices", false, replacedByEmpty, false},
        {"EmptiedBeforeItsCheck", true, emptied, false},
        {"CutShortBeforeItsCheck", true, cutShort, false},
        {"ReplacedByAnEmptyFileBeforeItsCheck", true, replacedByEmpty, false},
    };
}

INSTANTIATE_TEST_SUITE_P(Copy, TamperedCopyTest, ::testing::ValuesIn(tampers()),
                         [](const auto& info) { return std::string(info.param.name); });

// Each copy has a name of its own process and copy; those an ended run left (any other process's, and
// the one name every copy once had) are removed when the library opens, and nothing else is.
TEST_F(LibraryBackupTest, CopiesEndedRunsLeftAreRemovedWhenTheLibraryOpens) {
    const std::string prefix = LibraryBackup::temporaryPrefix(databaseFile());
    const std::vector<fs::path> leftovers = {prefix + "999999999-1", prefix + "999999999-1-journal",
                                             copyFile().string() + "-new",
                                             copyFile().string() + "-new-journal"};
    for (const auto& file : leftovers)
        writeFile(file, "part of a copy");
    writeFile(copyFile(), "the last good copy");
    Foundation::LogCapture log;
    OfflineSongService::shared();
    for (const auto& file : leftovers)
        EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_TRUE(log.contains("A copy of the library an ended run left unfinished is removed"));
    EXPECT_EQ(bytesOf(copyFile()), "the last good copy") << "not written yet";

    backup()->copyNow();
    const std::string name = backup()->temporaryFile().filename().string();
    EXPECT_TRUE(name.starts_with(fs::path(prefix).filename().string() + std::to_string(::getpid()) + "-"))
        << name;
    backup()->finishNow();
    EXPECT_EQ(LibraryHealth::passesCheck(copyFile()), true);
}

// Damage arising while the app runs: the page of a table's root torn on the disk under the open library
// (another writer's change, or a failing disk), with the file's change counter raised (the library reads
// every page afresh) or not (the page is one the library had not cached), then a change copied a while
// later or as the app quits.
struct RunDamage {
    const char* table;
    bool raiseCounter;
    bool atQuit;
};

std::string nameOf(const RunDamage& d) {
    return std::string(d.table) + (d.raiseCounter ? "CounterRaised" : "NotCached") +
           (d.atQuit ? "CopiedAtQuit" : "CopiedAfterAChange");
}

void PrintTo(const RunDamage& d, std::ostream* out) {
    *out << nameOf(d);
}

class RunDamageTest : public LibraryBackupTest {
  protected:
    using Rows = std::map<std::string, std::vector<std::vector<std::string>>>;
    inline static const std::vector<std::string> kTables = {"OfflineSong", "Playlist", "PlaylistDetail",
                                                            "SongHistory"};

    void restart() {
        Foundation::ProcessReset::resetAll();
        UIKit::UIImage::registerNamed(ConstantsImages::defaultSongImageName, defaultImage);
    }

    // The library filled and copied, then a later run with it opened sound and copied: its rows.
    Rows filledInAnEarlierRun() {
        fill();
        backup()->finishNow();
        const Rows before = rows();
        restart();
        OfflineSongService::shared();
        letItBeWritten(1);
        return before;
    }

    static Rows rows() {
        SQLite::Database db = raw();
        Rows all;
        for (const std::string& table : kTables) {
            SQLite::Statement query(db, "SELECT * FROM \"" + table + "\" ORDER BY id");
            while (query.executeStep()) {
                std::vector<std::string> row;
                for (int i = 0; i < query.getColumnCount(); ++i)
                    row.push_back(query.getColumn(i).getString());
                all[table].push_back(row);
            }
        }
        return all;
    }

    // Songs, two playlists with songs in an order of their own, and a history.
    static void fill() {
        std::vector<int64_t> songs;
        for (const char* title : {"Lạc Trôi", "Bạc Phận", "Em Gái Mưa"}) {
            SongEntity entry = song(title);
            entry.localUrl = std::string("mp3/") + title + ".mp3";
            writeFile(documents() / entry.localUrl, "the song's sound");
            songs.push_back(*OfflineSongService::shared()->insert(entry));
        }
        const auto chill = std::to_string(*PlaylistService::shared()->insert("Nhạc chill"));
        PlaylistDetailService::shared()->insert(chill, songs[2]);
        PlaylistDetailService::shared()->insert(chill, songs[0]);
        PlaylistDetailService::shared()->insert(
            std::to_string(*PlaylistService::shared()->insert("Buổi sáng")), songs[1]);
        for (int i = 0; i < 3; ++i) {
            SongEntity played = song("Đã nghe " + std::to_string(i));
            played.id = std::to_string(500 + i);
            SongHistoryService::shared()->insert(played);
        }
    }

    // The page of `table`'s root zeroed on the disk under the open library.
    static void tearOnDisk(const std::string& table, bool raiseCounter) {
        int64_t root = 0;
        {
            SQLite::Database db = raw();
            // What the library's log holds goes into its file first: the tear is of the pages it reads.
            db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
            root =
                db.execAndGet("SELECT rootpage FROM sqlite_master WHERE name = '" + table + "'").getInt64();
        }
        std::fstream file(databaseFile(), std::ios::in | std::ios::out | std::ios::binary);
        const std::string zeros(kPage, '\0');
        file.seekp(static_cast<std::streamoff>((root - 1) * static_cast<int64_t>(kPage)));
        file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
        if (raiseCounter) {
            // Another writer's commit: with the library's log, the library reads afresh what it cached.
            raw().exec("PRAGMA user_version = 1");
            unsigned char counter[4];
            file.seekg(24);
            file.read(reinterpret_cast<char*>(counter), 4);
            ++counter[3];
            file.seekp(24);
            file.write(reinterpret_cast<const char*>(counter), 4);
        } else {
            // The library's connection keeps none of its pages cached.
            sqlite3_db_release_memory(DatabaseConnection::shared()->connection()->getHandle());
        }
    }

    // A change in a table other than the torn one: a play, or a playlist when the history is torn.
    static void changeBesides(const std::string& torn, const std::string& name) {
        if (torn == "SongHistory") {
            PlaylistService::shared()->insert(name);
            return;
        }
        SongEntity played = song(name);
        played.id = "900";
        SongHistoryService::shared()->insert(played);
    }
};

class DamageDuringARunTest : public RunDamageTest, public ::testing::WithParamInterface<RunDamage> {};

TEST_P(DamageDuringARunTest, ThePageTornOnTheDiskNeverReplacesTheLastGoodCopy) {
    const RunDamage& damage = GetParam();
    const Rows before = filledInAnEarlierRun();
    const std::string goodCopy = bytesOf(copyFile());
    const auto listener = ToldListener::registered();
    const std::vector<std::string> foundDamaged{"found damaged " + databaseFile().string()};

    tearOnDisk(damage.table, damage.raiseCounter);
    changeBesides(damage.table, "Sau khi hỏng");
    if (damage.atQuit) {
        backup()->finishNow();
    } else {
        Foundation::RunLoop::main().advance(LibraryBackup::kGatherSeconds + 1);
        waitFor([] { return backup()->libraryFoundDamaged(); }, "the damage found");
    }
    EXPECT_TRUE(backup()->libraryFoundDamaged());
    EXPECT_EQ(bytesOf(copyFile()), goodCopy) << "the older copy stays";
    EXPECT_FALSE(fs::exists(copyFile().string() + "-new")) << "the copy failing its check is removed";
    EXPECT_TRUE(fs::exists(databaseFile().string() + "-found-damaged"));
    EXPECT_EQ(listener->told, foundDamaged);

    // Told once; nothing more is copied of the damaged library, and the app's waits are not held.
    changeBesides(damage.table, "Lần nữa");
    Foundation::RunLoop::main().advance(LibraryBackup::kGatherSeconds * 3);
    bool done = false;
    backup()->copyNow([&] { done = true; });
    backup()->finishNow();
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(done);
    EXPECT_EQ(listener->told, foundDamaged);
    EXPECT_EQ(bytesOf(copyFile()), goodCopy);

    // The next start takes the library back: the torn table's rows as the older copy held them.
    restart();
    OfflineSongService::shared();
    const Rows after = rows();
    EXPECT_TRUE(fs::exists(documents() / "LVT_database.sqlite3.damaged"));
    EXPECT_FALSE(fs::exists(databaseFile().string() + "-found-damaged"));
    for (const std::string& table : kTables) {
        SCOPED_TRACE(table);
        const auto& expected = before.at(table);
        const auto got = after.count(table) ? after.at(table) : std::vector<std::vector<std::string>>{};
        if (table == damage.table) {
            EXPECT_EQ(got, expected);
            continue;
        }
        // The other tables hold the changes made since the copy as well.
        for (const auto& row : expected)
            EXPECT_NE(std::find(got.begin(), got.end(), row), got.end()) << row[0];
    }
    const auto chill = PlaylistService::shared()->find("Nhạc chill");
    ASSERT_TRUE(chill);
    EXPECT_EQ(field(PlaylistDetailService::shared()->songsOfPlaylist(std::to_string(chill->playlistId)),
                    &SongEntity::musicTitle),
              (std::vector<std::string>{"Em Gái Mưa", "Lạc Trôi"}));
}

std::vector<RunDamage> runDamages() {
    std::vector<RunDamage> list;
    for (const char* table : {"OfflineSong", "Playlist", "PlaylistDetail", "SongHistory"})
        for (const bool raise : {true, false})
            for (const bool atQuit : {false, true})
                list.push_back({table, raise, atQuit});
    return list;
}

INSTANTIATE_TEST_SUITE_P(Damage, DamageDuringARunTest, ::testing::ValuesIn(runDamages()),
                         [](const auto& info) { return nameOf(info.param); });

// The copy a damaged library was taken back from stays beside it until the restored library's first
// checked copy is in place: a restored library damaged before that is taken back from it again.
TEST_F(RunDamageTest, TheCopyTakenBackFromStaysUntilTheRestoredLibrarysFirstCheckedCopy) {
    const fs::path beforeRestore = databaseFile().string() + ".backup-before-restore";
    fill();
    backup()->finishNow();
    const Rows before = rows();
    const std::string firstCopy = bytesOf(copyFile());
    restart();
    std::string bytes = bytesOf(databaseFile());
    std::fill(bytes.begin(), bytes.begin() + 100, 'X');
    writeFile(databaseFile(), bytes);

    // Taken back; its first copy fails its check (the restored library torn on the disk meanwhile).
    OfflineSongService::shared();
    EXPECT_EQ(bytesOf(beforeRestore), firstCopy);
    tearOnDisk("PlaylistDetail", true);
    Foundation::RunLoop::main().runUntilIdle();
    waitFor([] { return backup()->libraryFoundDamaged(); }, "the damage found");
    EXPECT_EQ(bytesOf(beforeRestore), firstCopy);
    EXPECT_EQ(backup()->copiesWritten(), 0u);

    // Taken back again from the copy of before the first restore; kept until a checked copy is in place.
    restart();
    OfflineSongService::shared();
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(bytesOf(beforeRestore), firstCopy);
    letItBeWritten(1);
    EXPECT_FALSE(fs::exists(beforeRestore));
    EXPECT_EQ(playlistsInCopy(), (std::vector<std::string>{"Nhạc chill", "Buổi sáng"}));
}

// A page the screens read, torn on the disk during a run: the read fails, the library is checked on the
// worker, found damaged, marked and told at once, once, without waiting for a copy; the next start takes
// it back whole from the last good copy.
TEST_F(RunDamageTest, AReadFailingOnADamagedPageIsToldAtOnceAndTakenBackAtTheNextStart) {
    const Rows before = filledInAnEarlierRun();
    const auto listener = ToldListener::registered();

    tearOnDisk("OfflineSong", true);
    Foundation::LogCapture log;
    EXPECT_TRUE(OfflineSongService::shared()->getDownloadedSongs().empty());
    waitFor([] { return backup()->libraryFoundDamaged(); }, "the damage found");
    EXPECT_EQ(listener->told, std::vector<std::string>{"found damaged " + databaseFile().string()});
    EXPECT_TRUE(LibraryHealth::isMarked(databaseFile()));
    EXPECT_EQ(backup()->copiesWritten(), 1u) << "not waiting for a copy";
    EXPECT_FALSE(log.contains("The last good copy of the library fails its check"));

    // Read again, it is not told again; the next start takes it back.
    OfflineSongService::shared()->getDownloadedSongs();
    Foundation::RunLoop::main().advance(LibraryBackup::kGatherSeconds * 3);
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(listener->told.size(), 1u);
    restart();
    OfflineSongService::shared();
    EXPECT_EQ(rows(), before);
    EXPECT_FALSE(LibraryHealth::isMarked(databaseFile()));
}

// A write meeting a page torn on the disk during a run: the torn table, the write (the `n`th of the test,
// with a song titled `n`), and a query giving back the text `n` each such write leaves.
struct WriteOnDamage {
    const char* name;
    const char* table;
    std::function<std::optional<int64_t>(int n, SongEntity song)> write;
    const char* written;
};

void PrintTo(const WriteOnDamage& w, std::ostream* out) {
    *out << w.name;
}

class WriteOnDamageTest : public RunDamageTest, public ::testing::WithParamInterface<WriteOnDamage> {};

// A write (a play, a song added to a playlist, a download's row) that meets a damaged page is handled as a
// read is: the library is checked on the worker, found damaged, marked and told once. The change, answered
// as done, is kept for the library taken back at the next start, and written into it.
TEST_P(WriteOnDamageTest, IsToldOnceAndWrittenIntoTheLibraryTakenBack) {
    const WriteOnDamage& w = GetParam();
    const Rows before = filledInAnEarlierRun();
    const auto listener = ToldListener::registered();

    tearOnDisk(w.table, true);
    EXPECT_EQ(w.write(1, song("1")), 0) << "answered as done";
    waitFor([] { return backup()->libraryFoundDamaged(); }, "the damage found");
    EXPECT_EQ(listener->told, std::vector<std::string>{"found damaged " + databaseFile().string()});
    EXPECT_TRUE(LibraryHealth::isMarked(databaseFile()));

    // Another, not told again; both come back after the restore.
    EXPECT_EQ(w.write(2, song("2")), 0);
    Foundation::RunLoop::main().advance(LibraryWriteQueue::kRetrySeconds * 4);
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(listener->told.size(), 1u);
    restart();
    OfflineSongService::shared();
    EXPECT_EQ(rows().at(w.table).size(), before.at(w.table).size() + 2);
    const auto written = texts(w.written);
    for (const std::string text : {"1", "2"})
        EXPECT_NE(std::find(written.begin(), written.end(), text), written.end()) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Write, WriteOnDamageTest,
    ::testing::Values(WriteOnDamage{"APlay", "SongHistory",
                                    [](int n, SongEntity played) {
                                        played.id = std::to_string(900 + n);
                                        return SongHistoryService::shared()->insert(played);
                                    },
                                    "SELECT musicTitle FROM SongHistory"},
                      WriteOnDamage{
                          "ALink", "PlaylistDetail",
                          [](int n, SongEntity) { return PlaylistDetailService::shared()->insert("77", n); },
                          "SELECT song_id FROM PlaylistDetail WHERE playlist_id = '77'"},
                      WriteOnDamage{"ADownloadsRow", "OfflineSong",
                                    [](int, SongEntity stored) {
                                        return OfflineSongService::shared()->insert(stored, [](int64_t) {});
                                    },
                                    "SELECT musicTitle FROM OfflineSong"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only a failure that tells of a damaged file has the library checked: a busy, locked or full library,
// or one that cannot be read from the disk now, is not damaged; a sound library checked is not told (a
// full disk is, as full).
TEST_F(RunDamageTest, OnlyAFailureOfDamageHasTheLibraryChecked) {
    struct Case {
        int code;
        bool checked;
    };
    fill();
    backup()->finishNow();
    const auto listener = ToldListener::registered();
    for (const Case& c : {Case{SQLITE_BUSY, false}, Case{SQLITE_LOCKED, false}, Case{SQLITE_FULL, false},
                          Case{SQLITE_IOERR, false}, Case{SQLITE_CORRUPT, true}}) {
        SCOPED_TRACE(c.code);
        Foundation::LogCapture log;
        DatabaseConnection::shared()->noteFailure(c.code);
        EXPECT_EQ(log.contains("fails as on a damaged file; the library is checked"), c.checked);
        if (c.checked)
            waitFor([&] { return log.contains("The library passes its check"); }, "the check");
    }
    Foundation::RunLoop::main().runUntilIdle();
    const std::string full = "full " + databaseFile().string();
    EXPECT_EQ(listener->told, std::vector<std::string>{full});
    EXPECT_FALSE(LibraryHealth::isMarked(databaseFile()));

    // Torn on the disk, the library is found damaged by the same failures of damage, and only by them.
    tearOnDisk("Playlist", true);
    DatabaseConnection::shared()->noteFailure(SQLITE_BUSY);
    DatabaseConnection::shared()->noteFailure(SQLITE_FULL);
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(LibraryHealth::isMarked(databaseFile()));
    DatabaseConnection::shared()->noteFailure(SQLITE_NOTADB);
    waitFor([] { return backup()->libraryFoundDamaged(); }, "the damage found");
    EXPECT_TRUE(LibraryHealth::isMarked(databaseFile()));
    EXPECT_EQ(listener->told, (std::vector<std::string>{full, "found damaged " + databaseFile().string()}));
}

// A run ended at each step of a restore leaves the rest to the next start: the library is taken back
// once, whole, its damage mark gone, and what came back is told; a later start neither takes the restored
// library back again nor tells of it again.
class RestoreEndedTest : public RunDamageTest, public ::testing::WithParamInterface<LibraryOpening::Step> {};

// The run's end, as a crash leaves it: nothing after the step is done.
struct RunEnded {};

TEST_P(RestoreEndedTest, AMarkLeftNeverTakesBackASoundLibraryNorTellsTwice) {
    const auto step = GetParam();
    fill();
    backup()->finishNow();
    const Rows before = rows();
    const fs::path aside = documents() / "LVT_database.sqlite3.damaged";
    // Found damaged during a run: torn on the disk and marked.
    restart();
    tearOnDisk("PlaylistDetail", true);
    ASSERT_TRUE(LibraryHealth::checkAndMark(databaseFile()));

    restart();
    LibraryOpening::setAfterStepForTesting([step](LibraryOpening::Step reached) {
        if (reached == step)
            throw RunEnded{};
    });
    EXPECT_THROW(DatabaseConnection::shared(), RunEnded);

    // The next start ends the restore, or makes it again when the damaged file was not kept aside yet.
    std::vector<std::string> told;
    for (int start = 0; start < 2; ++start) {
        restart();
        const auto listener = ToldListener::registered();
        OfflineSongService::shared();
        Foundation::RunLoop::main().runUntilIdle();
        EXPECT_EQ(rows(), before) << "start " << start;
        told.insert(told.end(), listener->told.begin(), listener->told.end());
        if (const auto notice = LibraryNotice::take())
            told.push_back("notice " + notice->damagedCopy.value_or("(none)").string());
    }
    EXPECT_TRUE(fs::exists(aside));
    EXPECT_FALSE(fs::exists(aside.string() + "-2")) << "taken back once";
    EXPECT_FALSE(LibraryHealth::isMarked(databaseFile()));
    EXPECT_FALSE(fs::exists(databaseFile().string() + "-restoring"));
    // Made again at the next start (the damaged file not yet aside), the restore tells it then; the notice
    // of what came back is told whichever step the run ended at.
    std::vector<std::string> expected;
    if (step == LibraryOpening::Step::written || step == LibraryOpening::Step::noticeKept)
        expected.push_back("started afresh " + aside.string());
    expected.push_back("notice " + aside.string());
    EXPECT_EQ(told, expected);
}

std::string nameOfStep(const ::testing::TestParamInfo<LibraryOpening::Step>& info) {
    static const std::vector<std::string> names = {"Written",  "NoticeKept", "KeptAside",
                                                   "CopyKept", "Unmarked",   "InPlace"};
    return names.at(static_cast<std::size_t>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Steps, RestoreEndedTest,
                         ::testing::Values(LibraryOpening::Step::written, LibraryOpening::Step::noticeKept,
                                           LibraryOpening::Step::keptAside, LibraryOpening::Step::copyKept,
                                           LibraryOpening::Step::unmarked, LibraryOpening::Step::inPlace),
                         nameOfStep);

}  // namespace
}  // namespace lvt::testing

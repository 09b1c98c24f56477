// The library as the start finds it after a run that ended without closing it (killed): commits still in
// the log beside it. Torn on the disk, or its log garbled amid its commits, it is damaged: kept aside with
// its log exactly as found (its check never checkpoints the log into it), taken back with the commits the
// log holds whole, and told.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "database/CopyLogPosition.h"
#include "database/DatabaseConnection.h"
#include "database/DatabaseTestSupport.h"
#include "database/LibraryBackup.h"
#include "database/LibraryChangeMark.h"
#include "database/LibraryHealth.h"
#include "database/LibraryNotice.h"
#include "database/LibraryOpening.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "database/WriteAheadLog.h"
#include "foundation/RunLoop.h"
#include "support/TestSupport.h"

namespace lvt::testing {
namespace {

namespace fs = std::filesystem;

class LibraryOpeningTest : public DatabaseTest {
  protected:
    void restart() {
        Foundation::ProcessReset::resetAll();
        UIKit::UIImage::registerNamed(ConstantsImages::defaultSongImageName, defaultImage);
    }

    // An earlier run's playlists and play, closed (so in the file); then a run that made the playlists
    // `inLog` (one commit each) and was killed: its file and log as it left them. The history's root page
    // then.
    std::int64_t leftByAKilledRun(const std::vector<std::string>& inLog) {
        for (const char* name : {"Nhạc chill", "Buổi sáng"})
            EXPECT_TRUE(PlaylistService::shared()->insert(name));
        EXPECT_TRUE(SongHistoryService::shared()->insert(song("Đã nghe")));
        restart();
        for (const std::string& name : inLog)
            EXPECT_TRUE(PlaylistService::shared()->insert(name));
        // Another connection closing is not the library's last: nothing is checkpointed.
        const std::int64_t historyRoot =
            raw().execAndGet("SELECT rootpage FROM sqlite_master WHERE name = 'SongHistory'").getInt64();
        const std::string file = bytesOf(databaseFile());
        const std::string log = bytesOf(logFile());
        EXPECT_FALSE(log.empty());
        restart();
        writeFile(databaseFile(), file);
        writeFile(logFile(), log);
        return historyRoot;
    }

    static fs::path logFile() { return WriteAheadLog::pathOf(databaseFile()); }
    static fs::path aside() { return documents() / "LVT_database.sqlite3.damaged"; }

    // The library started as it was found, and what the listener was told of it.
    static std::vector<std::string> start() {
        const auto listener = ToldListener::registered();
        OfflineSongService::shared();
        Foundation::RunLoop::main().runUntilIdle();
        return listener->told;
    }

    static std::vector<std::string> playlists() { return texts("SELECT name FROM Playlist ORDER BY id"); }

    // A run killed: the library, its log, its last good copy (with where the log stood as it was taken)
    // and its mark of changes since the copy as the run left them.
    void killedWithItsCopy() {
        const std::string file = bytesOf(databaseFile());
        const std::string log = bytesOf(logFile());
        const std::string copy = bytesOf(LibraryBackup::copyPath(databaseFile()));
        const fs::path positionFile = CopyLogPosition::pathFor(databaseFile());
        const std::optional<std::string> position =
            fs::exists(positionFile) ? std::optional(bytesOf(positionFile)) : std::nullopt;
        const bool marked = LibraryChangeMark::isSet(databaseFile());
        restart();
        writeFile(databaseFile(), file);
        writeFile(logFile(), log);
        writeFile(LibraryBackup::copyPath(databaseFile()), copy);
        if (position)
            writeFile(positionFile, *position);
        else
            fs::remove(positionFile);
        if (!marked)
            fs::remove(LibraryChangeMark::pathFor(databaseFile()));
    }

    // A change's copy put in place: the change mark goes with it.
    static void copyInPlace() {
        auto copy = DatabaseConnection::shared()->lastGoodCopy();
        const std::size_t before = copy->copiesWritten();
        copy->copyNow();
        waitFor([&] { return copy->copiesWritten() > before && !copy->isPuttingInPlace(); }, "the copy");
    }
};

struct Tear {
    const char* name;
    std::function<void(const fs::path& file, std::int64_t historyRoot)> apply;
    // Whether the log holds the file's first page, the header with it.
    bool firstPageInLog;
};

class TornLibraryTest : public LibraryOpeningTest, public ::testing::WithParamInterface<Tear> {};

// Unmarked, the library is found damaged by the start's own check: file and log kept aside together as
// they were found, and every commit of the log back in the library made afresh.
TEST_P(TornLibraryTest, IsKeptAsFoundWithItsLogAndGivesItsCommitsBack) {
    // Long names: the commits grow the file, and so write its first page.
    std::vector<std::string> inLog;
    for (int i = 1; i <= 4; ++i)
        inLog.push_back("Sau cùng " + std::to_string(i) + " " + std::string(1500, 'n'));
    const std::int64_t historyRoot = leftByAKilledRun(inLog);
    ASSERT_EQ(WriteAheadLog(logFile()).pages().count(1), 1u);
    GetParam().apply(databaseFile(), historyRoot);
    const std::string file = bytesOf(databaseFile());
    const std::string log = bytesOf(logFile());

    EXPECT_EQ(start(), std::vector<std::string>{"started afresh " + aside().string()});
    EXPECT_EQ(bytesOf(aside()), file);
    EXPECT_EQ(bytesOf(WriteAheadLog::pathOf(aside())), log);
    std::vector<std::string> expected{"Nhạc chill", "Buổi sáng"};
    expected.insert(expected.end(), inLog.begin(), inLog.end());
    EXPECT_EQ(playlists(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tear, TornLibraryTest,
    ::testing::Values(Tear{"HeaderOverwritten",
                           [](const fs::path& file, std::int64_t) {
                               std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
                               out.write(std::string(100, 'X').data(), 100);
                           },
                           true},
                      Tear{"HistoryRootZeroed",
                           [](const fs::path& file, std::int64_t root) {
                               std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
                               out.seekp(static_cast<std::streamoff>((root - 1) * kPage));
                               out.write(std::string(kPage, '\0').data(), kPage);
                           },
                           false}),
    [](const auto& info) { return std::string(info.param.name); });

// A frame garbled amid the log loses its commit and every later one: the library is damaged, kept aside
// with its log as found, told, and the commits before that frame come back.
TEST_F(LibraryOpeningTest, AFrameGarbledAmidTheLogIsToldAndTheCommitsBeforeItComeBack) {
    leftByAKilledRun({"Danh sách A1", "Danh sách A2", "Danh sách A3"});
    const std::size_t at = bytesOf(logFile()).find("Danh sách A2");
    ASSERT_NE(at, std::string::npos);
    overwrite(logFile(), at, "d");
    const std::string file = bytesOf(databaseFile());
    const std::string log = bytesOf(logFile());

    EXPECT_EQ(start(), std::vector<std::string>{"started afresh " + aside().string()});
    EXPECT_EQ(bytesOf(aside()), file);
    EXPECT_EQ(bytesOf(WriteAheadLog::pathOf(aside())), log);
    EXPECT_EQ(playlists(), (std::vector<std::string>{"Nhạc chill", "Buổi sáng", "Danh sách A1"}));
    EXPECT_EQ(texts("SELECT musicTitle FROM SongHistory"), std::vector<std::string>{"Đã nghe"});
}

// A power cut as the last transaction was written: its frames out of order, one of them zeros, its commit
// frame whole. SQLite drops that one unanswered commit, and its reading stands: nothing is kept aside or
// told, and the commits before it are there.
TEST_F(LibraryOpeningTest, ATornLastCommitIsNoDamage) {
    leftByAKilledRun({"Danh sách A1", "Danh sách A2", "Danh sách A3"});
    const std::vector<Frame> last = lastCommitOf(logFile());
    ASSERT_GT(last.size(), 1u);
    overwrite(logFile(), last.front().at, std::string(kFrameSize, '\0'));

    EXPECT_TRUE(start().empty());
    EXPECT_FALSE(fs::exists(aside()));
    EXPECT_FALSE(LibraryNotice::take());
    EXPECT_EQ(playlists(),
              (std::vector<std::string>{"Nhạc chill", "Buổi sáng", "Danh sách A1", "Danh sách A2"}));
    EXPECT_EQ(DatabaseConnection::shared()->connection()->execAndGet("PRAGMA secure_delete").getInt(), 1);
}

// The commits past a frame garbled amid the log cannot be read: the notice says that the latest changes may
// be lost, and the mark of changes since the last good copy stays until the listener has been told, also
// once the restored library's first copy is in place.
TEST_F(LibraryOpeningTest, ADamagedLogsLossIsToldAndItsChangeMarkKeptUntilThen) {
    leftByAKilledRun({"Danh sách A1", "Danh sách A2", "Danh sách A3"});
    ASSERT_TRUE(LibraryChangeMark::isSet(databaseFile()));
    const std::size_t at = bytesOf(logFile()).find("Danh sách A2");
    ASSERT_NE(at, std::string::npos);
    overwrite(logFile(), at, "d");

    EXPECT_EQ(start(), std::vector<std::string>{"started afresh " + aside().string()});
    // A change, and a copy holding it put in place.
    const auto copyInPlace = [](const std::string& playlist) {
        ASSERT_GT(PlaylistService::shared()->insert(playlist).value_or(0), 0);
        auto copy = DatabaseConnection::shared()->lastGoodCopy();
        const std::size_t before = copy->copiesWritten();
        copy->copyNow();
        waitFor([&] { return copy->copiesWritten() > before && !copy->isPuttingInPlace(); }, "the copy");
    };
    copyInPlace("Sau khi khôi phục");
    EXPECT_TRUE(LibraryChangeMark::isSet(databaseFile()));

    const auto notice = LibraryNotice::take();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->recovered.latestChangesLost);
    EXPECT_EQ(notice->recovered.playlists, 3u);
    copyInPlace("Sau khi được báo");
    EXPECT_FALSE(LibraryChangeMark::isSet(databaseFile()));
}

// What another program answers, as a `sqlite3` shell given `sql` that waits for no lock: its answer or its
// error.
std::string shellAnswer(const fs::path& library, const std::string& sql) {
    const std::string command = "sqlite3 -cmd '.timeout 0' '" + library.string() + "' \"" + sql + "\" 2>&1";
    std::string answer;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            answer += buffer;
        ::pclose(pipe);
    }
    return answer;
}

// A library marked found damaged is read and moved aside under the check's lock, taken first: until the
// file is aside another program can neither write it (with a rollback journal) nor, reading and closing,
// checkpoint its log into it (WAL); the file kept aside is the library as found, its log with it.
class LockKeptTest : public LibraryOpeningTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LockKeptTest, UntilTheDamagedFileIsAside) {
    const bool wal = GetParam();
    EXPECT_TRUE(PlaylistService::shared()->insert("Nhạc chill"));
    restart();
    {
        SQLite::Database db = raw();
        if (wal) {
            // Left in the log, as by a run killed.
            sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            db.exec("INSERT INTO Playlist (name) VALUES ('Trong nhật ký')");
        } else {
            db.exec("PRAGMA journal_mode = DELETE");
        }
    }
    ASSERT_EQ(fs::exists(logFile()), wal);
    writeFile(LibraryHealth::markPath(databaseFile()), "found damaged");
    const std::string file = bytesOf(databaseFile());
    const std::string log = wal ? bytesOf(logFile()) : "";
    std::string answer;
    LibraryOpening::setAfterStepForTesting([&](LibraryOpening::Step step) {
        if (step == LibraryOpening::Step::noticeKept)
            answer = shellAnswer(databaseFile(), wal ? "SELECT count(*) FROM Playlist;"
                                                     : "INSERT INTO Playlist (name) VALUES ('Từ nơi khác');");
    });
    LibraryOpening opening(databaseFile());
    const auto db = opening.open();
    LibraryOpening::setAfterStepForTesting({});
    ASSERT_TRUE(db);
    ASSERT_TRUE(opening.keptAside());
    if (wal)
        EXPECT_EQ(answer, "2\n");
    else
        EXPECT_NE(answer.find("database is locked"), std::string::npos) << answer;
    EXPECT_EQ(bytesOf(*opening.keptAside()), file);
    if (wal) {
        EXPECT_EQ(bytesOf(WriteAheadLog::pathOf(*opening.keptAside())), log);
    }
}

INSTANTIATE_TEST_SUITE_P(Journal, LockKeptTest, ::testing::Values(false, true), [](const auto& info) {
    return std::string(info.param ? "Log" : "RollbackJournal");
});

// A log garbled where it can be told from a torn last commit, after a kill: the commits its reading drops
// were copied into the last good copy, and every row of it comes back, with the count told; a change made
// after that copy is told as maybe lost.
struct GarbledLog {
    const char* name;
    // The playlists made after the copy was written, one commit each.
    std::vector<std::string> afterCopy;
    // Garbles the log (at `log`).
    std::function<void(const fs::path& log)> garble;
    // The playlists read from the damaged file, the others from the copy.
    std::size_t fromCopy;
};

class GarbledLogTest : public LibraryOpeningTest, public ::testing::WithParamInterface<GarbledLog> {};

TEST_P(GarbledLogTest, GivesBackWhatTheLastGoodCopyHolds) {
    const std::vector<std::string> beforeCopy{"Danh sách A1", "Danh sách A2", "Danh sách A3"};
    for (const char* name : {"Nhạc chill", "Buổi sáng"})
        ASSERT_TRUE(PlaylistService::shared()->insert(name));
    restart();
    for (const std::string& name : beforeCopy)
        ASSERT_TRUE(PlaylistService::shared()->insert(name));
    copyInPlace();
    ASSERT_FALSE(LibraryChangeMark::isSet(databaseFile()));
    for (const std::string& name : GetParam().afterCopy)
        ASSERT_TRUE(PlaylistService::shared()->insert(name));
    killedWithItsCopy();
    GetParam().garble(logFile());

    EXPECT_EQ(start(), std::vector<std::string>{"started afresh " + aside().string()});
    std::vector<std::string> expected{"Nhạc chill", "Buổi sáng"};
    expected.insert(expected.end(), beforeCopy.begin(), beforeCopy.end());
    EXPECT_EQ(playlists(), expected);
    const auto notice = LibraryNotice::take();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->recovered.fromCopyPastLog.playlists, GetParam().fromCopy);
    EXPECT_EQ(notice->recovered.latestChangesLost, !GetParam().afterCopy.empty());
    EXPECT_EQ(notice->recovered.fromCopyPastLog.mayUndoLaterChanges, !GetParam().afterCopy.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Log, GarbledLogTest,
    ::testing::Values(GarbledLog{"AFrameAmidIt",
                                 {"Sau bản sao"},
                                 [](const fs::path& log) {
                                     const std::size_t at = bytesOf(log).find("Danh sách A2");
                                     ASSERT_NE(at, std::string::npos);
                                     overwrite(log, at, "d");
                                 },
                                 2},
                      GarbledLog{"ItsHeader",
                                 {"Sau bản sao"},
                                 [](const fs::path& log) {
                                     // A bit of its salts flipped.
                                     overwrite(log, 17,
                                               std::string(1, static_cast<char>(bytesOf(log)[17] ^ 0x10)));
                                 },
                                 3},
                      // Its commit answered and copied since: no power cut tore it.
                      GarbledLog{"ItsLastCommitCopiedSince",
                                 {},
                                 [](const fs::path& log) {
                                     const std::size_t at = bytesOf(log).find("Danh sách A3");
                                     ASSERT_NE(at, std::string::npos);
                                     overwrite(log, at, "d");
                                 },
                                 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The last commits of a log as a power cut or a disk leaves them after a kill, made by the app or by another
// program that writes the library (a sync tool: no mark of changes since the copy), with the last good copy
// written before those commits, between the last two or after them. A last commit torn that the copy does
// not hold is the power cut's: SQLite reads the library without it, and nothing is moved aside or told. One
// the copy holds, or more than one commit lost (the last-but-one commit's frame garbled or zeroed), is
// damage: the rows come back from the copy, and what it does not hold is told lost with the copy's time.
enum class Writer { app, otherProgram };
enum class CopyAt { beforeTheCommits, betweenTheLastTwo, afterTheCommits };
enum class LogFault {
    lastCommitFrameZeros,
    cutAmidLastFrame,
    lastCommitByteChanged,
    lastButOneCommitZeros,
    lastButOneCommitHeaderGarbled,
    cutAtLastButOneCommitsEnd
};
// What the commits write: three playlists, one a commit; or two playlists, then the second renamed (a
// commit of one frame, the playlists' page) and a song linked to the first (a commit of other pages); or a
// playlist, then a change to a row the file holds from before (a playlist renamed, or one removed), then
// another playlist.
enum class Commits { threePlaylists, renameThenLink, renameEarlierThenAdd, removeEarlierThenAdd };

struct LostCommit {
    Writer writer;
    CopyAt copy;
    LogFault fault;
    bool damaged;
    // Of the commits: how many the library holds from its log, and how many more came back from the copy.
    std::size_t fromLog;
    std::size_t fromCopy;
    Commits commits = Commits::threePlaylists;
};

class LostCommitTest : public LibraryOpeningTest, public ::testing::WithParamInterface<LostCommit> {
  protected:
    static void fault(const fs::path& log, LogFault fault) {
        switch (fault) {
            case LogFault::lastCommitFrameZeros:
                overwrite(log, lastCommitOf(log).front().at, std::string(kFrameSize, '\0'));
                break;
            case LogFault::cutAmidLastFrame:
                fs::resize_file(log, fs::file_size(log) - 1000);
                break;
            case LogFault::cutAtLastButOneCommitsEnd: {
                // Nothing of the last commit left: the log reads whole, one commit shorter.
                const std::vector<Frame> commits = commitFramesOf(log);
                ASSERT_GE(commits.size(), 2u);
                fs::resize_file(log, commits[commits.size() - 2].at + kFrameSize);
                break;
            }
            case LogFault::lastCommitByteChanged: {
                const std::size_t at = bytesOf(log).rfind("Ghi 3");
                ASSERT_NE(at, std::string::npos);
                overwrite(log, at, "g");
                break;
            }
            case LogFault::lastButOneCommitZeros:
            case LogFault::lastButOneCommitHeaderGarbled: {
                const std::vector<Frame> commits = commitFramesOf(log);
                ASSERT_GE(commits.size(), 2u);
                const Frame& frame = commits[commits.size() - 2];
                if (fault == LogFault::lastButOneCommitZeros) {
                    overwrite(log, frame.at, std::string(kFrameSize, '\0'));
                } else {
                    // Its page number and its commit's size naught, as a disk may leave them.
                    overwrite(log, frame.at, std::string(8, '\0'));
                    overwrite(log, frame.at + 100, "garbled");
                }
                break;
            }
        }
    }

    // How many commits `commits` makes.
    static std::size_t commitCount(Commits commits) { return commits == Commits::renameThenLink ? 4 : 3; }

    // The playlists after the first `count` commits, the ones before them `before`.
    static std::vector<std::string> after(Commits commits, std::size_t count,
                                          std::vector<std::string> before) {
        switch (commits) {
            case Commits::threePlaylists:
            case Commits::renameThenLink: {
                const std::vector<std::string> names =
                    commits == Commits::threePlaylists ? std::vector<std::string>{"Ghi 1", "Ghi 2", "Ghi 3"}
                                                       : std::vector<std::string>{"Ghi 1", "Ghi 2"};
                before.insert(before.end(), names.begin(),
                              names.begin() + static_cast<long>(std::min(count, names.size())));
                if (commits == Commits::renameThenLink && count >= 3)
                    before.back() = "Ghi 2 đổi tên";
                break;
            }
            case Commits::renameEarlierThenAdd:
            case Commits::removeEarlierThenAdd:
                if (count >= 1)
                    before.push_back("Ghi 1");
                if (count >= 2 && commits == Commits::renameEarlierThenAdd)
                    std::replace(before.begin(), before.end(), std::string("Trước"),
                                 std::string("Trước đổi tên"));
                if (count >= 2 && commits == Commits::removeEarlierThenAdd)
                    before.erase(std::find(before.begin(), before.end(), "Buổi sáng"));
                if (count >= 3)
                    before.push_back("Ghi 2");
                break;
        }
        return before;
    }
};

TEST_P(LostCommitTest, IsDamageOnlyWhereItCostsSomething) {
    const LostCommit& c = GetParam();
    for (const char* name : {"Nhạc chill", "Buổi sáng"})
        ASSERT_TRUE(PlaylistService::shared()->insert(name));
    // A song in the playlist the other program removes: it leaves the link, which goes with the playlist.
    if (c.commits == Commits::removeEarlierThenAdd && c.writer == Writer::otherProgram) {
        ASSERT_TRUE(PlaylistDetailService::shared()->insert(
            std::to_string(PlaylistService::shared()->find("Buổi sáng")->playlistId), 7));
    }
    restart();
    ASSERT_TRUE(PlaylistService::shared()->insert("Trước"));
    if (c.copy == CopyAt::beforeTheCommits)
        copyInPlace();
    {
        // Another program's connection, open beside the app's: its commits leave no mark.
        SQLite::Database other = raw();
        sqlite3_db_config(other.getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        const bool app = c.writer == Writer::app;
        const auto lastButOne = [&] {
            if (c.copy == CopyAt::betweenTheLastTwo)
                copyInPlace();
        };
        if (c.commits == Commits::threePlaylists) {
            for (const std::string name : {"Ghi 1", "Ghi 2", "Ghi 3"}) {
                if (name == std::string("Ghi 3"))
                    lastButOne();
                if (app)
                    ASSERT_TRUE(PlaylistService::shared()->insert(name));
                else
                    other.exec("INSERT INTO Playlist (name) VALUES ('" + name + "')");
            }
        } else if (c.commits != Commits::renameThenLink) {
            const auto add = [&](const std::string& name) {
                if (app)
                    ASSERT_TRUE(PlaylistService::shared()->insert(name));
                else
                    other.exec("INSERT INTO Playlist (name) VALUES ('" + name + "')");
            };
            add("Ghi 1");
            if (c.commits == Commits::renameEarlierThenAdd) {
                if (app)
                    ASSERT_EQ(PlaylistService::shared()->update(
                                  "Trước đổi tên", PlaylistService::shared()->find("Trước")->playlistId),
                              1);
                else
                    other.exec("UPDATE Playlist SET name = 'Trước đổi tên' WHERE name = 'Trước'");
            } else {
                if (app)
                    ASSERT_EQ(PlaylistService::shared()->delete_(
                                  PlaylistService::shared()->find("Buổi sáng")->playlistId),
                              1);
                else
                    other.exec("DELETE FROM Playlist WHERE name = 'Buổi sáng'");
            }
            lastButOne();
            add("Ghi 2");
        } else {
            std::int64_t ids[2] = {};
            for (int i = 0; i < 2; ++i) {
                const std::string name = "Ghi " + std::to_string(i + 1);
                if (app) {
                    ids[i] = PlaylistService::shared()->insert(name).value_or(0);
                } else {
                    other.exec("INSERT INTO Playlist (name) VALUES ('" + name + "')");
                    ids[i] = other.getLastInsertRowid();
                }
            }
            ASSERT_TRUE(ids[0] > 0 && ids[1] > 0);
            if (app)
                ASSERT_EQ(PlaylistService::shared()->update("Ghi 2 đổi tên", ids[1]), 1);
            else
                other.exec("UPDATE Playlist SET name = 'Ghi 2 đổi tên' WHERE id = " + std::to_string(ids[1]));
            lastButOne();
            if (app)
                ASSERT_TRUE(PlaylistDetailService::shared()->insert(std::to_string(ids[0]), 7));
            else
                other.exec("INSERT INTO PlaylistDetail (playlist_id, song_id) VALUES ('" +
                           std::to_string(ids[0]) + "', 7)");
        }
    }
    if (c.copy == CopyAt::afterTheCommits)
        copyInPlace();
    ASSERT_EQ(LibraryChangeMark::isSet(databaseFile()),
              c.copy != CopyAt::afterTheCommits && c.writer == Writer::app);
    killedWithItsCopy();
    if (c.commits == Commits::renameThenLink) {
        // The rename is one frame, the last-but-one commit, and the last commit writes other pages.
        const std::vector<Frame> commits = commitFramesOf(logFile());
        const std::vector<Frame> frames = framesOf(logFile());
        ASSERT_GE(commits.size(), 2u);
        const auto before = std::find_if(frames.begin(), frames.end(), [&](const Frame& f) {
            return f.at == commits[commits.size() - 2].at;
        });
        ASSERT_NE(before, frames.begin());
        ASSERT_TRUE(std::prev(before)->commits);
        const std::string bytes = bytesOf(logFile());
        for (auto later = std::next(before); later != frames.end(); ++later)
            ASSERT_NE(bytes.compare(later->at, 4, bytes, before->at, 4), 0) << "a page the rename wrote";
    }
    ASSERT_GT(lastCommitOf(logFile()).size(), 1u);
    fault(logFile(), c.fault);
    if (HasFatalFailure())
        return;

    const std::vector<std::string> earlier{"Nhạc chill", "Buổi sáng", "Trước"};
    const auto links = [] { return texts("SELECT song_id FROM PlaylistDetail").size(); };
    if (!c.damaged) {
        EXPECT_TRUE(start().empty());
        EXPECT_FALSE(fs::exists(aside()));
        EXPECT_FALSE(LibraryNotice::take());
        // SQLite's reading without the torn commit.
        EXPECT_EQ(playlists(), after(c.commits, c.fromLog, earlier));
        return;
    }
    EXPECT_EQ(start(), std::vector<std::string>{"started afresh " + aside().string()});
    EXPECT_EQ(playlists(), after(c.commits, c.fromLog + c.fromCopy, earlier));
    const bool allBack = c.fromLog + c.fromCopy == commitCount(c.commits);
    if (c.commits == Commits::renameThenLink) {
        EXPECT_EQ(links(), allBack ? 1u : 0u);
    }
    const auto notice = LibraryNotice::take();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->recovered.playlists, playlists().size());
    EXPECT_EQ(notice->recovered.playlistSongsLostWithPlaylists, 0u);
    // What the copy gave back of the commits lost, and whether the rest is told lost with its time.
    if (c.commits == Commits::threePlaylists) {
        EXPECT_EQ(notice->recovered.fromCopyPastLog.playlists, c.fromCopy);
    }
    EXPECT_EQ(notice->recovered.latestChangesLost, !allBack);
    EXPECT_EQ(notice->recovered.everyChangeReadUntil.has_value(), !allBack);
    // Every change back: the copy's rows are the last the listener had, and undo nothing.
    EXPECT_EQ(notice->recovered.fromCopyPastLog.mayUndoLaterChanges, !allBack);
}

std::vector<LostCommit> lostCommits() {
    std::vector<LostCommit> cases;
    for (const Writer writer : {Writer::app, Writer::otherProgram}) {
        for (const LogFault fault : {LogFault::lastCommitFrameZeros, LogFault::cutAmidLastFrame,
                                     LogFault::lastCommitByteChanged, LogFault::cutAtLastButOneCommitsEnd}) {
            // A power cut's tear, or a disk's garbling that cannot be told from one: lost with its commit
            // unless the copy holds it.
            cases.push_back({writer, CopyAt::beforeTheCommits, fault, false, 2, 0});
            cases.push_back({writer, CopyAt::betweenTheLastTwo, fault, false, 2, 0});
            cases.push_back({writer, CopyAt::afterTheCommits, fault, true, 2, 1});
        }
        for (const LogFault fault :
             {LogFault::lastButOneCommitZeros, LogFault::lastButOneCommitHeaderGarbled}) {
            // Two commits lost: the first one's back, the rest from the copy or told lost.
            cases.push_back({writer, CopyAt::beforeTheCommits, fault, true, 1, 0});
            cases.push_back({writer, CopyAt::betweenTheLastTwo, fault, true, 1, 1});
            cases.push_back({writer, CopyAt::afterTheCommits, fault, true, 1, 2});
        }
        // The last-but-one commit a single frame, whose page the last one does not write, its frame garbled:
        // it carries the log's salts, so the disk garbled it after it was written, and with the last commit
        // it is told lost. Zeroed whole, it reads as the first frame of a torn last commit, unless the copy
        // was taken after it: the copy then holds commits the log no longer reads.
        cases.push_back({writer, CopyAt::beforeTheCommits, LogFault::lastButOneCommitHeaderGarbled, true, 2,
                         0, Commits::renameThenLink});
        cases.push_back({writer, CopyAt::beforeTheCommits, LogFault::lastButOneCommitZeros, false, 2, 0,
                         Commits::renameThenLink});
        cases.push_back({writer, CopyAt::betweenTheLastTwo, LogFault::lastButOneCommitZeros, true, 2, 1,
                         Commits::renameThenLink});
        cases.push_back({writer, CopyAt::afterTheCommits, LogFault::lastButOneCommitZeros, true, 2, 2,
                         Commits::renameThenLink});
        // A change to a row the file holds, lost with the commit after it, the copy written after the change:
        // newer than all the file reads, so the rename stands and the removed playlist stays removed.
        for (const Commits commits : {Commits::renameEarlierThenAdd, Commits::removeEarlierThenAdd})
            for (const LogFault fault :
                 {LogFault::lastButOneCommitZeros, LogFault::lastButOneCommitHeaderGarbled}) {
                cases.push_back({writer, CopyAt::betweenTheLastTwo, fault, true, 1, 1, commits});
                cases.push_back({writer, CopyAt::afterTheCommits, fault, true, 1, 2, commits});
            }
    }
    return cases;
}

std::string lostCommitName(const ::testing::TestParamInfo<LostCommit>& info) {
    const LostCommit& c = info.param;
    static const char* const faults[] = {"LastCommitFrameZeros",          "CutAmidLastFrame",
                                         "LastCommitByteChanged",         "LastButOneCommitZeros",
                                         "LastButOneCommitHeaderGarbled", "CutAtLastButOneCommitsEnd"};
    static const char* const copies[] = {"CopiedBefore", "CopiedBetween", "CopiedAfter"};
    static const char* const commits[] = {"", "OneFrameCommit", "RenameEarlier", "RemoveEarlier"};
    return std::string(c.writer == Writer::app ? "App" : "OtherProgram") + copies[static_cast<int>(c.copy)] +
           faults[static_cast<int>(c.fault)] + commits[static_cast<int>(c.commits)];
}

INSTANTIATE_TEST_SUITE_P(Log, LostCommitTest, ::testing::ValuesIn(lostCommits()), lostCommitName);

// Plays made and copied, the log then cut amid its last frame (a disk, or a power cut after the log was
// synced): the last play, which SQLite's reading drops, comes back from the copy and is counted.
TEST_F(LibraryOpeningTest, APlayACutLogDropsComesBackFromTheCopy) {
    ASSERT_TRUE(PlaylistService::shared()->insert("Nhạc chill"));
    restart();
    const std::vector<std::string> played{"Bài 1", "Bài 2", "Bài 3"};
    for (const std::string& title : played)
        ASSERT_TRUE(SongHistoryService::shared()->insert(song(title)));
    copyInPlace();
    killedWithItsCopy();
    fs::resize_file(logFile(), fs::file_size(logFile()) - 1000);

    EXPECT_EQ(start(), std::vector<std::string>{"started afresh " + aside().string()});
    std::vector<std::string> titles = texts("SELECT musicTitle FROM SongHistory");
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, played);
    const auto notice = LibraryNotice::take();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->recovered.fromCopyPastLog.history, 1u);
    EXPECT_FALSE(notice->recovered.latestChangesLost);
    EXPECT_FALSE(notice->recovered.fromCopyPastLog.mayUndoLaterChanges);
}

}  // namespace
}  // namespace lvt::testing

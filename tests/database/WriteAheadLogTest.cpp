// The committed pages of a library's write-ahead log, as SQLite wrote them, and a damaged library read
// with the commits still in its log: a log whose last commit is not whole gives the commits before it, the
// frames an older log left past a newer one's end are not taken, and a frame garbled amid the log is
// damage.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "database/DamagedLibraryReader.h"
#include "database/DatabaseTestSupport.h"
#include "database/WriteAheadLog.h"
#include "support/TestSupport.h"

namespace lvt::testing {
namespace {

namespace fs = std::filesystem;

class WriteAheadLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        live_ = testDataFolder() / "live.sqlite3";
        ASSERT_EQ(sqlite3_open(live_.c_str(), &db_), SQLITE_OK);
        // Nothing is checkpointed into the file but what a test asks for.
        exec(
            "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
            "CREATE TABLE Playlist (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, name TEXT NOT NULL)");
    }
    void TearDown() override { sqlite3_close(db_); }

    void exec(const std::string& sql) {
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_);
    }
    void addPlaylists(int from, int to) {
        exec("BEGIN");
        for (int i = from; i <= to; ++i)
            exec("INSERT INTO Playlist (id, name) VALUES (" + std::to_string(i) + ", 'Playlist " +
                 std::to_string(i) + std::string(200, '.') + "')");
        exec("COMMIT");
    }

    // The library file and its log as they are now, copied beside them while the connection stays open
    // (as a run ended without closing leaves them).
    fs::path copyAsLeft() {
        const fs::path copy = testDataFolder() / "left.sqlite3";
        fs::copy_file(live_, copy, fs::copy_options::overwrite_existing);
        fs::copy_file(WriteAheadLog::pathOf(live_), WriteAheadLog::pathOf(copy),
                      fs::copy_options::overwrite_existing);
        return copy;
    }

    // The playlists' names a damaged file's reader finds, in order of id.
    static std::vector<std::string> namesRead(const fs::path& file) {
        DamagedLibraryReader reader(file);
        std::vector<std::string> names;
        reader.read("Playlist", DamagedLibraryReader::kEveryId, [&](std::int64_t, sqlite3_stmt* row) {
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(row, 2)));
            return true;
        });
        return names;
    }

    // `bytes` written over the log at `at`.
    static void overwrite(const fs::path& log, std::size_t at, const std::string& bytes) {
        std::fstream file(log, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(at));
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    static std::vector<std::string> namesFrom(int from, int to) {
        std::vector<std::string> names;
        for (int i = from; i <= to; ++i)
            names.push_back("Playlist " + std::to_string(i) + std::string(200, '.'));
        return names;
    }

    fs::path live_;
    sqlite3* db_ = nullptr;
};

// Commits not yet checkpointed: every page they wrote is in the log, at its latest, and the file read with
// it holds every row, also with the file's own header overwritten (its first page is in the log too).
TEST_F(WriteAheadLogTest, CommitsNotYetCheckpointedAreReadWithTheFile) {
    addPlaylists(1, 40);
    exec("PRAGMA wal_checkpoint(TRUNCATE)");
    exec("UPDATE Playlist SET name = 'Đổi tên' WHERE id = 3");
    addPlaylists(41, 60);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, "PRAGMA page_count", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    const auto pages = static_cast<std::uint32_t>(sqlite3_column_int64(count, 0));
    sqlite3_finalize(count);

    const fs::path left = copyAsLeft();
    const WriteAheadLog log(WriteAheadLog::pathOf(left));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.pageSize(), 4096u);
    EXPECT_EQ(log.databasePages(), pages);
    std::vector<std::string> expected = namesFrom(1, 60);
    expected[2] = "Đổi tên";
    EXPECT_EQ(namesRead(left), expected);

    // The file alone holds what the checkpoint left in it.
    const fs::path alone = testDataFolder() / "alone.sqlite3";
    fs::copy_file(left, alone);
    EXPECT_EQ(namesRead(alone), namesFrom(1, 40));

    ASSERT_EQ(log.pages().count(1), 1u);
    std::fstream(left, std::ios::in | std::ios::out | std::ios::binary)
        .write(std::string(100, '\0').data(), 100);
    EXPECT_EQ(namesRead(left), expected);
}

// A log whose last commit is not whole: the commits before it, and none of that one, and the log is not
// damaged (no commit of its own lies past what it holds). A commit counts only with its commit frame, and a
// frame only with the log's salts (another log's frame can carry a checksum that follows on). Where its
// commit frame is there whole, the commit is told unread: torn, or garbled since it was answered.
TEST_F(WriteAheadLogTest, ALastCommitNotWholeIsLeftOutAndTheOnesBeforeItRead) {
    const struct {
        const char* name;
        std::function<void(const fs::path& log)> tear;
        bool commitUnread;
    } cases[] = {
        {"cut short in its last frame",
         [](const fs::path& log) { fs::resize_file(log, fs::file_size(log) - 1000); }, false},
        {"a byte of its last frame changed",
         [](const fs::path& log) { overwrite(log, fs::file_size(log) - 2000, "\x5a"); }, true},
        {"its commit frame never written",
         [](const fs::path& log) { fs::resize_file(log, lastCommitOf(log).back().at); }, false},
        {"a frame of it torn, its commit frame never marked so",
         [](const fs::path& log) {
             const std::vector<Frame> frames = lastCommitOf(log);
             overwrite(log, frames.front().at + WriteAheadLog::kFrameHeaderSize, "torn");
             overwrite(log, frames.back().at + 4, std::string(4, '\0'));
         },
         false},
        {"its frames carrying another log's salts",
         [](const fs::path& log) {
             for (const Frame& frame : lastCommitOf(log))
                 overwrite(log, frame.at + 8, "salt");
         },
         false},
        // As a power cut leaves it: its frames written out of order, its commit frame whole.
        {"a frame of it zeros, its commit frame whole",
         [](const fs::path& log) {
             overwrite(log, lastCommitOf(log).front().at, std::string(kFrameSize, '\0'));
         },
         true},
        {"a byte of a frame of it changed, its commit frame whole",
         [](const fs::path& log) {
             overwrite(log, lastCommitOf(log).front().at + WriteAheadLog::kFrameHeaderSize + 100, "\x5a");
         },
         true},
    };
    addPlaylists(1, 30);
    // A commit of several frames.
    addPlaylists(31, 80);
    ASSERT_GT(lastCommitOf(WriteAheadLog::pathOf(copyAsLeft())).size(), 1u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path left = copyAsLeft();
        c.tear(WriteAheadLog::pathOf(left));
        EXPECT_EQ(namesRead(left), namesFrom(1, 30));
        const WriteAheadLog log(WriteAheadLog::pathOf(left));
        EXPECT_FALSE(log.damaged());
        EXPECT_EQ(log.commitUnread(), c.commitUnread);
    }
    EXPECT_FALSE(WriteAheadLog(WriteAheadLog::pathOf(copyAsLeft())).commitUnread());
}

// A header garbled (no byte of it can be written so by SQLite) while frames of the log follow: the log
// holds nothing SQLite reads, and says its header is garbled. A header of naught, its frames naught (as a
// disk leaves a file grown whose bytes it never wrote), is no garbled one.
TEST_F(WriteAheadLogTest, AGarbledHeaderBeforeItsFramesIsTold) {
    addPlaylists(1, 30);
    addPlaylists(31, 40);
    for (const std::size_t at : {0, 5, 8, 13, 16, 22, 24, 31}) {
        SCOPED_TRACE(at);
        const fs::path left = copyAsLeft();
        const fs::path log = WriteAheadLog::pathOf(left);
        const std::string bytes = bytesOf(log);
        overwrite(log, at, std::string(1, static_cast<char>(~bytes[at])));
        const WriteAheadLog read(log);
        EXPECT_TRUE(read.empty());
        EXPECT_TRUE(read.headerGarbled());
        EXPECT_FALSE(read.damaged());
    }
    EXPECT_FALSE(WriteAheadLog(WriteAheadLog::pathOf(copyAsLeft())).headerGarbled());
    const fs::path zeros = copyAsLeft();
    overwrite(WriteAheadLog::pathOf(zeros), 0,
              std::string(WriteAheadLog::kHeaderSize + 2 * kFrameSize, '\0'));
    EXPECT_FALSE(WriteAheadLog(WriteAheadLog::pathOf(zeros)).headerGarbled());
}

// A frame garbled amid the log, commits of its own after the one it belongs to: the log is damaged, and
// the commits before that frame are read. (Its salts garbled, the frame may be that of the commit after
// it: two follow.)
TEST_F(WriteAheadLogTest, AFrameGarbledAmidTheLogIsDamageAndTheCommitsBeforeItAreRead) {
    const struct {
        const char* name;
        std::size_t offset;
        std::size_t size;
    } cases[] = {
        {"a byte of its page", WriteAheadLog::kFrameHeaderSize + 100, 1},
        {"its salts", 8, 8},
        {"its page number", 0, 4},
    };
    addPlaylists(1, 30);
    exec("UPDATE Playlist SET name = 'Đổi tên' WHERE id = 3");
    const std::size_t garbled = framesOf(WriteAheadLog::pathOf(copyAsLeft())).size() - 1;
    addPlaylists(31, 40);
    addPlaylists(41, 50);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path left = copyAsLeft();
        const fs::path log = WriteAheadLog::pathOf(left);
        const std::size_t at = framesOf(log).at(garbled).at + c.offset;
        std::ifstream in(log, std::ios::binary);
        std::string bytes(c.size, '\0');
        in.seekg(static_cast<std::streamoff>(at));
        in.read(bytes.data(), static_cast<std::streamsize>(c.size));
        in.close();
        for (char& byte : bytes)
            byte = static_cast<char>(~byte);
        overwrite(log, at, bytes);
        EXPECT_TRUE(WriteAheadLog(WriteAheadLog::pathOf(left)).damaged());
        EXPECT_EQ(namesRead(left), namesFrom(1, 30));
    }
}

// The last-but-one commit's frame zeroed or its header garbled, a whole commit after it: two commits are
// lost, which a tear of the last one alone never loses (the later commit writes again a page the earlier one
// wrote), so the log is damaged; the commits before it are read.
TEST_F(WriteAheadLogTest, TheLastButOneCommitsFrameLostIsDamage) {
    const struct {
        const char* name;
        std::size_t offset;
        std::string bytes;
    } cases[] = {
        {"zeros", 0, std::string(kFrameSize, '\0')},
        {"its page number and commit size naught", 0, std::string(8, '\0')},
        {"its salts and checksum zeros", 8, std::string(16, '\0')},
    };
    addPlaylists(1, 30);
    addPlaylists(31, 32);
    addPlaylists(33, 34);
    const fs::path log = WriteAheadLog::pathOf(copyAsLeft());
    const std::vector<Frame> commits = commitFramesOf(log);
    ASSERT_EQ(commits.size(), 4u);
    const std::size_t lastButOne = commits[2].at;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path left = copyAsLeft();
        overwrite(WriteAheadLog::pathOf(left), lastButOne + c.offset, c.bytes);
        const WriteAheadLog read(WriteAheadLog::pathOf(left));
        EXPECT_TRUE(read.damaged());
        EXPECT_EQ(namesRead(left), namesFrom(1, 30));
    }
    // The last commit's frame lost alone is its tear.
    const fs::path left = copyAsLeft();
    overwrite(WriteAheadLog::pathOf(left), commits[3].at, std::string(8, '\0'));
    EXPECT_FALSE(WriteAheadLog(WriteAheadLog::pathOf(left)).damaged());
    EXPECT_EQ(namesRead(left), namesFrom(1, 32));
}

// The log restarted after a checkpoint: its header and first frames are the newer log's, the frames past
// them an older log's (other salts). Only the newer commits are laid over the checkpointed file.
TEST_F(WriteAheadLogTest, AnOlderLogsFramesPastTheNewerOnesAreNotTaken) {
    addPlaylists(1, 60);
    exec("PRAGMA wal_checkpoint(PASSIVE)");
    const auto before = fs::file_size(WriteAheadLog::pathOf(live_));
    exec("UPDATE Playlist SET name = 'Mới' WHERE id = 1");
    // The newer log is shorter than the older one it overwrites.
    ASSERT_EQ(fs::file_size(WriteAheadLog::pathOf(live_)), before);

    const fs::path left = copyAsLeft();
    const WriteAheadLog log(WriteAheadLog::pathOf(left));
    EXPECT_LE(log.pages().size(), 3u);
    EXPECT_FALSE(log.damaged());
    std::vector<std::string> expected = namesFrom(1, 60);
    expected[0] = "Mới";
    EXPECT_EQ(namesRead(left), expected);

    // A log whose every frame is another log's holds nothing: the file is read alone.
    std::vector<char> older(WriteAheadLog::kHeaderSize);
    std::ifstream(WriteAheadLog::pathOf(left), std::ios::binary).read(older.data(), older.size());
    exec("PRAGMA wal_checkpoint(TRUNCATE)");
    exec("UPDATE Playlist SET name = 'Sau nữa' WHERE id = 2");
    const fs::path newer = copyAsLeft();
    std::fstream header(WriteAheadLog::pathOf(newer), std::ios::in | std::ios::out | std::ios::binary);
    header.write(older.data(), older.size());
    header.close();
    EXPECT_TRUE(WriteAheadLog(WriteAheadLog::pathOf(newer)).empty());
    EXPECT_EQ(namesRead(newer), expected);
}

TEST_F(WriteAheadLogTest, NoLogOrAHeaderNotWholeHoldsNothing) {
    EXPECT_TRUE(WriteAheadLog(testDataFolder() / "none-wal").empty());
    addPlaylists(1, 2);
    const fs::path left = copyAsLeft();
    fs::resize_file(WriteAheadLog::pathOf(left), WriteAheadLog::kHeaderSize - 1);
    const WriteAheadLog log(WriteAheadLog::pathOf(left));
    EXPECT_TRUE(log.empty());
    std::vector<unsigned char> image(4096, 7);
    log.applyTo(image);
    EXPECT_EQ(image, std::vector<unsigned char>(4096, 7));
}

}  // namespace
}  // namespace lvt::testing

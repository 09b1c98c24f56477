// Where the library's log stood when its last good copy was taken: read off the index of the log its
// connections share, as SQLite's commits leave it, and told only of the copy it was kept with.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "database/CopyLogPosition.h"
#include "database/DatabaseTestSupport.h"
#include "database/WriteAheadLog.h"
#include "support/TestSupport.h"

namespace lvt::testing {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so it is flushed and closed when the statement ends, and the file can
// be read or hashed on the next line. An existing file is replaced whole.
void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(CopyLogPositionTest, IsWhereTheLogsCommitsEndAsTheLogReads) {
    const fs::path library = testDataFolder() / "live.sqlite3";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(library.c_str(), &db), SQLITE_OK);
    // With automatic checkpoints off, SQLite moves no frames into the library while the loop runs,
    // so the log only grows from one commit to the next.
    exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; CREATE TABLE Playlist (name TEXT)");
    for (int commit = 0; commit < 3; ++commit) {
        // Two rows of 3000 letters don't fit a page of SQLite's default 4096 bytes, so the later
        // commits add several frames each, and a count of commits would not pass for a count of
        // frames.
        exec(db,
             "INSERT INTO Playlist VALUES ('" + std::string(3000, static_cast<char>('a' + commit)) + "')");
        const auto position = CopyLogPosition::ofLibrary(db);
        // Read afresh from the log's file on each pass, as a second source to hold the position
        // taken through the connection against.
        const WriteAheadLog log(WriteAheadLog::pathOf(library));
        ASSERT_TRUE(position);
        EXPECT_EQ(position->salts, log.salts());
        EXPECT_EQ(position->frames, log.framesRead());
    }
    // A log restarted once the file holds its commits: other salts, from its first frame.
    const auto before = CopyLogPosition::ofLibrary(db);
    // The checkpoint only lets the log be restarted; the insert after it is the write that begins
    // it again with new salts.
    exec(db, "PRAGMA wal_checkpoint(RESTART); INSERT INTO Playlist VALUES ('d')");
    const auto restarted = CopyLogPosition::ofLibrary(db);
    ASSERT_TRUE(before && restarted);
    EXPECT_NE(restarted->salts, before->salts);
    // RESTART leaves the file at its length, so frames of the earlier salts can still follow the
    // new ones; neither count may include them.
    EXPECT_EQ(restarted->frames, WriteAheadLog(WriteAheadLog::pathOf(library)).framesRead());
    // Closing the last connection removes the log, so every comparison with it has to come before
    // this.
    sqlite3_close(db);

    // A library with a rollback journal keeps no log.
    ASSERT_EQ(sqlite3_open((testDataFolder() / "journal.sqlite3").c_str(), &db), SQLITE_OK);
    exec(db, "CREATE TABLE Playlist (name TEXT); INSERT INTO Playlist VALUES ('a')");
    EXPECT_FALSE(CopyLogPosition::ofLibrary(db));
    sqlite3_close(db);
}

struct KeptCase {
    const char* name;
    // What happens to the copy, and to the file the position is kept in, after it was kept.
    std::function<void(const fs::path& copy, const fs::path& kept)> after;
    bool keptWhole;
    // Looked at only when keptWhole is true; the test returns earlier otherwise.
    bool describesCopy;
};

class KeptPositionTest : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptPositionTest, IsToldOnlyOfTheCopyItWasKeptWith) {
    const fs::path library = testDataFolder() / "LVT_database.sqlite3";
    const fs::path copy = testDataFolder() / "LVT_database.sqlite3.backup";
    writeFile(copy, std::string(8192, 'c'));
    const auto hashed = CopyLogPosition::hashOf(copy);
    ASSERT_TRUE(hashed);
    // The last salt byte is above 0x7f, so a byte taken as signed on the way to the file or back
    // would show.
    const CopyLogPosition::Position position{{1, 2, 3, 4, 5, 6, 7, 0xf8}, 4242};
    CopyLogPosition::keep(library, position, hashed->first, hashed->second);
    GetParam().after(copy, CopyLogPosition::pathFor(library));

    const auto kept = CopyLogPosition::kept(library);
    ASSERT_EQ(kept.has_value(), GetParam().keptWhole);
    if (!kept)
        return;
    // Holds even where the copy was changed or removed: the position is read back without regard
    // to the copy, and describes() alone ties the two together.
    EXPECT_EQ(kept->position, position);
    EXPECT_EQ(CopyLogPosition::describes(*kept, copy), GetParam().describesCopy);
}

INSTANTIATE_TEST_SUITE_P(
    Copy, KeptPositionTest,
    ::testing::Values(
        KeptCase{"AsKept", [](const fs::path&, const fs::path&) {}, true, true},
        KeptCase{"ACopyByteChanged",
                 [](const fs::path& copy, const fs::path&) { overwrite(copy, 4000, "d"); }, true, false},
        KeptCase{"ACopyGrown",
                 [](const fs::path& copy, const fs::path&) { writeFile(copy, std::string(8193, 'c')); }, true,
                 false},
        KeptCase{"TheCopyGone", [](const fs::path& copy, const fs::path&) { fs::remove(copy); }, true, false},
        KeptCase{
            "KeptFileCutShort",
            [](const fs::path&, const fs::path& kept) { fs::resize_file(kept, fs::file_size(kept) - 3); },
            false, false},
        KeptCase{"KeptFileSaltsGarbled",
                 [](const fs::path&, const fs::path& kept) {
                     const std::string bytes = bytesOf(kept);
                     // One past the newline is the second line's first character, so this changes
                     // its third.
                     overwrite(kept, bytes.find('\n') + 3, "z");
                 },
                 false, false},
        KeptCase{"NoneKeptSince",
                 [](const fs::path& copy, const fs::path&) {
                     // Keeping no position must also do away with the one kept before it.
                     CopyLogPosition::keep(copy.parent_path() / "LVT_database.sqlite3", std::nullopt, 0, 0);
                 },
                 false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lvt::testing

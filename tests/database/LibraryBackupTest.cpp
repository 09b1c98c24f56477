// The last good copy of the library: written when the library opens sound, again after the listener's
// changes (gathered), at once as the app goes to the background and to its end as it quits; a slice of
// pages on each turn of the main loop, never the whole copy at once; a copy cut short never replaces a
// whole one.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "database/DatabaseConnection.h"
#include "database/DatabaseTestSupport.h"
#include "database/LibraryBackup.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistService.h"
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
    const auto pages = std::filesystem::file_size(databaseFile()) / 4096;
    ASSERT_GT(pages, 300u);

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

}  // namespace
}  // namespace lvt::testing

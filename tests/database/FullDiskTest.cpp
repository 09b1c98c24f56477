// The library on a disk that takes nothing more: SQLite's writes fail as a full disk fails them (ENOSPC,
// through the system calls SQLite's own file layer lets a program replace), while the files beside the
// library are written as usual unless a test keeps them from it. A start on the full disk shows the library
// and tells why nothing is saved; the changes made meanwhile are held and written once there is room, at
// the start as during a run; the run that ends first tells what is still held.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database/DatabaseConnection.h"
#include "database/DatabaseTestSupport.h"
#include "database/DiskWithoutRoom.h"
#include "database/KeptChanges.h"
#include "database/LibraryChange.h"
#include "database/LibraryWriteQueue.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "foundation/RunLoop.h"

namespace lvt::testing {
namespace {

namespace fs = std::filesystem;
using Kind = LibraryChange::Kind;

class FullDiskTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A library with a playlist and a play, made while there was room.
        OfflineSongService::shared();
        ASSERT_GT(PlaylistService::shared()->insert("Buổi sáng").value_or(0), 0);
        ASSERT_GT(SongHistoryService::shared()->insert(song("Trước")).value_or(0), 0);
    }

    // The next start, after the run ended: the process's state gone, the files left.
    void restart() {
        Foundation::ProcessReset::resetAll();
        UIKit::UIImage::registerNamed(ConstantsImages::defaultSongImageName, defaultImage);
    }

    // A start while the disk takes nothing: the library asked for by its services, the listener's.
    std::shared_ptr<ToldListener> startOnAFullDisk() {
        restart();
        DiskWithoutRoom::full = true;
        auto listener = ToldListener::registered();
        OfflineSongService::shared();
        return listener;
    }

    static void advance(double seconds) {
        Foundation::RunLoop::main().advance(seconds);
        Foundation::RunLoop::main().runUntilIdle();
    }

    static std::vector<std::string> history() {
        return texts("SELECT musicTitle FROM SongHistory ORDER BY id");
    }
    static std::vector<std::string> playlists() {
        std::vector<std::string> names;
        for (const auto& playlist : PlaylistService::shared()->listWithCounts())
            names.push_back(playlist->name);
        return names;
    }
    static fs::path keptFile() { return KeptChanges::pathFor(databaseFile()); }
    const std::string full = "full " + databaseFile().string();

    DiskWithoutRoom disk;
};

// The start finds no room: the library is read as it is (its playlist and history shown), the listener is
// told once why nothing is saved, and the plays made meanwhile are held, kept beside the library; once
// there is room the library opens to changes by itself, writes them in order, and is told open.
TEST_F(FullDiskTest, AStartOnAFullDiskShowsTheLibraryAndWritesItsPlaysOnceThereIsRoom) {
    const auto listener = startOnAFullDisk();
    EXPECT_EQ(playlists(), std::vector<std::string>{"Buổi sáng"});
    ASSERT_EQ(field(SongHistoryService::shared()->getSongs(), &SongEntity::musicTitle),
              std::vector<std::string>{"Trước"});
    for (const char* title : {"Một", "Hai"})
        EXPECT_TRUE(SongHistoryService::shared()->insert(song(title))) << title;
    EXPECT_EQ(PlaylistDetailService::shared()->insert("1", 7), 0);
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(listener->told, std::vector<std::string>{full});
    EXPECT_EQ(KeptChanges(databaseFile()).entries().size(), 3u);

    // Still full: tried again, nothing told again.
    advance(DatabaseConnection::kOpenRetrySeconds * 3);
    EXPECT_EQ(listener->told, std::vector<std::string>{full});

    DiskWithoutRoom::full = false;
    advance(DatabaseConnection::kOpenRetrySeconds);
    EXPECT_EQ(listener->told,
              (std::vector<std::string>{full, "opened with room " + databaseFile().string()}));
    EXPECT_EQ(history(), (std::vector<std::string>{"Trước", "Một", "Hai"}));
    EXPECT_EQ(texts("SELECT playlist_id || '/' || song_id FROM PlaylistDetail"),
              std::vector<std::string>{"1/7"});
    EXPECT_FALSE(fs::exists(keptFile()));
    // Open to changes as any library: a play now is written at once.
    EXPECT_GT(SongHistoryService::shared()->insert(song("Ba")).value_or(0), 0);
    EXPECT_EQ(history().back(), "Ba");
}

// A library first made on a full disk: nothing to read, its tables made and its plays written once there
// is room.
TEST_F(FullDiskTest, ALibraryFirstMadeOnAFullDiskIsMadeOnceThereIsRoom) {
    restart();
    fs::remove(databaseFile());
    DiskWithoutRoom::full = true;
    const auto listener = ToldListener::registered();
    OfflineSongService::shared();
    EXPECT_TRUE(SongHistoryService::shared()->insert(song("Một")));
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(listener->told, std::vector<std::string>{full});

    DiskWithoutRoom::full = false;
    advance(DatabaseConnection::kOpenRetrySeconds);
    EXPECT_EQ(history(), std::vector<std::string>{"Một"});
    EXPECT_TRUE(DatabaseConnection::shared()->pendingTables().empty());
}

// The disk fills during the run: a play is held and waits its turn, the listener told once however many
// are held; once there is room they are written in order. A disk that fills again after it took a change
// is told again.
TEST_F(FullDiskTest, APlayMadeWhenTheDiskFillsIsHeldToldOnceAndWrittenWhenThereIsRoom) {
    const auto listener = ToldListener::registered();
    DiskWithoutRoom::full = true;
    for (const char* title : {"Một", "Hai"})
        EXPECT_EQ(SongHistoryService::shared()->insert(song(title)), 0) << title;
    EXPECT_EQ(PlaylistDetailService::shared()->insert("1", 7), 0);
    advance(LibraryWriteQueue::kRetrySeconds * 4);
    EXPECT_EQ(listener->told, std::vector<std::string>{full});
    EXPECT_EQ(DatabaseConnection::shared()->changesWaiting(), 3u);

    DiskWithoutRoom::full = false;
    advance(LibraryWriteQueue::kRetrySeconds);
    EXPECT_EQ(history(), (std::vector<std::string>{"Trước", "Một", "Hai"}));
    EXPECT_EQ(texts("SELECT playlist_id || '/' || song_id FROM PlaylistDetail"),
              std::vector<std::string>{"1/7"});
    EXPECT_EQ(DatabaseConnection::shared()->changesWaiting(), 0u);
    EXPECT_FALSE(fs::exists(keptFile()));
    EXPECT_EQ(listener->told, std::vector<std::string>{full});

    DiskWithoutRoom::full = true;
    EXPECT_EQ(SongHistoryService::shared()->insert(song("Ba")), 0);
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(listener->told, (std::vector<std::string>{full, full}));
}

// When the disk is full: at the start, or from a play made during the run.
enum class Filled { atTheStart, duringTheRun };
// Whether the file kept beside the library can be written while the library's disk takes nothing.
enum class KeptFile { written, notWritten };

class QuitWhileFullTest : public FullDiskTest,
                          public ::testing::WithParamInterface<std::tuple<Filled, KeptFile>> {};

// The app quits while the disk still has no room: the plays held are told, as kept for the next start
// where the file beside the library took them (the next start with room writes them), else as lost; where
// it did not, the listener was told as the first was held that they are held in memory only.
TEST_P(QuitWhileFullTest, HeldPlaysAreToldAndKeptForTheNextStartWhereTheirFileWasWritten) {
    const auto [filled, keptFile] = GetParam();
    std::shared_ptr<ToldListener> listener;
    if (filled == Filled::atTheStart) {
        listener = startOnAFullDisk();
    } else {
        listener = ToldListener::registered();
        DiskWithoutRoom::full = true;
    }
    // A folder in the file's place: it cannot be written.
    if (keptFile == KeptFile::notWritten)
        fs::create_directory(this->keptFile());
    EXPECT_TRUE(SongHistoryService::shared()->insert(song("Một")));
    EXPECT_TRUE(SongHistoryService::shared()->insert(song("Hai")));
    Foundation::RunLoop::main().runUntilIdle();
    DatabaseConnection::shared()->end();
    const bool kept = keptFile == KeptFile::written;
    // Not kept on the disk, the plays are told held in memory only as the first of them is.
    EXPECT_EQ(listener->told,
              kept ? (std::vector<std::string>{full, "held at the end, kept"})
                   : (std::vector<std::string>{full, "in memory only " + databaseFile().string(),
                                               "held at the end, lost"}));
    EXPECT_EQ(listener->notWritten, (std::vector<std::vector<Kind>>{{Kind::play, Kind::play}}));

    restart();
    DiskWithoutRoom::full = false;
    if (!kept)
        fs::remove(this->keptFile());
    OfflineSongService::shared();
    EXPECT_EQ(history(),
              kept ? (std::vector<std::string>{"Trước", "Một", "Hai"}) : std::vector<std::string>{"Trước"});
}

INSTANTIATE_TEST_SUITE_P(Quit, QuitWhileFullTest,
                         ::testing::Combine(::testing::Values(Filled::atTheStart, Filled::duringTheRun),
                                            ::testing::Values(KeptFile::written, KeptFile::notWritten)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == Filled::atTheStart
                                                    ? "FullAtTheStart"
                                                    : "FilledDuringTheRun") +
                                    (std::get<1>(info.param) == KeptFile::written ? "KeptFileWritten"
                                                                                  : "KeptFileNotWritten");
                         });

}  // namespace
}  // namespace lvt::testing

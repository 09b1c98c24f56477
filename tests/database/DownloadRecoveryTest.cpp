// Downloaded files that no row of the library claims are taken back into it: from their rows in a
// damaged copy where those can still be read, else from their tags and the picture of the same name; a
// file that is not a song is left alone, a removed song never comes back, and what cannot be stored is
// stored at a later try.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "database/DatabaseConnection.h"
#include "database/DatabaseTestSupport.h"
#include "database/DownloadRecovery.h"
#include "database/OfflineSongService.h"
#include "database/SongHistoryService.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "support/TestSupport.h"

namespace lvt::testing {
namespace {

namespace fs = std::filesystem;

const std::string kFirst = "mp3/3F2504E0-4F89-11D3-9A0C-0305E82C3301.mp3";
const std::string kSecond = "mp3/7C9E6679-7425-40DE-944B-E07FC1F90AE7.mp3";

class DownloadRecoveryTest : public DatabaseTest {
  protected:
    // Two downloaded songs' files, tagged "Lạc Trôi" (34 s) and "Em Của Ngày Hôm Qua" (31 s) by Sơn
    // Tùng M-TP, and the first one's cover.
    void placeSongs() {
        fs::create_directories(documents() / "mp3");
        fs::copy_file(stubCatalogue() / "media/songs/1000123.mp3", documents() / kFirst);
        fs::copy_file(stubCatalogue() / "media/songs/1000124.mp3", documents() / kSecond);
        fs::create_directories(documents() / "images");
        fs::copy_file(stubCatalogue() / "static/images/covers/1000123.png",
                      documents() / "images" / (fs::path(kFirst).stem().string() + ".png"));
    }

    // The rows the library had for them, titled otherwise than the tags so that a test tells them apart.
    static SongEntity row(const std::string& localUrl, const std::string& title, const std::string& musicId) {
        SongEntity entry;
        entry.catId = "2";
        entry.musicId = musicId;
        entry.musicTitle = title;
        entry.musicArtist = "Ca sĩ của thư viện";
        entry.musicBitrate = "128";
        entry.musicLength = "245";
        entry.localUrl = localUrl;
        return entry;
    }

    // Ends the run: the next use of the library opens its file again, as a new run would.
    void restart() {
        Foundation::ProcessReset::resetAll();
        UIKit::UIImage::registerNamed(ConstantsImages::defaultSongImageName, defaultImage);
    }

    // Overwrites the page of the file that holds `marker` with zeros: a torn page.
    static void tearPageHolding(const fs::path& file, const std::string& marker) {
        std::string bytes = *Foundation::FileManager::defaultManager().contentsOfFile(file);
        const auto at = bytes.find(marker);
        ASSERT_NE(at, std::string::npos) << marker;
        const std::size_t pageSize = 4096;
        const std::size_t page = at / pageSize;
        ASSERT_GT(page, 0u) << "not the header's page";
        std::fill(bytes.begin() + static_cast<long>(page * pageSize),
                  bytes.begin() + static_cast<long>(std::min(bytes.size(), (page + 1) * pageSize)), '\0');
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }

    static std::vector<std::shared_ptr<SongEntity>> songs() {
        return OfflineSongService::shared()->getDownloadedSongs();
    }
    static std::shared_ptr<SongEntity> songAt(const std::string& localUrl) {
        for (const auto& s : songs())
            if (s->localUrl == localUrl)
                return s;
        return nullptr;
    }
};

// The library's file is not a database: a fresh library starts, and both songs are listed again from
// their tags, with their length and the picture of the same name; the damaged copy is kept.
TEST_F(DownloadRecoveryTest, ADamagedLibrarysSongsAreListedAgainFromTheirTags) {
    placeSongs();
    writeFile(databaseFile(), std::string(8192, 'z'));
    Foundation::LogCapture log;
    EXPECT_EQ(DownloadRecovery::takeBack(), 2u);
    EXPECT_EQ(DownloadRecovery::takenBackThisRun(), 2u);
    EXPECT_TRUE(fs::exists(documents() / "LVT_database.sqlite3.damaged"));

    const auto first = songAt(kFirst);
    const auto second = songAt(kSecond);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->musicTitle, "Lạc Trôi");
    EXPECT_EQ(first->musicArtist, "Sơn Tùng M-TP");
    EXPECT_EQ(first->musicLength, "34");
    EXPECT_EQ(first->catId, "");
    EXPECT_EQ(first->musicId, "");
    EXPECT_EQ(first->localImg, "images/" + fs::path(kFirst).stem().string() + ".png");
    EXPECT_NE(first->imageLocal, defaultBitmap) << "the cover of the same name";
    EXPECT_EQ(second->musicTitle, "Em Của Ngày Hôm Qua");
    EXPECT_EQ(second->musicLength, "31");
    EXPECT_EQ(second->localImg, "");
    EXPECT_TRUE(log.contains("A downloaded song no row claimed is listed again, from its tags: " + kFirst));

    // Claimed now: nothing more to take back, at this start or the next.
    EXPECT_EQ(DownloadRecovery::takeBack(), 0u);
    restart();
    EXPECT_EQ(DownloadRecovery::takeBack(), 0u);
    EXPECT_EQ(songs().size(), 2u);
}

// A page of another table is torn: the library is kept aside, and the songs' rows, which can still be
// read in the damaged copy, come back with the library as they were: no file is left to take back.
TEST_F(DownloadRecoveryTest, RowsThatCanStillBeReadInTheDamagedCopyListTheSongsAsTheyWere) {
    placeSongs();
    auto offline = OfflineSongService::shared();
    ASSERT_TRUE(offline->insert(row(kFirst, "Lạc Trôi (bản thư viện)", "1000123")));
    ASSERT_TRUE(offline->insert(row(kSecond, "Em Của Ngày Hôm Qua (bản thư viện)", "1000124")));
    SongEntity played = row("", "Bài đã nghe đánh dấu", "9");
    ASSERT_TRUE(SongHistoryService::shared()->insert(played));
    restart();
    tearPageHolding(databaseFile(), "Bài đã nghe đánh dấu");

    EXPECT_EQ(DownloadRecovery::takeBack(), 0u);
    ASSERT_TRUE(fs::exists(documents() / "LVT_database.sqlite3.damaged"));
    const auto first = songAt(kFirst);
    const auto second = songAt(kSecond);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->musicTitle, "Lạc Trôi (bản thư viện)");
    EXPECT_EQ(first->musicId, "1000123");
    EXPECT_EQ(first->musicArtist, "Ca sĩ của thư viện");
    EXPECT_EQ(first->musicBitrate, "128");
    EXPECT_EQ(first->localImg, "") << "as the row was";
    EXPECT_EQ(second->musicTitle, "Em Của Ngày Hôm Qua (bản thư viện)");
    EXPECT_EQ(second->musicId, "1000124");
}

// Many rows, one page of them torn: the rows before and after the torn page come back with the library
// (those whose files are gone are not listed), and a song whose row was on it is listed from its tags.
TEST_F(DownloadRecoveryTest, RowsPastATornPageOfTheSongsAreStillRead) {
    placeSongs();
    auto offline = OfflineSongService::shared();
    ASSERT_TRUE(offline->insert(row(kFirst, "Hàng đầu tiên", "1")));
    for (int i = 0; i < 60; ++i) {
        SongEntity filler = row("mp3/gone-" + std::to_string(i) + ".mp3", "Bài " + std::to_string(i), "5");
        filler.musicLyric = std::string(1500, 'l');
        ASSERT_TRUE(offline->insert(filler));
    }
    ASSERT_TRUE(offline->insert(row(kSecond, "Hàng cuối cùng", "2")));
    restart();
    tearPageHolding(databaseFile(), "Hàng đầu tiên");

    EXPECT_EQ(DownloadRecovery::takeBack(), 1u) << "the last one is back with its row";
    const auto first = songAt(kFirst);
    const auto second = songAt(kSecond);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->musicTitle, "Lạc Trôi") << "its row was on the torn page";
    EXPECT_EQ(second->musicTitle, "Hàng cuối cùng");
    EXPECT_EQ(second->musicId, "2");
    EXPECT_EQ(songs().size(), 2u) << "rows without a file are not listed";
}

// A file that is not a song the player can open is left where it is and not listed; a file that a row
// claims, or that a download in progress is about to store, is not taken either.
TEST_F(DownloadRecoveryTest, AFileThatIsNotASongIsLeftAloneAndClaimedOrBusyFilesAreNotTaken) {
    placeSongs();
    writeFile(documents() / "mp3/A1B2.mp3", "the song's sound");
    fs::copy_file(fixturePath("media/video-only.mp4"), documents() / "mp3/C3D4.mp4");
    ASSERT_TRUE(OfflineSongService::shared()->insert(row(kFirst, "Đã có hàng", "1")));
    DownloadRecovery::setFilesInUse([] { return std::vector<std::string>{kSecond}; });
    Foundation::LogCapture log;
    EXPECT_EQ(DownloadRecovery::takeBack(), 0u);
    EXPECT_EQ(songs().size(), 1u);
    EXPECT_EQ(*Foundation::FileManager::defaultManager().contentsOfFile(documents() / "mp3/A1B2.mp3"),
              "the song's sound");
    EXPECT_TRUE(fs::exists(documents() / "mp3/C3D4.mp4"));
    EXPECT_TRUE(
        log.contains("A file no row claims is not a song the player can open; left alone: mp3/A1B2.mp3"));

    DownloadRecovery::setFilesInUse({});
    EXPECT_EQ(DownloadRecovery::takeBack(), 1u);
    EXPECT_EQ(songAt(kSecond)->musicTitle, "Em Của Ngày Hôm Qua");
}

// Without a file in the downloads folder the library is not opened at the start.
TEST_F(DownloadRecoveryTest, NoDownloadedFileLeavesTheLibraryUnopened) {
    EXPECT_EQ(DownloadRecovery::takeBack(), 0u);
    EXPECT_FALSE(fs::exists(databaseFile()));
}

// A song the listener removed never comes back: its file goes with its row, also for a song taken back
// without the service's id; a file that stays after its row went is never taken back.
TEST_F(DownloadRecoveryTest, RemovedSongsStayRemoved) {
    placeSongs();
    writeFile(databaseFile(), std::string(8192, 'z'));
    ASSERT_EQ(DownloadRecovery::takeBack(), 2u);
    const auto first = songAt(kFirst);
    ASSERT_TRUE(first);
    EXPECT_EQ(OfflineSongService::shared()->deleteSong(std::stoll(first->id)), 1);
    EXPECT_FALSE(fs::exists(documents() / kFirst));
    EXPECT_FALSE(fs::exists(documents() / first->localImg));
    restart();
    EXPECT_EQ(DownloadRecovery::takeBack(), 0u);
    EXPECT_EQ(songs().size(), 1u);

    // The file of a removed row that could not be removed stays, never listed again; once it has gone
    // the note of it goes too.
    const auto second = songAt(kSecond);
    ASSERT_TRUE(second);
    ASSERT_TRUE(DatabaseConnection::shared()->execute("DELETE FROM \"OfflineSong\" WHERE \"id\" = ?",
                                                      {std::stoll(second->id)}));
    DownloadRecovery::noteRemoved(kSecond);
    restart();
    EXPECT_EQ(DownloadRecovery::takeBack(), 0u);
    EXPECT_TRUE(songs().empty());
    EXPECT_TRUE(fs::exists(documents() / kSecond));
    fs::remove(documents() / kSecond);
    fs::copy_file(stubCatalogue() / "media/songs/1000125.mp3", documents() / "mp3/E5F6.mp3");
    EXPECT_EQ(DownloadRecovery::takeBack(), 1u);
    EXPECT_FALSE(Foundation::UserDefaults::standard().string(DownloadRecovery::removedFilesKey).has_value());
}

// A finished download whose row is refused is stored at a later try, without a restart, and the
// caller learns it then; a file found at the start that cannot be stored is taken back later too.
TEST_F(DownloadRecoveryTest, WhatCannotBeStoredNowIsStoredAtALaterTry) {
    placeSongs();
    OfflineSongService::shared();
    ASSERT_TRUE(DatabaseConnection::shared()->execute(
        "CREATE TRIGGER refuse_songs BEFORE INSERT ON OfflineSong BEGIN SELECT RAISE(ABORT, 'full'); END"));
    auto record = std::make_shared<SongEntity>(row(kFirst, "Hà Nội mùa thu", "7"));
    std::vector<std::string> stored;
    DownloadRecovery::storeLater(record, [&](const SongEntity& s) { stored.push_back(s.musicTitle); });
    EXPECT_EQ(DownloadRecovery::takeBack(), 0u) << "the second is refused; the first is left to its record";
    EXPECT_EQ(DownloadRecovery::waitingCount(), 1u);

    Foundation::RunLoop::main().advance(DownloadRecovery::kRetrySeconds + 1);
    EXPECT_TRUE(songs().empty());
    EXPECT_TRUE(stored.empty());

    ASSERT_TRUE(DatabaseConnection::shared()->execute("DROP TRIGGER refuse_songs"));
    Foundation::RunLoop::main().advance(DownloadRecovery::kRetrySeconds + 1);
    EXPECT_EQ(stored, std::vector<std::string>{"Hà Nội mùa thu"});
    EXPECT_EQ(DownloadRecovery::waitingCount(), 0u);
    ASSERT_EQ(songs().size(), 2u);
    EXPECT_EQ(songAt(kFirst)->musicTitle, "Hà Nội mùa thu");
    EXPECT_EQ(songAt(kSecond)->musicTitle, "Em Của Ngày Hôm Qua");

    // Nothing is left to try.
    Foundation::RunLoop::main().advance(DownloadRecovery::kRetrySeconds * 3);
    EXPECT_EQ(songs().size(), 2u);
}

TEST(DownloadRecoveryPaths, OnlyTheDownloadsFoldersAreDownloadPaths) {
    EXPECT_TRUE(DownloadRecovery::isDownloadPath("mp3/A.mp3"));
    EXPECT_TRUE(DownloadRecovery::isDownloadPath(" ./mp3/A.mp3 "));
    EXPECT_TRUE(DownloadRecovery::isDownloadPath("images/A.png"));
    EXPECT_FALSE(DownloadRecovery::isDownloadPath("mp3"));
    EXPECT_FALSE(DownloadRecovery::isDownloadPath("mp3/../LVT_database.sqlite3"));
    EXPECT_FALSE(DownloadRecovery::isDownloadPath("/mp3/A.mp3"));
    EXPECT_FALSE(DownloadRecovery::isDownloadPath("ipod-library://item/1"));
    EXPECT_FALSE(DownloadRecovery::isDownloadPath("other/A.mp3"));
    EXPECT_FALSE(DownloadRecovery::isDownloadPath(""));
}

}  // namespace
}  // namespace lvt::testing

// Downloaded files that no row of the library claims are taken back into it: from their own records, else
// from their rows in a damaged copy where those can still be read, else from their tags and the picture of
// the same name; a file that is not a song, or is cut short, is left alone and named once, a removed song
// never comes back, and what cannot be stored is stored at a later try.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "database/DatabaseConnection.h"
#include "database/DatabaseTestSupport.h"
#include "database/DownloadFolder.h"
#include "database/DownloadRecord.h"
#include "database/DownloadRecovery.h"
#include "database/LibraryNotice.h"
#include "database/MediaFileProbe.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "database/SongRowFields.h"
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
    // A download's row with every text field its own ("<column> of <title>"), as the downloads screen
    // stores it and writes its record.
    static SongEntity fullRow(const std::string& localUrl, const std::string& title,
                              const std::string& catId) {
        SongEntity entry;
        for (const SongTextField& field : SongRowFields::textFields())
            entry.*field.member = std::string(field.column) + " của " + title;
        entry.catId = catId;
        entry.musicTitle = title;
        entry.musicBitrate = "320";
        entry.localUrl = localUrl;
        entry.localImg = "images/" + fs::path(localUrl).stem().string() + ".png";
        return entry;
    }
    // Files of the downloads folder as they are: name and bytes.
    static std::map<std::string, std::string> mediaFolder() {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(documents() / "mp3"))
            files[entry.path().filename().string()] =
                *Foundation::FileManager::defaultManager().contentsOfFile(entry.path());
        return files;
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
    EXPECT_NE(coverBitmap(*first), defaultBitmap) << "the cover of the same name";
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
    std::int64_t storedId = 0;
    DownloadRecovery::storeLater(record, [&](const SongEntity& s, std::int64_t rowId) {
        stored.push_back(s.musicTitle);
        storedId = rowId;
    });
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
    EXPECT_EQ(songAt(kFirst)->id, std::to_string(storedId))
        << "the caller learns the row's id, which the record then keeps";
    EXPECT_EQ(songAt(kSecond)->musicTitle, "Em Của Ngày Hôm Qua");

    // Nothing is left to try.
    Foundation::RunLoop::main().advance(DownloadRecovery::kRetrySeconds * 3);
    EXPECT_EQ(songs().size(), 2u);
}

// With neither library, damaged copy nor settings left, a download's own record beside its file gives
// the song back as its row was, every field (the service's id, the quality chosen, lyric, song page,
// cover), and a video its title; a file without a record still comes back from its tags. A cover the
// record names whose file has gone is fetched again. Removing the song removes its record with it.
TEST_F(DownloadRecoveryTest, AFileWithItsOwnRecordComesBackAsItsRowWas) {
    placeSongs();
    const std::string video = "mp3/0B1C2D3E-4F50-6172-8394-A5B6C7D8E9F0.mp4";
    fs::copy_file(fixturePath("media/clip.mp4"), documents() / video);
    const SongEntity song = fullRow(kFirst, "Lạc Trôi (bản 320)", "2");
    const SongEntity clip = fullRow(video, "Em Gái Mưa (MV)", "1");
    ASSERT_TRUE(DownloadRecord::write(song, "https://media.example.vn/cover/1000123.jpg"));
    ASSERT_TRUE(DownloadRecord::write(clip, "https://media.example.vn/cover/mv.jpg"));
    std::vector<std::string> fetched;
    DownloadRecovery::setCoverFetch(
        [&](const SongEntity& s) { fetched.push_back(s.localImg + " from " + s.coverUrl); });
    Foundation::LogCapture log;
    EXPECT_EQ(DownloadRecovery::takeBack(), 3u);

    const auto first = songAt(kFirst);
    const auto videos = OfflineSongService::shared()->getDownloadedVideos();
    ASSERT_TRUE(first);
    ASSERT_EQ(videos.size(), 1u);
    for (const SongTextField& field : SongRowFields::textFields()) {
        EXPECT_EQ((*first).*field.member, song.*field.member) << field.column;
        EXPECT_EQ((*videos[0]).*field.member, clip.*field.member) << field.column;
    }
    EXPECT_NE(coverBitmap(*first), defaultBitmap) << "its cover";
    EXPECT_EQ(fetched, std::vector<std::string>{"images/0B1C2D3E-4F50-6172-8394-A5B6C7D8E9F0.png from "
                                                "https://media.example.vn/cover/mv.jpg"})
        << "only the cover whose file has gone";
    EXPECT_EQ(songAt(kSecond)->musicTitle, "Em Của Ngày Hôm Qua") << "no record: its tags";
    EXPECT_TRUE(
        log.contains("A downloaded song no row claimed is listed again, from its own record: " + kFirst));

    ASSERT_EQ(OfflineSongService::shared()->deleteSong(std::stoll(first->id)), 1);
    EXPECT_FALSE(fs::exists(documents() / kFirst));
    EXPECT_FALSE(fs::exists(documents() / *DownloadRecord::pathFor(kFirst)));
    EXPECT_TRUE(fs::exists(documents() / *DownloadRecord::pathFor(video)));
}

// A library taken back without a copy, its songs' rows lost or damaged: the songs come back from their
// records under their ids, so that their playlist keeps them, and the notice tells none of them lost, nor
// the playlist missing them.
TEST_F(DownloadRecoveryTest, APlaylistKeepsItsSongsWhenTheyComeBackFromTheirRecords) {
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::size_t fromFiles;
    };
    const Case cases[] = {
        {"the songs' page torn", [] { tearPageHolding(databaseFile(), "mp3/removed-since.mp3"); }, 2},
        // Made whole from its record as the library is taken back: no file is left to take.
        {"a song's lyric reading nothing",
         [] { spoilRecord(databaseFile(), "OfflineSong", "musicTitle", "Lạc Trôi", "musicLyric", false); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        for (const auto& entry : fs::directory_iterator(documents()))
            fs::remove_all(entry.path());
        placeSongs();
        auto offline = OfflineSongService::shared();
        ASSERT_TRUE(offline->insert(row("mp3/removed-since.mp3", "Đã xóa", "9")));
        const int64_t playlist = *PlaylistService::shared()->insert("Nhạc chill");
        for (const SongEntity& song :
             {fullRow(kSecond, "Em Của Ngày Hôm Qua", "2"), fullRow(kFirst, "Lạc Trôi", "2")}) {
            const auto id = offline->insert(song);
            ASSERT_TRUE(id && DownloadRecord::write(song, "", *id));
            ASSERT_TRUE(PlaylistDetailService::shared()->insert(std::to_string(playlist), *id));
        }
        restart();
        fs::remove(documents() / "LVT_database.sqlite3.backup");
        c.damage();

        EXPECT_EQ(DownloadRecovery::takeBack(), c.fromFiles);
        EXPECT_EQ(field(PlaylistDetailService::shared()->songsOfPlaylist(std::to_string(playlist)),
                        &SongEntity::localUrl),
                  (std::vector<std::string>{kSecond, kFirst}));
        const auto notice = LibraryNotice::take();
        ASSERT_TRUE(notice);
        ASSERT_TRUE(notice->damagedCopy);
        EXPECT_TRUE(notice->recovered.playlistsMissingSongs.empty());
        EXPECT_TRUE(notice->recovered.songsNotTakenBack.empty());
    }
}

// A song whose file is cut short, its row in a damaged library, is not listed from its row: its file is
// named, as one that no row claims is, and left alone.
TEST_F(DownloadRecoveryTest, ACutShortFileWhoseRowIsInADamagedLibraryIsNamed) {
    placeSongs();
    const std::string whole = *Foundation::FileManager::defaultManager().contentsOfFile(
        stubCatalogue() / "media/songs/1000125.mp3");
    writeFile(documents() / "mp3/B1.mp3", whole.substr(0, whole.size() / 2));
    auto offline = OfflineSongService::shared();
    for (const auto& [file, title] : std::map<std::string, std::string>{
             {kFirst, "Lạc Trôi"}, {kSecond, "Em Của Ngày Hôm Qua"}, {"mp3/B1.mp3", "Người Lạ Ơi"}})
        ASSERT_TRUE(offline->insert(row(file, title, "1")));
    restart();
    std::string bytes = bytesOf(databaseFile());
    std::fill(bytes.begin(), bytes.begin() + 100, 'X');
    writeFile(databaseFile(), bytes);

    EXPECT_EQ(DownloadRecovery::takeBack(), 0u);
    std::vector<std::string> listed = field(songs(), &SongEntity::localUrl);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{kFirst, kSecond}));
    EXPECT_EQ(DownloadRecovery::notListedThisRun(), std::vector<std::string>{"Người Lạ Ơi"});
    const auto notice = LibraryNotice::take();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->damagedCopy);
    EXPECT_EQ(notice->recovered.filesNotListed, std::vector<std::string>{"Người Lạ Ơi"});
}

// Taking a damaged library back opens only the files whose size says they may be cut short, against
// the length and rate their rows tell: a file holding all of that is listed unopened, one a byte short
// of it is opened and listed when it plays to its end, and one cut in half is opened and not listed. Each
// file is opened once, also where their leaf cannot be read whole (a song beside them whose lyric reads
// nothing) and their rows come from the last good copy.
TEST_F(DownloadRecoveryTest, OnlyAFileSmallerThanItsRowTellsIsOpenedToTellWhetherItIsCutShort) {
    const std::string whole = *Foundation::FileManager::defaultManager().contentsOfFile(
        stubCatalogue() / "media/songs/1000125.mp3");
    // Eight seconds at the rate whose bytes the whole file holds, to the thousand.
    const std::size_t kbps = whole.size() / 1000;
    const std::size_t told = kbps * 1000;
    struct Case {
        const char* file;
        std::size_t bytes;
        bool probed;
        bool listed;
    };
    const Case cases[] = {
        {"mp3/whole.mp3", whole.size(), false, true},
        {"mp3/a-byte-short.mp3", told - 1, true, true},
        {"mp3/half.mp3", whole.size() / 2, true, false},
    };
    const std::string beside = "mp3/beside.mp3";
    for (const bool besideDamaged : {false, true}) {
        SCOPED_TRACE(besideDamaged ? "a song beside them damaged" : "their leaf whole");
        restart();
        for (const auto& entry : fs::directory_iterator(documents()))
            fs::remove_all(entry.path());
        fs::create_directories(documents() / "mp3");
        auto offline = OfflineSongService::shared();
        std::size_t probed = 0;
        std::vector<std::string> listed;
        for (const Case& c : cases) {
            writeFile(documents() / c.file, whole.substr(0, c.bytes));
            SongEntity entry = row(c.file, c.file, "1");
            entry.musicLength = "8";
            entry.musicBitrate = std::to_string(kbps);
            ASSERT_TRUE(offline->insert(entry));
            probed += c.probed ? 1 : 0;
            if (c.listed)
                listed.push_back(c.file);
        }
        // Without a length and rate: never opened.
        writeFile(documents() / beside, whole);
        SongEntity besideRow = row(beside, beside, "1");
        besideRow.musicLength.clear();
        besideRow.musicBitrate.clear();
        ASSERT_TRUE(offline->insert(besideRow));
        listed.push_back(beside);
        // The last good copy written a minute after.
        Foundation::RunLoop::main().advance(60);
        waitFor([] { return fs::exists(documents() / "LVT_database.sqlite3.backup"); }, "the last good copy");
        restart();
        if (besideDamaged)
            spoilRecord(databaseFile(), "OfflineSong", "localUrl", beside, "musicLyric", false);
        std::string bytes = bytesOf(databaseFile());
        std::fill(bytes.begin(), bytes.begin() + 100, 'X');
        writeFile(databaseFile(), bytes);

        const std::size_t probesBefore = MediaFileProbe::probesThisRun();
        std::vector<std::string> songsListed = field(songs(), &SongEntity::localUrl);
        EXPECT_EQ(MediaFileProbe::probesThisRun() - probesBefore, probed);
        std::sort(songsListed.begin(), songsListed.end());
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(songsListed, listed);
    }
}

// A download's record tells that its file was found sound as it was stored, with its size and length then:
// a file of that size still is listed without being opened again, its length the one found then; one
// whose size changed since (cut short) is opened, and left alone. The songs taken back together keep the
// ids their records tell, and one whose id another row holds now comes back under a new one.
TEST_F(DownloadRecoveryTest, AFileFoundSoundAsItsDownloadWasStoredIsListedUnopenedWhileItKeepsItsSize) {
    placeSongs();
    const auto firstCheck = DownloadRecord::checkSound(documents() / kFirst);
    const auto secondCheck = DownloadRecord::checkSound(documents() / kSecond);
    ASSERT_TRUE(firstCheck && secondCheck);
    ASSERT_TRUE(firstCheck->seconds);
    const auto otherId = OfflineSongService::shared()->insert(row("mp3/other.mp3", "Bài khác", "9"));
    ASSERT_TRUE(otherId);
    SongEntity first = row(kFirst, "Lạc Trôi", "1000123");
    first.musicLength.clear();
    ASSERT_TRUE(DownloadRecord::write(first, "", 41, firstCheck));
    ASSERT_TRUE(
        DownloadRecord::write(row(kSecond, "Em Của Ngày Hôm Qua", "1000124"), "", *otherId, secondCheck));
    const std::string cut = "mp3/5D6E7F80-0000-4000-8000-000000000003.mp3";
    const std::string sound = bytesOf(stubCatalogue() / "media/songs/1000125.mp3");
    writeFile(documents() / cut, sound);
    const auto cutCheck = DownloadRecord::checkSound(documents() / cut);
    ASSERT_TRUE(cutCheck);
    writeFile(documents() / cut, sound.substr(0, sound.size() / 2));
    ASSERT_TRUE(DownloadRecord::write(row(cut, "Bạc Phận", "1000125"), "", 43, cutCheck));

    const std::size_t probesBefore = MediaFileProbe::probesThisRun();
    EXPECT_EQ(DownloadRecovery::takeBack(), 2u);
    EXPECT_EQ(MediaFileProbe::probesThisRun(), probesBefore + 1) << "only the file whose size changed";
    const auto firstBack = songAt(kFirst);
    const auto secondBack = songAt(kSecond);
    ASSERT_TRUE(firstBack && secondBack);
    EXPECT_EQ(firstBack->id, "41");
    EXPECT_EQ(firstBack->musicTitle, "Lạc Trôi");
    EXPECT_EQ(firstBack->musicLength, std::to_string(*firstCheck->seconds));
    EXPECT_EQ(secondBack->musicTitle, "Em Của Ngày Hôm Qua");
    EXPECT_NE(secondBack->id, std::to_string(*otherId));
    EXPECT_EQ(songAt("mp3/other.mp3")->musicTitle, "Bài khác");
    EXPECT_FALSE(songAt(cut));
    EXPECT_EQ(DownloadRecovery::notListedThisRun(), std::vector<std::string>{"Bạc Phận"});
    EXPECT_EQ(bytesOf(documents() / cut), sound.substr(0, sound.size() / 2)) << "left where it is, as it is";
}

// A record is read as text anyone could have written: what it cannot say is read from the file's tags,
// the file it belongs to is the one it lies beside, and a cover path outside the cover folder or a cover
// address that is not on the web never steers what is read, written or fetched.
TEST_F(DownloadRecoveryTest, ARecordIsReadAsUntrustedText) {
    struct Case {
        const char* what;
        std::string record;
        std::string title;
        std::string localImg;
        std::vector<std::string> fetched;
    };
    const std::string cover = "images/" + fs::path(kFirst).stem().string() + ".png";
    const Case cases[] = {
        {"cut short", R"({"kind": "song", "musicTitle": "Bài từ bản ghi)", "Lạc Trôi", cover, {}},
        {"another shape", R"(["musicTitle", "Bài từ bản ghi"])", "Lạc Trôi", cover, {}},
        {"fields of other types",
         R"({"musicTitle": 5, "musicId": ["1"], "musicArtist": "Ca sĩ của bản ghi", "localImg": {}})",
         "Lạc Trôi",
         cover,
         {}},
        {"another file and a cover outside its folder",
         R"({"musicTitle": "Bài từ bản ghi", "localUrl": "mp3/7C9E6679-7425-40DE-944B-E07FC1F90AE7.mp3",
             "localImg": "images/../LVT_database.sqlite3", "coverUrl": "https://media.example.vn/a.jpg"})",
         "Bài từ bản ghi",
         cover,
         {}},
        {"a cover elsewhere to fetch",
         R"({"musicTitle": "Bài từ bản ghi", "localImg": "mp3/3F2504E0-4F89-11D3-9A0C-0305E82C3301.mp3",
             "coverUrl": "https://media.example.vn/a.jpg"})",
         "Bài từ bản ghi",
         cover,
         {}},
        {"an address not on the web",
         R"({"musicTitle": "Bài từ bản ghi", "localImg": "images/gone.png", "coverUrl": "file:///etc/passwd"})",
         "Bài từ bản ghi",
         cover,
         {}},
        {"a cover of its folder to fetch",
         R"({"musicTitle": "Bài từ bản ghi", "localImg": "images/./gone.png",
             "coverUrl": "https://media.example.vn/a.jpg"})",
         "Bài từ bản ghi",
         "images/gone.png",
         {"images/gone.png"}},
        {"too large to be a record",
         R"({"musicTitle": "Bài từ bản ghi", "musicLyric": ")" + std::string(DownloadRecord::maxBytes, 'l') +
             R"("})",
         "Lạc Trôi",
         cover,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        fs::remove_all(documents());
        placeSongs();
        fs::remove(documents() / kSecond);
        if (c.localImg != cover)
            fs::remove(documents() / cover);
        writeFile(documents() / *DownloadRecord::pathFor(kFirst), c.record);
        std::vector<std::string> fetched;
        DownloadRecovery::setCoverFetch([&](const SongEntity& s) { fetched.push_back(s.localImg); });
        const auto before = mediaFolder();
        ASSERT_EQ(DownloadRecovery::takeBack(), 1u);
        const auto first = songAt(kFirst);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->musicTitle, c.title);
        EXPECT_EQ(first->localUrl, kFirst);
        EXPECT_EQ(first->localImg, c.localImg);
        EXPECT_EQ(fetched, c.fetched);
        EXPECT_EQ(mediaFolder(), before);
    }
}

// A file that cannot be played to its end (cut short: its sound ends well before the length it
// announces) is not listed, nor is one that is not sound: each stays as it is and is named, by its
// record's title, else its tags', else its file's name. Each is logged and named once, not at the next
// start; one that changes is looked at again.
TEST_F(DownloadRecoveryTest, FilesCutShortOrNotSoundAreLeftAloneAndNamedOnce) {
    placeSongs();
    const auto song = [](const char* name) {
        return *Foundation::FileManager::defaultManager().contentsOfFile(stubCatalogue() / "media/songs" /
                                                                         name);
    };
    const std::string whole = song("1000125.mp3");
    struct Case {
        const char* what;
        std::string file;
        std::string bytes;
        std::optional<std::string> recordTitle;
        std::string name;
    };
    const Case cases[] = {
        {"the first 1,000 bytes of a song, with its record", "mp3/A0.mp3",
         song("1000124.mp3").substr(0, 1000), "Em Của Ngày Hôm Qua (bản 320)",
         "Em Của Ngày Hôm Qua (bản 320)"},
        {"half a song", "mp3/B1.mp3", whole.substr(0, whole.size() / 2), std::nullopt, "Người Lạ Ơi"},
        {"not sound", "mp3/C2.mp3", "Lời bài hát: không có âm thanh ở đây.", std::nullopt, "C2.mp3"},
    };
    std::vector<std::string> names;
    for (const auto& c : cases) {
        writeFile(documents() / c.file, c.bytes);
        if (c.recordTitle) {
            ASSERT_TRUE(DownloadRecord::write(fullRow(c.file, *c.recordTitle, "2"), ""));
        }
        names.push_back(c.name);
    }
    const auto before = mediaFolder();
    {
        Foundation::LogCapture log;
        EXPECT_EQ(DownloadRecovery::takeBack(), 2u) << "the two whole songs";
        EXPECT_EQ(songs().size(), 2u);
        EXPECT_EQ(DownloadRecovery::notListedThisRun(), names);
        EXPECT_EQ(mediaFolder(), before);
        EXPECT_TRUE(
            log.contains("A file no row claims ends well before the length it announces; not listed, left "
                         "alone: mp3/A0.mp3"));
        EXPECT_TRUE(
            log.contains("A file no row claims ends well before the length it announces; not listed, left "
                         "alone: mp3/B1.mp3"));
        EXPECT_TRUE(
            log.contains("A file no row claims is not a song the player can open; left alone: mp3/C2.mp3"));
    }
    restart();
    {
        Foundation::LogCapture log;
        EXPECT_EQ(DownloadRecovery::takeBack(), 0u);
        EXPECT_TRUE(DownloadRecovery::notListedThisRun().empty());
        EXPECT_FALSE(log.contains("left alone"));
    }
    // Made whole again, it is listed.
    writeFile(documents() / "mp3/B1.mp3", whole);
    EXPECT_EQ(DownloadRecovery::takeBack(), 1u);
    EXPECT_EQ(songAt("mp3/B1.mp3")->musicTitle, "Người Lạ Ơi");
    EXPECT_TRUE(DownloadRecovery::notListedThisRun().empty());
}

// A damaged copy of the library is read once for the files no row claims, and only for sound files
// without a record: a later start with only a file left alone, or with a newer file, does not read it again.
// A copy that changed is read again.
TEST_F(DownloadRecoveryTest, ADamagedCopyIsReadOnceAndNeverForFilesLeftAlone) {
    placeSongs();
    writeFile(documents() / "mp3/C2.mp3", "Lời bài hát: không có âm thanh ở đây.");
    writeFile(databaseFile(), std::string(8192, 'z'));
    const std::string read = "Rows read from the damaged copy LVT_database.sqlite3.damaged: 0";
    {
        Foundation::LogCapture log;
        EXPECT_EQ(DownloadRecovery::takeBack(), 2u);
        EXPECT_TRUE(log.contains(read));
    }
    struct Case {
        const char* what;
        std::function<void()> before;
        std::size_t taken;
        bool readAgain;
    };
    const Case cases[] = {
        {"only the file left alone", [] {}, 0, false},
        {"a newer file without a row",
         [] { fs::copy_file(stubCatalogue() / "media/songs/1000125.mp3", documents() / "mp3/E5F6.mp3"); }, 1,
         false},
        {"the copy changed",
         [] {
             writeFile(documents() / "LVT_database.sqlite3.damaged", std::string(4096, 'y'));
             fs::copy_file(stubCatalogue() / "media/songs/1000125.mp3", documents() / "mp3/F6A7.mp3");
         },
         1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        c.before();
        Foundation::LogCapture log;
        EXPECT_EQ(DownloadRecovery::takeBack(), c.taken);
        EXPECT_EQ(log.contains(read), c.readAgain);
        EXPECT_FALSE(log.contains("left alone"));
    }
}

TEST(DownloadFolderPaths, OnlyTheDownloadsFoldersAreDownloadPaths) {
    EXPECT_TRUE(DownloadFolder::isDownloadPath("mp3/A.mp3"));
    EXPECT_TRUE(DownloadFolder::isDownloadPath(" ./mp3/A.mp3 "));
    EXPECT_TRUE(DownloadFolder::isDownloadPath("images/A.png"));
    EXPECT_FALSE(DownloadFolder::isDownloadPath("mp3"));
    EXPECT_FALSE(DownloadFolder::isDownloadPath("mp3/../LVT_database.sqlite3"));
    EXPECT_FALSE(DownloadFolder::isDownloadPath("/mp3/A.mp3"));
    EXPECT_FALSE(DownloadFolder::isDownloadPath("ipod-library://item/1"));
    EXPECT_FALSE(DownloadFolder::isDownloadPath("other/A.mp3"));
    EXPECT_FALSE(DownloadFolder::isDownloadPath(""));
}

}  // namespace
}  // namespace lvt::testing

// Storage that survives a crash: a child process stores offline songs, playlists, their links, plays
// and a user default, reporting each write once it returned, and is killed with SIGKILL at a random
// report. The database then passes its integrity check and keeps every reported row; the defaults file
// reads and keeps the last reported value. A download cut at a random byte resumes to the same bytes.

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "database/DatabaseConnection.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "foundation/FileManager.h"
#include "foundation/ProcessReset.h"
#include "foundation/UserDefaults.h"
#include "network/URLSession.h"
#include "service-stub/ServiceStub.h"
#include "support/TestSupport.h"

namespace lvt {
namespace {

constexpr const char* counterKey = "CRASH_TEST_COUNTER";

// One write the child reported as done: its table, row id and the value it stored.
struct Report {
    std::string table;
    long long id = 0;
    std::string value;
};

void report(int fd, const std::string& table, long long id, const std::string& value) {
    // The value goes last because it may contain spaces. The line is written straight to the pipe,
    // since text held in a buffer of the child would be lost with it when it is killed.
    const std::string line = table + " " + std::to_string(id) + " " + value + "\n";
    if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        ::_exit(4);
}

// The child's work: stores for ever, reporting each write that returned. Exits only on a failure.
[[noreturn]] void storeUntilKilled(int fd) {
    // The services are fetched in the child, after the fork, because an SQLite connection must not
    // be carried across one.
    auto offline = OfflineSongService::shared();
    auto playlists = PlaylistService::shared();
    auto links = PlaylistDetailService::shared();
    auto history = SongHistoryService::shared();
    // Each round makes five writes in a fixed order, as the link needs the ids of the song and the
    // playlist stored before it. A report follows its own write and comes before the next one, so
    // at most one finished write can be unreported at the kill.
    for (int i = 0;; ++i) {
        const std::string n = std::to_string(i);
        SongEntity song("Bài hát " + n, "Ca sĩ", "320");
        song.musicId = n;
        const auto songId = offline->insert(song);
        if (!songId)
            ::_exit(3);
        report(fd, OfflineSongService::tblOfflineSong, *songId, song.musicTitle);
        const auto playlistId = playlists->insert("Danh sách " + n);
        if (!playlistId)
            ::_exit(3);
        report(fd, PlaylistService::tblPlaylist, *playlistId, "Danh sách " + n);
        const auto linkId = links->insert(std::to_string(*playlistId), *songId);
        if (!linkId)
            ::_exit(3);
        report(fd, PlaylistDetailService::tblPlaylistDetail, *linkId, std::to_string(*playlistId));
        const auto playId = history->insert(song);
        if (!playId)
            ::_exit(3);
        report(fd, SongHistoryService::tblSongHistory, *playId, song.musicTitle);
        Foundation::UserDefaults::standard().set(n, counterKey);
        report(fd, "defaults", i, n);
    }
}

std::vector<Report> parseReports(const std::string& text) {
    std::vector<Report> reports;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The table and id end at whitespace, and the rest of the line is the value: a playlist
        // line ending in "7 Danh sách 6" gives id 7 and the value "Danh sách 6", space included.
        std::istringstream fields(line);
        Report r;
        fields >> r.table >> r.id;
        std::getline(fields >> std::ws, r.value);
        reports.push_back(r);
    }
    return reports;
}

// Forks the child, lets it report `reportsBeforeKill` writes, kills it; every report it made.
std::vector<Report> runAndKill(int reportsBeforeKill) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // Never returns, so the child cannot run on into the parent's half of this function or
        // into the test.
        storeUntilKilled(fds[1]);
    }
    ::close(fds[1]);
    // The parent has closed its copy of the write end by now. While it stayed open, the reads
    // below would wait for ever once the child was dead, instead of seeing the end of the pipe.
    std::string text;
    int lines = 0;
    char c;
    // Reading one byte at a time stops right at the wanted line end. With 0 reports asked for, the
    // loop is skipped and the child is killed at once, perhaps before it has created any file.
    while (lines < reportsBeforeKill && ::read(fds[0], &c, 1) == 1) {
        text += c;
        lines += c == '\n';
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that gave up exits with 3 for a failed insert or 4 for a failed report, which this
    // tells apart from the intended kill.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child stopped on its own: " << status;
    char buffer[4096];
    // Collects what the child reported between the last counted line and its death. Those writes
    // had returned too, so they must be found later like the others.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    // A line cut by the kill was not reported whole.
    if (const auto end = text.rfind('\n'); end != std::string::npos)
        text.resize(end + 1);
    else
        text.clear();
    return parseReports(text);
}

// Names the column that holds the reported value. Offline songs and history share the last case,
// as both report the song's title. The defaults have no table, so callers skip them first.
std::string valueColumn(const std::string& table) {
    if (table == PlaylistService::tblPlaylist)
        return "name";
    if (table == PlaylistDetailService::tblPlaylistDetail)
        return "playlist_id";
    return "musicTitle";
}

TEST(CrashSafety, KilledWritersLoseNothingCommitted) {
    const std::uint32_t baseSeed = 20261214;
    for (std::uint32_t run = 0; run < 24; ++run) {
        // Fixed seeds let a failing run be repeated with the same number of reports, though the
        // exact instant of the kill still varies.
        const std::uint32_t seed = baseSeed + run;
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const int reportsBeforeKill = std::uniform_int_distribution<int>(0, 60)(random);

        // The singletons are dropped before the files beneath them are deleted. Asking standard()
        // for its file path creates a new defaults object, so it is reset once more; otherwise the
        // child would inherit one made before the file was removed.
        Foundation::ProcessReset::resetAll();
        Foundation::UserDefaults::resetStandard();
        const auto documents = Foundation::FileManager::defaultManager().documentsDirectory();
        std::filesystem::remove_all(documents);
        std::filesystem::create_directories(documents);
        std::filesystem::remove(Foundation::UserDefaults::standard().file());
        Foundation::UserDefaults::resetStandard();

        const auto reports = runAndKill(reportsBeforeKill);
        // There may be more reports than asked for, as the child keeps writing until the signal
        // lands.
        ASSERT_GE(static_cast<int>(reports.size()), reportsBeforeKill);

        const auto file = documents / DatabaseConnection::databaseFileName;
        // An early kill can come before the database exists, which is fine as long as nothing was
        // reported.
        if (std::filesystem::exists(file)) {
            // Opened with plain SQLite before the services touch it, so the check sees the file as
            // the kill left it.
            SQLite::Database db(file.string(), SQLite::OPEN_READWRITE);
            EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
            for (const auto& r : reports) {
                if (r.table == "defaults")
                    continue;
                // Table and column names are joined into the text because SQL parameters can stand
                // for values only; the id is bound.
                SQLite::Statement row(
                    db, "SELECT " + valueColumn(r.table) + " FROM " + r.table + " WHERE id = ?");
                row.bind(1, static_cast<int64_t>(r.id));
                ASSERT_TRUE(row.executeStep()) << r.table << " row " << r.id << " is lost";
                EXPECT_EQ(row.getColumn(0).getString(), r.value) << r.table << " row " << r.id;
            }
        } else {
            EXPECT_TRUE(reports.empty());
        }
        // The services open the file as it was left, without moving it aside.
        Foundation::ProcessReset::resetAll();
        std::size_t songs = 0;
        for (const auto& r : reports)
            songs += r.table == OfflineSongService::tblOfflineSong;
        // At least, not exactly: a song may have been stored just before the kill without its
        // report getting out.
        EXPECT_GE(OfflineSongService::shared()->getDownloadedSongs().size(), songs);
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".damaged"));

        Foundation::UserDefaults::resetStandard();
        auto& defaults = Foundation::UserDefaults::standard();
        EXPECT_FALSE(defaults.keptAsideFile());
        // Stays empty when the kill came before the first defaults report, and the value checks
        // are then skipped. With exactly 12 reports, two rounds of five are complete and the last
        // value is "1".
        std::optional<std::string> last;
        for (const auto& r : reports) {
            if (r.table == "defaults")
                last = r.value;
        }
        if (last) {
            const auto stored = defaults.string(counterKey);
            ASSERT_TRUE(stored);
            // The write after the last report may have landed too.
            EXPECT_GE(std::stoi(*stored), std::stoi(*last));
            // Two ahead is impossible, since the child reports each value before it starts the
            // round that stores the next.
            EXPECT_LE(std::stoi(*stored), std::stoi(*last) + 1);
        }
    }
}

// Reads in binary mode so no byte is translated. A file that cannot be opened gives an empty
// string, which then fails the comparison with the body.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(CrashSafety, DownloadCutAtARandomByteResumesToTheSameFile) {
    stub::ServiceStub::Options options;
    options.catalogue = lvt::testing::stubCatalogue();
    stub::ServiceStub stub(options);
    ASSERT_TRUE(stub.start());
    const std::string body = lvt::testing::readFixture("media/long.m4a");
    stub.addRoute(stub::Route::withBody("GET", "/media/song.m4a", body, 200, "audio/mp4"));
    const auto url = *Foundation::URL::fromString(stub.baseUrl() + "media/song.m4a");
    auto session = Foundation::URLSession::make();

    std::mt19937 random(20261214);
    for (int run = 0; run < 5; ++run) {
        // From 1 to one less than the size, so at least one byte arrives and at least one is
        // missing.
        const auto cut = std::uniform_int_distribution<std::size_t>(1, body.size() - 1)(random);
        SCOPED_TRACE("cut at byte " + std::to_string(cut));
        stub.clearFaults();
        // The fault hits just one request, so the resumed download that follows gets through.
        stub.setFault("GET", "/media/song.m4a", stub::Fault::cutAfter(cut).only(1));

        std::optional<std::string> resumeData;
        bool cutEnded = false;
        // The callbacks here write to local variables by reference, so the test has to wait for
        // them before those go out of scope.
        auto first = session->downloadTask(url, [&](auto location, auto, auto error) {
            EXPECT_FALSE(location);
            EXPECT_TRUE(error);
            cutEnded = true;
        });
        first->resume();
        ASSERT_TRUE(lvt::testing::waitFor([&] { return cutEnded; }, "the cut download"));
        // Checked before the resume below dereferences it.
        ASSERT_TRUE(first->resumeDataAfterFailure());

        std::string received;
        bool done = false;
        session
            ->downloadTaskWithResumeData(*first->resumeDataAfterFailure(),
                                         [&](std::optional<Foundation::URL> location, auto, auto error) {
                                             EXPECT_FALSE(error);
                                             if (location)
                                                 received = fileBytes(location->path());
                                             done = true;
                                         })
            ->resume();
        ASSERT_TRUE(lvt::testing::waitFor([&] { return done; }, "the resumed download"));
        // Compared as a plain condition so that a mismatch prints the two sizes instead of the
        // whole binary content.
        EXPECT_TRUE(received == body)
            << "the resumed file differs (" << received.size() << " bytes of " << body.size() << ")";
        const auto requests = stub.requests();
        ASSERT_GE(requests.size(), 2u);
        // Byte positions count from 0: after a cut at 1000, bytes 0 to 999 are held and the
        // request asks for 1000 onwards. A download restarted from the beginning would give the
        // same file but fail here.
        EXPECT_EQ(requests.back().header("Range"), "bytes=" + std::to_string(cut) + "-");
        // Keeps the next run from counting this run's requests.
        stub.clearRequests();
    }
}

}  // namespace
}  // namespace lvt

// The library while another connection holds it: a read held elsewhere (a `sqlite3` shell, a backup
// tool, the worker's check; in this process or a `sqlite3` shell) never holds a listener's change back, and
// the main loop answers at once; a change another writer's lock keeps back waits its turn, is written in
// order once the lock goes and is told only when it can never be written; a library held exclusively as
// the app starts opens once the lock goes. The library keeps its write-ahead log beside it while open,
// checkpoints it as it closes, and its last good copy is a file of its own.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "database/DatabaseConnection.h"
#include "database/DatabaseTestSupport.h"
#include "database/KeptChanges.h"
#include "database/LibraryBackup.h"
#include "database/LibraryChange.h"
#include "database/LibraryHealth.h"
#include "database/LibraryOpening.h"
#include "database/LibraryWriteQueue.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "support/TestSupport.h"

namespace lvt::testing {
namespace {

namespace fs = std::filesystem;

// A change that meets another writer's lock never waits it out: a statement gives up after a few
// milliseconds, where waiting out the lock took 5 seconds a statement. The bound stays below those 5 seconds
// and far above what the sanitizer build on two busy cores takes to keep a handful of changes (each synced
// beside the library), so that only a wait for the lock fails it.
constexpr double kAtOnceSeconds = 4.0;

// Another connection holding the library: `BEGIN; SELECT …` as a shell's read does, or `BEGIN IMMEDIATE`
// as a writer does, until `release`.
class Holder {
  public:
    virtual ~Holder() = default;
    virtual void release() = 0;
    static constexpr const char* kRead = "BEGIN; SELECT count(*) FROM SongHistory;";
    static constexpr const char* kWrite = "BEGIN IMMEDIATE;";
    // As a shell holding the library exclusively, its log kept.
    static constexpr const char* kExclusive =
        "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM Playlist;";
};

class ConnectionHolder : public Holder {
  public:
    ConnectionHolder(const fs::path& file, const char* sql) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    }
    ~ConnectionHolder() override { release(); }
    void release() override {
        if (!db_)
            return;
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }
    sqlite3* handle() const { return db_; }

  private:
    sqlite3* db_ = nullptr;
};

// The same from a `sqlite3` shell, another process with locks of its own.
class ShellHolder : public Holder {
  public:
    ShellHolder(const fs::path& file, const char* sql) {
        int input[2];
        int output[2];
        EXPECT_EQ(::pipe(input), 0);
        EXPECT_EQ(::pipe(output), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        const std::string path = file.string();
        char* const argv[] = {const_cast<char*>("sqlite3"), const_cast<char*>(path.c_str()), nullptr};
        EXPECT_EQ(posix_spawnp(&pid_, "sqlite3", &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        input_ = input[1];
        output_ = output[0];
        send(std::string(sql) + "\nSELECT 'held';\n");
        // Held once the shell has answered past it.
        std::string answered;
        char c = 0;
        while (answered.find("held\n") == std::string::npos && ::read(output_, &c, 1) == 1)
            answered += c;
        EXPECT_NE(answered.find("held\n"), std::string::npos) << answered;
    }
    ~ShellHolder() override { release(); }
    void release() override {
        if (pid_ <= 0)
            return;
        send("COMMIT;\n.quit\n");
        ::close(input_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ::close(output_);
        pid_ = -1;
    }

  private:
    void send(const std::string& text) {
        EXPECT_EQ(::write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

// Another program writing the library as fast as it can, from a `sqlite3` shell fed on a thread of the test:
// a commit at a time, and every few commits a checkpoint that restarts its log (at its next write), until
// `stop`.
class ShellWriter {
  public:
    static constexpr int kCommitsBetweenRestarts = 4;

    explicit ShellWriter(const fs::path& file) {
        int input[2];
        EXPECT_EQ(::pipe(input), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const std::string path = file.string();
        char* const argv[] = {const_cast<char*>("sqlite3"), const_cast<char*>(path.c_str()), nullptr};
        EXPECT_EQ(posix_spawnp(&pid_, "sqlite3", &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        input_ = input[1];
        feeder_ = std::thread([this] {
            std::string statements = ".timeout 10000\nCREATE TABLE IF NOT EXISTS Other (n INTEGER);\n";
            for (int n = 1; !stopping_; ++n) {
                statements += "INSERT INTO Other VALUES (" + std::to_string(n) + ");\n";
                if (n % kCommitsBetweenRestarts == 0)
                    statements += "PRAGMA wal_checkpoint(RESTART);\n";
                if (::write(input_, statements.data(), statements.size()) < 0)
                    return;
                statements.clear();
            }
        });
    }
    ~ShellWriter() { stop(); }
    void stop() {
        if (pid_ <= 0)
            return;
        stopping_ = true;
        feeder_.join();
        ::close(input_);
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    std::atomic<bool> stopping_ = false;
    std::thread feeder_;
};

enum class Where { thisProcess, shell };

std::unique_ptr<Holder> hold(Where where, const fs::path& file, const char* sql) {
    if (where == Where::shell)
        return std::make_unique<ShellHolder>(file, sql);
    return std::make_unique<ConnectionHolder>(file, sql);
}

// The real seconds `action` keeps the main loop.
double secondsOf(const std::function<void()>& action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What a listener does that writes the library, and the table its row lands in.
struct ListenerChange {
    const char* name;
    const char* table;
    std::function<std::optional<int64_t>()> change;
};

class LockedLibraryTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // Every table up, the library open.
        OfflineSongService::shared();
    }

    // The next start, after a run ended by a quit or a kill: the process's state gone, the files left.
    void restart() {
        Foundation::ProcessReset::resetAll();
        UIKit::UIImage::registerNamed(ConstantsImages::defaultSongImageName, defaultImage);
    }

    // A start while another process holds the library exclusively: its tables asked for, it waits for the
    // lock.
    std::unique_ptr<Holder> startUnderExclusiveLock() {
        restart();
        auto holder = hold(Where::shell, databaseFile(), Holder::kExclusive);
        OfflineSongService::shared();
        EXPECT_FALSE(DatabaseConnection::shared()->connection());
        return holder;
    }

    static bool keptFileExists() { return fs::exists(KeptChanges::pathFor(databaseFile())); }

    static std::vector<std::string> links() {
        return texts("SELECT playlist_id || '/' || song_id FROM PlaylistDetail ORDER BY id");
    }

    static std::vector<ListenerChange> listenerChanges() {
        return {
            {"a play", "SongHistory", [] { return SongHistoryService::shared()->insert(song("Đang phát")); }},
            {"a song added to a playlist", "PlaylistDetail",
             [] { return PlaylistDetailService::shared()->insert("1", 7); }},
            {"a playlist made", "Playlist", [] { return PlaylistService::shared()->insert("Buổi sáng"); }},
            {"a download stored", "OfflineSong",
             [] { return OfflineSongService::shared()->insert(song("Tải về"), [](int64_t) {}); }},
        };
    }
};

class HeldReadTest : public LockedLibraryTest, public ::testing::WithParamInterface<Where> {};

// Another connection's read held for as long as it likes: the change is written at once, the main loop
// goes on, and the row is there once the read ends (the read itself still sees the library as it began).
TEST_P(HeldReadTest, NeverHoldsAListenersChangeBack) {
    for (const ListenerChange& change : listenerChanges()) {
        SCOPED_TRACE(change.name);
        auto reader = hold(GetParam(), databaseFile(), Holder::kRead);
        std::optional<int64_t> row;
        EXPECT_LT(secondsOf([&] { row = change.change(); }), kAtOnceSeconds);
        EXPECT_GT(row.value_or(0), 0);
        reader->release();
        EXPECT_EQ(count(change.table), 1);
        EXPECT_EQ(DatabaseConnection::shared()->changesWaiting(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Read, HeldReadTest, ::testing::Values(Where::thisProcess, Where::shell),
                         [](const auto& info) {
                             return info.param == Where::thisProcess ? std::string("InThisProcess")
                                                                     : std::string("InASqliteShell");
                         });

// Another writer holds the lock: each change waits its turn without holding the main loop, the library
// shows what it held before meanwhile, and once the lock goes they are written in the order they were made
// (a song played twice is in the history once; a link added then removed is gone; a download's row id
// comes to its caller). A playlist made needs its id at once: it fails, and says so.
TEST_F(LockedLibraryTest, ChangesKeptBackByAnotherWriterAreWrittenInOrderOnceTheLockGoes) {
    auto history = SongHistoryService::shared();
    auto links = PlaylistDetailService::shared();
    ASSERT_GT(history->insert(song("Hôm qua")).value_or(0), 0);
    const auto before = texts("SELECT musicTitle FROM SongHistory ORDER BY id");

    auto writer = hold(Where::thisProcess, databaseFile(), Holder::kWrite);
    std::optional<int64_t> downloadRow;
    const double seconds = secondsOf([&] {
        EXPECT_EQ(history->insert(song("Lạc trôi")), 0);
        EXPECT_EQ(links->insert("1", 7), 0);
        EXPECT_EQ(history->insert(song("Hôm qua")), 0);
        EXPECT_EQ(links->deleteSong(7), 1);
        EXPECT_EQ(history->insert(song("Lạc trôi")), 0);
        EXPECT_EQ(
            OfflineSongService::shared()->insert(song("Tải về"), [&](int64_t row) { downloadRow = row; }), 0);
        EXPECT_FALSE(PlaylistService::shared()->insert("Buổi sáng").has_value());
    });
    EXPECT_LT(seconds, kAtOnceSeconds);
    EXPECT_EQ(DatabaseConnection::shared()->changesWaiting(), 6u);

    // Tried again on the main loop while the lock stays: nothing is written, nothing lost.
    Foundation::RunLoop::main().advance(LibraryWriteQueue::kRetrySeconds * 4);
    EXPECT_EQ(DatabaseConnection::shared()->changesWaiting(), 6u);
    EXPECT_EQ(history->getSongs().size(), before.size());
    EXPECT_EQ(count("OfflineSong"), 0);
    EXPECT_FALSE(downloadRow);

    writer->release();
    Foundation::RunLoop::main().advance(LibraryWriteQueue::kRetrySeconds);
    EXPECT_EQ(DatabaseConnection::shared()->changesWaiting(), 0u);
    EXPECT_EQ(texts("SELECT musicTitle FROM SongHistory ORDER BY id"),
              (std::vector<std::string>{"Hôm qua", "Lạc trôi"}));
    EXPECT_EQ(count("PlaylistDetail"), 0);
    EXPECT_EQ(count("Playlist"), 0);
    ASSERT_TRUE(downloadRow);
    EXPECT_EQ(texts("SELECT id FROM OfflineSong"), (std::vector<std::string>{std::to_string(*downloadRow)}));
}

// The lock gone, a later change first writes those that waited: never before them.
TEST_F(LockedLibraryTest, ALaterChangeComesAfterThoseThatWaited) {
    auto links = PlaylistDetailService::shared();
    auto writer = hold(Where::thisProcess, databaseFile(), Holder::kWrite);
    EXPECT_EQ(links->insert("1", 7), 0);
    writer->release();
    EXPECT_EQ(links->deleteSong(7), 1);
    EXPECT_EQ(count("PlaylistDetail"), 0);
    EXPECT_EQ(DatabaseConnection::shared()->changesWaiting(), 0u);
}

// A change that waited and then fails for another reason can never be written: the listener is told once,
// and the changes after it are written.
TEST_F(LockedLibraryTest, AWaitingChangeThatCanNeverBeWrittenIsToldAndTheOthersGoOn) {
    const auto listener = ToldListener::registered();
    auto writer = std::make_unique<ConnectionHolder>(databaseFile(), Holder::kWrite);
    ASSERT_EQ(sqlite3_exec(writer->handle(), "DROP TABLE PlaylistDetail", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(PlaylistDetailService::shared()->insert("1", 7), 0);
    EXPECT_EQ(SongHistoryService::shared()->insert(song("Sau đó")), 0);
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(listener->told.empty());

    writer->release();
    Foundation::RunLoop::main().advance(LibraryWriteQueue::kRetrySeconds);
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(listener->told, std::vector<std::string>{"not written"});
    EXPECT_EQ(listener->notWritten,
              std::vector<std::vector<LibraryChange::Kind>>{{LibraryChange::Kind::songAddedToPlaylist}});
    EXPECT_EQ(count("SongHistory"), 1);
    EXPECT_EQ(DatabaseConnection::shared()->changesWaiting(), 0u);
}

// Another process holds the library exclusively as the app starts (a `sqlite3` shell's exclusive lock, its
// library in its log or in a rollback journal): the start is not held, the library's screens are empty and
// the listener told so; once the lock goes the library opens by itself, whole, its tables there, and the
// listener told that too.
TEST_F(LockedLibraryTest, AStartUnderAnotherProcesssExclusiveLockOpensTheLibraryOnceTheLockGoes) {
    const struct {
        const char* name;
        const char* hold;
    } cases[] = {
        {"its log kept", Holder::kExclusive},
        {"a rollback journal",
         "PRAGMA journal_mode = DELETE; BEGIN EXCLUSIVE; SELECT count(*) FROM Playlist;"},
    };
    ASSERT_GT(PlaylistService::shared()->insert("Nhạc chill").value_or(0), 0);
    const auto names = [] {
        std::vector<std::string> list;
        for (const auto& playlist : PlaylistService::shared()->listWithCounts())
            list.push_back(playlist->name);
        return list;
    };
    const std::vector<std::string> waiting{"waits for the lock " + databaseFile().string()};
    std::vector<std::string> opened = waiting;
    opened.push_back("opened after the lock " + databaseFile().string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Foundation::ProcessReset::resetAll();
        UIKit::UIImage::registerNamed(ConstantsImages::defaultSongImageName, defaultImage);
        auto holder = hold(Where::shell, databaseFile(), c.hold);
        const auto listener = ToldListener::registered();
        EXPECT_LT(secondsOf([&] { EXPECT_TRUE(names().empty()); }), kAtOnceSeconds);
        Foundation::RunLoop::main().runUntilIdle();
        EXPECT_EQ(listener->told, waiting);
        Foundation::RunLoop::main().advance(DatabaseConnection::kOpenRetrySeconds * 3);
        EXPECT_TRUE(names().empty());
        EXPECT_EQ(listener->told, waiting);

        holder->release();
        Foundation::RunLoop::main().advance(DatabaseConnection::kOpenRetrySeconds);
        Foundation::RunLoop::main().runUntilIdle();
        EXPECT_EQ(listener->told, opened);
        EXPECT_EQ(names(), std::vector<std::string>{"Nhạc chill"});
        EXPECT_GT(SongHistoryService::shared()->insert(song("Sau đó")).value_or(0), 0);
        EXPECT_TRUE(DatabaseConnection::shared()->pendingTables().empty());
        EXPECT_EQ(texts("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    }
}

// The listener's changes while such a start waits for the lock are answered as changes that wait their
// turn, kept beside the library, and written once it opens, in the order made, once each (a song played
// again moves to the end of the history); a download's row id comes to its caller then. A playlist made,
// whose id its screen needs at once, fails.
TEST_F(LockedLibraryTest, ChangesMadeWhileTheStartWaitsForTheLockAreWrittenOnceItGoes) {
    ASSERT_GT(SongHistoryService::shared()->insert(song("Hôm qua")).value_or(0), 0);
    ASSERT_GT(PlaylistDetailService::shared()->insert("1", 5).value_or(0), 0);
    auto holder = startUnderExclusiveLock();
    std::optional<int64_t> downloadRow;
    EXPECT_EQ(SongHistoryService::shared()->insert(song("Lạc trôi")), 0);
    EXPECT_EQ(PlaylistDetailService::shared()->insert("1", 7), 0);
    EXPECT_EQ(SongHistoryService::shared()->insert(song("Hôm qua")), 0);
    EXPECT_EQ(PlaylistDetailService::shared()->deleteSong(5), 1);
    EXPECT_EQ(OfflineSongService::shared()->insert(song("Tải về"), [&](int64_t row) { downloadRow = row; }),
              0);
    EXPECT_FALSE(PlaylistService::shared()->insert("Buổi sáng").has_value());
    EXPECT_TRUE(keptFileExists());
    Foundation::RunLoop::main().advance(DatabaseConnection::kOpenRetrySeconds * 3);
    EXPECT_FALSE(downloadRow);

    holder->release();
    Foundation::RunLoop::main().advance(DatabaseConnection::kOpenRetrySeconds);
    EXPECT_EQ(texts("SELECT musicTitle FROM SongHistory ORDER BY id"),
              (std::vector<std::string>{"Lạc trôi", "Hôm qua"}));
    EXPECT_EQ(links(), std::vector<std::string>{"1/7"});
    EXPECT_EQ(count("Playlist"), 0);
    ASSERT_TRUE(downloadRow);
    EXPECT_EQ(texts("SELECT id FROM OfflineSong"), std::vector<std::string>{std::to_string(*downloadRow)});
    EXPECT_FALSE(keptFileExists());
    EXPECT_EQ(DatabaseConnection::shared()->changesWaiting(), 0u);
}

// A library marked found damaged during an earlier run, held exclusively by another program as the app
// starts: it is not read, moved aside or taken back while held; once the lock goes it is taken back.
TEST_F(LockedLibraryTest, AMarkedLibraryHeldByAnotherProgramIsNotMovedAside) {
    ASSERT_GT(PlaylistService::shared()->insert("Nhạc chill").value_or(0), 0);
    restart();
    writeFile(LibraryHealth::markPath(databaseFile()), "found damaged");
    auto holder = startUnderExclusiveLock();
    const auto listener = ToldListener::registered();
    Foundation::RunLoop::main().advance(DatabaseConnection::kOpenRetrySeconds * 3);
    Foundation::RunLoop::main().runUntilIdle();
    const fs::path aside = documents() / "LVT_database.sqlite3.damaged";
    EXPECT_FALSE(fs::exists(aside));
    EXPECT_TRUE(LibraryHealth::isMarked(databaseFile()));
    EXPECT_EQ(listener->told, std::vector<std::string>{"waits for the lock " + databaseFile().string()});

    holder->release();
    Foundation::RunLoop::main().advance(DatabaseConnection::kOpenRetrySeconds);
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(fs::exists(aside));
    EXPECT_FALSE(LibraryHealth::isMarked(databaseFile()));
    EXPECT_EQ(texts("SELECT name FROM Playlist"), std::vector<std::string>{"Nhạc chill"});
}

// A library marked found damaged that another program has open (idle between two of its reads) is not
// moved aside, as that program would go on writing the file kept aside: the opening is tried again, as under
// a lock, and takes it back once the program has let go.
TEST_F(LockedLibraryTest, AMarkedLibraryAnotherProgramHasOpenIsTakenBackOnceItLetsGo) {
    ASSERT_GT(PlaylistService::shared()->insert("Nhạc chill").value_or(0), 0);
    restart();
    writeFile(LibraryHealth::markPath(databaseFile()), "found damaged");
    ShellHolder holder(databaseFile(), "SELECT count(*) FROM Playlist;");
    {
        LibraryOpening opening(databaseFile());
        EXPECT_FALSE(opening.open());
        EXPECT_TRUE(opening.locked());
        EXPECT_FALSE(opening.leftDamaged());
        EXPECT_FALSE(opening.keptAside());
    }
    EXPECT_FALSE(fs::exists(documents() / "LVT_database.sqlite3.damaged"));
    EXPECT_TRUE(LibraryHealth::isMarked(databaseFile()));

    holder.release();
    LibraryOpening opening(databaseFile());
    EXPECT_TRUE(opening.open());
    EXPECT_TRUE(opening.keptAside());
    EXPECT_EQ(texts("SELECT name FROM Playlist"), std::vector<std::string>{"Nhạc chill"});
}

// Another program commits to the library without a pause and restarts its log every few commits while the
// library is opened again and again: a sound library is never taken for damaged, nor moved aside.
TEST_F(LockedLibraryTest, ALibraryAnotherProgramWritesIsNeverTakenForDamaged) {
    constexpr int kOpenings = 200;
    restart();
    ShellWriter writer(databaseFile());
    int opened = 0;
    for (int i = 0; i < kOpenings; ++i) {
        LibraryOpening opening(databaseFile());
        const auto db = opening.open();
        ASSERT_FALSE(opening.keptAside()) << "opening " << i;
        ASSERT_FALSE(opening.leftDamaged()) << "opening " << i;
        opened += db ? 1 : 0;
    }
    writer.stop();
    EXPECT_GT(opened, 0);
    EXPECT_FALSE(fs::exists(documents() / "LVT_database.sqlite3.damaged"));
    EXPECT_GT(count("Other"), kOpenings / 2);
}

// Several changes that waited and can never be written are told together, each kind by how many; the
// others are written, and nothing is kept any more.
TEST_F(LockedLibraryTest, SeveralChangesNeverWrittenAreToldTogetherByKind) {
    using Kind = LibraryChange::Kind;
    const auto listener = ToldListener::registered();
    auto writer = std::make_unique<ConnectionHolder>(databaseFile(), Holder::kWrite);
    ASSERT_EQ(sqlite3_exec(writer->handle(), "DROP TABLE SongHistory; DROP TABLE PlaylistDetail", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    for (const char* title : {"Một", "Hai", "Ba"})
        EXPECT_EQ(SongHistoryService::shared()->insert(song(title)), 0);
    EXPECT_EQ(PlaylistDetailService::shared()->insert("1", 7), 0);
    EXPECT_EQ(OfflineSongService::shared()->insert(song("Tải về"), [](int64_t) {}), 0);
    EXPECT_TRUE(keptFileExists());

    writer->release();
    Foundation::RunLoop::main().advance(LibraryWriteQueue::kRetrySeconds);
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(listener->told, std::vector<std::string>{"not written"});
    EXPECT_EQ(
        listener->notWritten,
        (std::vector<std::vector<Kind>>{{Kind::play, Kind::play, Kind::play, Kind::songAddedToPlaylist}}));
    EXPECT_EQ(texts("SELECT musicTitle FROM OfflineSong"), std::vector<std::string>{"Tải về"});
    EXPECT_FALSE(keptFileExists());
}

// How a run ends while another writer's lock keeps changes back: quitting (the lock outlasts the wait at
// the end) or killed (nothing of the end runs).
enum class RunEnd { quit, killed };

class HeldAtTheEndTest : public LockedLibraryTest, public ::testing::WithParamInterface<RunEnd> {};

// What was answered as done is kept beside the library from the moment it waits: the next start writes it
// first, in order, before that start's own changes, and keeps nothing more.
TEST_P(HeldAtTheEndTest, ChangesKeptBackAreWrittenAtTheNextStart) {
    auto history = SongHistoryService::shared();
    ASSERT_GT(history->insert(song("Hai")).value_or(0), 0);
    auto writer = hold(Where::thisProcess, databaseFile(), Holder::kWrite);
    EXPECT_EQ(PlaylistDetailService::shared()->insert("1", 7), 0);
    for (const char* title : {"Một", "Hai", "Ba"})
        EXPECT_EQ(history->insert(song(title)), 0);
    EXPECT_EQ(OfflineSongService::shared()->insert(song("Tải về"), [](int64_t) {}), 0);
    EXPECT_EQ(PlaylistDetailService::shared()->deleteById(99), 1);
    history.reset();
    if (GetParam() == RunEnd::quit)
        DatabaseConnection::shared()->end();
    restart();
    writer->release();

    const auto listener = ToldListener::registered();
    OfflineSongService::shared();
    EXPECT_GT(SongHistoryService::shared()->insert(song("Hai")).value_or(0), 0);
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(listener->told.empty());
    EXPECT_EQ(texts("SELECT musicTitle FROM SongHistory ORDER BY id"),
              (std::vector<std::string>{"Một", "Ba", "Hai"}));
    EXPECT_EQ(links(), std::vector<std::string>{"1/7"});
    EXPECT_EQ(texts("SELECT musicTitle FROM OfflineSong"), std::vector<std::string>{"Tải về"});
    EXPECT_FALSE(keptFileExists());
    EXPECT_EQ(DatabaseConnection::shared()->changesWaiting(), 0u);
}

// A run that ends while its start still waits for another process's lock leaves the changes made meanwhile
// to the next start, which writes them first, in order.
TEST_P(HeldAtTheEndTest, ChangesMadeWhileTheStartWaitedForTheLockAreWrittenAtTheNextStart) {
    auto holder = startUnderExclusiveLock();
    EXPECT_EQ(SongHistoryService::shared()->insert(song("Một")), 0);
    EXPECT_EQ(PlaylistDetailService::shared()->insert("1", 7), 0);
    EXPECT_EQ(SongHistoryService::shared()->insert(song("Hai")), 0);
    if (GetParam() == RunEnd::quit)
        DatabaseConnection::shared()->end();
    restart();
    holder->release();

    OfflineSongService::shared();
    EXPECT_GT(SongHistoryService::shared()->insert(song("Ba")).value_or(0), 0);
    EXPECT_EQ(texts("SELECT musicTitle FROM SongHistory ORDER BY id"),
              (std::vector<std::string>{"Một", "Hai", "Ba"}));
    EXPECT_EQ(links(), std::vector<std::string>{"1/7"});
    EXPECT_FALSE(keptFileExists());
}

INSTANTIATE_TEST_SUITE_P(End, HeldAtTheEndTest, ::testing::Values(RunEnd::quit, RunEnd::killed),
                         [](const auto& info) {
                             return info.param == RunEnd::quit ? std::string("Quit") : std::string("Killed");
                         });

// A run ended after kept changes were written and before they were removed from beside the library: the
// next start knows them written by the mark the last left in the library, and writes only those after it.
TEST_F(LockedLibraryTest, KeptChangesWrittenBeforeTheRunEndedAreNotWrittenTwice) {
    auto links = PlaylistDetailService::shared();
    auto writer = hold(Where::thisProcess, databaseFile(), Holder::kWrite);
    EXPECT_EQ(links->insert("1", 7), 0);
    EXPECT_EQ(links->insert("1", 8), 0);
    const auto written = nlohmann::json::parse(bytesOf(KeptChanges::pathFor(databaseFile())));
    writer->release();
    Foundation::RunLoop::main().advance(LibraryWriteQueue::kRetrySeconds);
    EXPECT_EQ(DatabaseConnection::shared()->changesWaiting(), 0u);

    writer = hold(Where::thisProcess, databaseFile(), Holder::kWrite);
    EXPECT_EQ(links->insert("1", 9), 0);
    links.reset();
    restart();
    writer->release();
    // As the file was before the two written were removed from it, with the third after them.
    auto kept = written;
    const auto third = nlohmann::json::parse(bytesOf(KeptChanges::pathFor(databaseFile())));
    for (const auto& change : third["changes"])
        kept["changes"].push_back(change);
    writeFile(KeptChanges::pathFor(databaseFile()), kept.dump());

    OfflineSongService::shared();
    EXPECT_EQ(this->links(), (std::vector<std::string>{"1/7", "1/8", "1/9"}));
    EXPECT_FALSE(keptFileExists());
}

// However many changes wait, the kept file is written once for the pass that writes them, not once each:
// at a start that finds 2,000 kept, and in a run whose other writer's lock goes after 100 plays. Every
// change is written, in order, and nothing is kept any more.
TEST_F(LockedLibraryTest, KeptChangesAreLetGoOnceAPass) {
    constexpr int kAtTheStart = 2000;
    constexpr int kInTheRun = 100;
    // The links the start finds kept, and the plays made while the lock is held, as the listener made them.
    nlohmann::json changes = nlohmann::json::array();
    for (int i = 1; i <= kAtTheStart; ++i)
        changes.push_back({{"change", "songAddedToPlaylist"},
                           {"mark", i},
                           {"values", nlohmann::json::array({nlohmann::json::array({"1", i})})}});
    restart();
    writeFile(KeptChanges::pathFor(databaseFile()), nlohmann::json{{"changes", changes}}.dump());
    std::size_t writes = KeptChanges::fileWritesForTesting();
    OfflineSongService::shared();
    EXPECT_EQ(KeptChanges::fileWritesForTesting() - writes, 1u);
    const auto linked = links();
    ASSERT_EQ(linked.size(), static_cast<std::size_t>(kAtTheStart));
    EXPECT_EQ(linked.front(), "1/1");
    EXPECT_EQ(linked.back(), "1/" + std::to_string(kAtTheStart));
    EXPECT_FALSE(keptFileExists());

    auto writer = hold(Where::thisProcess, databaseFile(), Holder::kWrite);
    for (int i = 0; i < kInTheRun; ++i)
        EXPECT_EQ(SongHistoryService::shared()->insert(song("Bài " + std::to_string(i))), 0);
    writer->release();
    writes = KeptChanges::fileWritesForTesting();
    Foundation::RunLoop::main().advance(LibraryWriteQueue::kRetrySeconds);
    EXPECT_EQ(KeptChanges::fileWritesForTesting() - writes, 1u);
    const auto played = texts("SELECT musicTitle FROM SongHistory ORDER BY id");
    ASSERT_EQ(played.size(), static_cast<std::size_t>(kInTheRun));
    EXPECT_EQ(played.back(), "Bài " + std::to_string(kInTheRun - 1));
    EXPECT_FALSE(keptFileExists());
}

// A run killed after a kept change was written and before the kept file let it go, whose library the next
// start takes back as damaged: the library taken back carries the change's mark, so the change is in it
// once.
TEST_F(LockedLibraryTest, AKeptChangeWrittenBeforeAKillIsWrittenOnceIntoALibraryTakenBack) {
    ASSERT_GT(PlaylistService::shared()->insert("Nhạc chill").value_or(0), 0);
    auto writer = hold(Where::thisProcess, databaseFile(), Holder::kWrite);
    EXPECT_EQ(PlaylistDetailService::shared()->insert("1", 7), 0);
    const std::string kept = bytesOf(KeptChanges::pathFor(databaseFile()));
    writer->release();
    Foundation::RunLoop::main().advance(LibraryWriteQueue::kRetrySeconds);
    ASSERT_EQ(links(), std::vector<std::string>{"1/7"});

    restart();
    writeFile(KeptChanges::pathFor(databaseFile()), kept);
    writeFile(LibraryHealth::markPath(databaseFile()), "found damaged");
    const auto listener = ToldListener::registered();
    OfflineSongService::shared();
    Foundation::RunLoop::main().runUntilIdle();
    ASSERT_EQ(listener->told.size(), 1u);
    EXPECT_TRUE(listener->told.front().starts_with("started afresh")) << listener->told.front();
    EXPECT_EQ(links(), std::vector<std::string>{"1/7"});
    EXPECT_FALSE(keptFileExists());
}

// A kept file that cannot be read (garbled, or cut short) is kept aside under a name of its own, never in
// the place of one kept aside before; the listener is told how many changes it held (a file of an earlier
// version, which does not begin with that number, by the changes that begin in what is left of it),
// nothing of it is written, and the next start tells nothing more.
TEST_F(LockedLibraryTest, AnUnreadableKeptFileIsKeptAsideAndTold) {
    const std::string kChange = R"({"change":)";
    const std::string kCount = R"({"count":5,)";
    const struct {
        const char* name;
        std::function<std::string(const std::string&)> spoil;
        const char* aside;
        int told;
    } cases[] = {
        {"garbled",
         [&](const std::string& file) {
             std::string garbled = file;
             garbled.insert(garbled.find(kChange) + kChange.size(), "\x01\xff");
             return garbled;
         },
         ".unreadable", 5},
        {"cut short",
         [&](const std::string& file) { return file.substr(0, file.rfind(kChange) + kChange.size() + 4); },
         ".unreadable-2", 5},
        {"cut in half", [&](const std::string& file) { return file.substr(0, file.size() / 2); },
         ".unreadable-3", 5},
        {"an earlier version's, cut within its third change",
         [&](const std::string& file) {
             EXPECT_TRUE(file.starts_with(kCount));
             const std::string earlier = "{" + file.substr(kCount.size());
             std::size_t third = 0;
             for (int i = 0; i < 3; ++i)
                 third = earlier.find(kChange, third + 1);
             return earlier.substr(0, third + kChange.size() + 4);
         },
         ".unreadable-4", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        OfflineSongService::shared();
        auto writer = hold(Where::thisProcess, databaseFile(), Holder::kWrite);
        for (const int song : {7, 8, 9, 10, 11})
            EXPECT_EQ(PlaylistDetailService::shared()->insert("1", song), 0);
        restart();
        writer->release();
        const std::string spoiled = c.spoil(bytesOf(KeptChanges::pathFor(databaseFile())));
        writeFile(KeptChanges::pathFor(databaseFile()), spoiled);

        const auto listener = ToldListener::registered();
        OfflineSongService::shared();
        Foundation::RunLoop::main().runUntilIdle();
        fs::path aside = KeptChanges::pathFor(databaseFile());
        aside += c.aside;
        EXPECT_EQ(listener->told, std::vector<std::string>{"kept changes unreadable " + aside.string() + " " +
                                                           std::to_string(c.told)});
        EXPECT_EQ(bytesOf(aside), spoiled);
        EXPECT_FALSE(keptFileExists());
        EXPECT_TRUE(links().empty());

        restart();
        const auto next = ToldListener::registered();
        OfflineSongService::shared();
        Foundation::RunLoop::main().runUntilIdle();
        EXPECT_TRUE(next->told.empty());
    }
}

// A kept change the next start can never write (its table gone meanwhile) is told then, by its kind,
// together with the others found so; the rest are written.
TEST_F(LockedLibraryTest, KeptChangesTheNextStartCannotWriteAreToldByKind) {
    using Kind = LibraryChange::Kind;
    auto writer = hold(Where::thisProcess, databaseFile(), Holder::kWrite);
    EXPECT_EQ(PlaylistDetailService::shared()->insert("1", 7), 0);
    for (const char* title : {"Một", "Hai"})
        EXPECT_EQ(SongHistoryService::shared()->insert(song(title)), 0);
    EXPECT_EQ(OfflineSongService::shared()->insert(song("Tải về"), [](int64_t) {}), 0);
    restart();
    writer->release();
    raw().exec("DROP TABLE SongHistory; DROP TABLE PlaylistDetail");

    const auto listener = ToldListener::registered();
    OfflineSongService::shared();
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(listener->notWritten,
              (std::vector<std::vector<Kind>>{{Kind::songAddedToPlaylist, Kind::play, Kind::play}}));
    EXPECT_EQ(texts("SELECT musicTitle FROM OfflineSong"), std::vector<std::string>{"Tải về"});
    EXPECT_FALSE(keptFileExists());
}

// The kept changes are read as data anyone could have written: a name that is not one of the library's own
// changes (SQL text among them) is never run, one whose values do not fit its statements is told as never
// written, and the others are written.
TEST_F(LockedLibraryTest, KeptChangesAreReadAsDataOnly) {
    using Kind = LibraryChange::Kind;
    ASSERT_GT(PlaylistService::shared()->insert("Giữ lại").value_or(0), 0);
    restart();
    writeFile(KeptChanges::pathFor(databaseFile()), R"({"changes": [
        {"change": "DELETE FROM Playlist", "values": [[]]},
        "playlistRemoved",
        {"change": "playlistRemoved", "values": [[1, 2]]},
        {"change": "play", "values": [["Một", "Ca sĩ"], {"musicTitle": "Một"}]},
        {"change": "songAddedToPlaylist", "values": [["1", 7]]}]})");

    const auto listener = ToldListener::registered();
    OfflineSongService::shared();
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(texts("SELECT name FROM Playlist"), std::vector<std::string>{"Giữ lại"});
    EXPECT_EQ(links(), std::vector<std::string>{"1/7"});
    EXPECT_EQ(count("SongHistory"), 0);
    EXPECT_EQ(listener->notWritten, (std::vector<std::vector<Kind>>{{Kind::playlistRemoved, Kind::play}}));
    EXPECT_FALSE(keptFileExists());
}

// Open, the library keeps its write-ahead log; closed, it is checkpointed into the file, which holds every
// row on its own. Its last good copy is a file of its own with a rollback journal: it opens alone, and no
// log is made beside it.
TEST_F(LockedLibraryTest, TheLogIsCheckpointedAsTheLibraryClosesAndTheCopyNeedsNone) {
    EXPECT_EQ(texts("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    ASSERT_GT(SongHistoryService::shared()->insert(song("Còn lại")).value_or(0), 0);
    auto copy = DatabaseConnection::shared()->lastGoodCopy();
    ASSERT_TRUE(copy);
    copy->copyNow();
    waitFor([&] { return copy->copiesWritten() == 1 && !copy->isPuttingInPlace(); }, "the copy");
    copy.reset();

    DatabaseConnection::shared()->end();
    Foundation::ProcessReset::resetAll();
    EXPECT_FALSE(fs::exists(fs::path(databaseFile()) += "-wal"));
    sqlite3* alone = nullptr;
    const std::string uri = "file:" + databaseFile().string() + "?immutable=1";
    ASSERT_EQ(sqlite3_open_v2(uri.c_str(), &alone, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr),
              SQLITE_OK);
    sqlite3_stmt* rows = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(alone, "SELECT musicTitle FROM SongHistory", -1, &rows, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(rows), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)), "Còn lại");
    sqlite3_finalize(rows);
    sqlite3_close(alone);

    const fs::path copyFile = LibraryBackup::copyPath(databaseFile());
    const std::string header = bytesOf(copyFile).substr(18, 2);
    EXPECT_EQ(header, std::string("\x01\x01", 2));
    {
        SQLite::Database db(copyFile.string(), SQLite::OPEN_READONLY);
        EXPECT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "delete");
        EXPECT_EQ(db.execAndGet("SELECT count(*) FROM SongHistory").getInt64(), 1);
    }
    EXPECT_FALSE(fs::exists(fs::path(copyFile) += "-wal"));
}

// A library found damaged during a run whose run then ended without closing it: its latest changes are
// still in its log, never checkpointed. The next start takes them back with the rest.
TEST_F(LockedLibraryTest, ALibraryFoundDamagedIsTakenBackWithTheChangesInItsLog) {
    ASSERT_GT(PlaylistService::shared()->insert("Nhạc chill").value_or(0), 0);
    ASSERT_GT(SongHistoryService::shared()->insert(song("Đã nghe")).value_or(0), 0);
    const fs::path log = fs::path(databaseFile()) += "-wal";
    const fs::path left = documents() / "left";
    fs::create_directories(left);
    fs::copy_file(databaseFile(), left / "library");
    fs::copy_file(log, left / "log");
    ASSERT_GT(fs::file_size(left / "log"), 0u);

    Foundation::ProcessReset::resetAll();
    UIKit::UIImage::registerNamed(ConstantsImages::defaultSongImageName, defaultImage);
    fs::copy_file(left / "library", databaseFile(), fs::copy_options::overwrite_existing);
    fs::copy_file(left / "log", log, fs::copy_options::overwrite_existing);
    writeFile(LibraryHealth::markPath(databaseFile()), "found damaged");

    OfflineSongService::shared();
    EXPECT_EQ(texts("SELECT name FROM Playlist"), std::vector<std::string>{"Nhạc chill"});
    EXPECT_EQ(texts("SELECT musicTitle FROM SongHistory"), std::vector<std::string>{"Đã nghe"});
}

}  // namespace
}  // namespace lvt::testing

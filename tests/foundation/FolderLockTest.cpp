// A folder held by one holder at a time, the lock gone with its holder, never passed to a started program,
// and a folder that cannot be written said to take no lock rather than to be held.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "foundation/FolderLock.h"
#include "support/TestSupport.h"

using Foundation::FolderLock;
namespace fs = std::filesystem;

namespace {

TEST(FolderLock, OneHolderAtATimeUntilItEnds) {
    const auto folder = lvt::testing::testDataFolder() / "made" / "on demand";
    auto first = std::make_unique<FolderLock>(folder);
    EXPECT_EQ(first->state(), FolderLock::State::held);
    EXPECT_FALSE(first->failure());
    EXPECT_TRUE(fs::is_regular_file(FolderLock::fileIn(folder)));
    {
        const FolderLock second(folder);
        EXPECT_EQ(second.state(), FolderLock::State::heldElsewhere);
        EXPECT_FALSE(second.failure());
    }
    // A refused lock takes nothing from the holder.
    EXPECT_EQ(FolderLock(folder).state(), FolderLock::State::heldElsewhere);
    first.reset();
    EXPECT_EQ(FolderLock(folder).state(), FolderLock::State::held);
    // Another folder is another lock.
    const FolderLock again(folder);
    EXPECT_EQ(FolderLock(lvt::testing::testDataFolder() / "other").state(), FolderLock::State::held);
}

// A program started while the lock is held (here `cat`, reading a pipe kept open) does not keep it
// once its starter lets it go.
TEST(FolderLock, AStartedProgramDoesNotInheritIt) {
    const auto folder = lvt::testing::testDataFolder();
    auto lock = std::make_unique<FolderLock>(folder);
    ASSERT_EQ(lock->state(), FolderLock::State::held);
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    ::posix_spawn_file_actions_addclose(&actions, input[1]);
    char name[] = "cat";
    char* argv[] = {name, nullptr};
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ), 0);  // returns once it runs
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);

    lock.reset();
    EXPECT_EQ(FolderLock(folder).state(), FolderLock::State::held) << "the started program holds the folder";
    ::close(input[1]);  // cat ends with its input
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
}

TEST(FolderLock, AFolderThatCannotBeMadeTakesNoLock) {
    const auto file = lvt::testing::testDataFolder() / "a-file";
    std::ofstream(file) << "not a folder";
    const FolderLock lock(file / "data");
    EXPECT_EQ(lock.state(), FolderLock::State::unavailable);
    EXPECT_TRUE(lock.failure());
}

// Without the right to write, a lock file made before still locks; without one there is no lock.
TEST(FolderLock, AReadOnlyFolderLocksThroughALockFileMadeBefore) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes in a read-only folder";
    const auto made = lvt::testing::testDataFolder() / "made before";
    const auto bare = lvt::testing::testDataFolder() / "bare";
    FolderLock{made};
    fs::create_directories(bare);
    for (const auto& folder : {made, bare})
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    {
        const FolderLock first(made);
        EXPECT_EQ(first.state(), FolderLock::State::held);
        EXPECT_EQ(FolderLock(made).state(), FolderLock::State::heldElsewhere);
        const FolderLock none(bare);
        EXPECT_EQ(none.state(), FolderLock::State::unavailable);
        EXPECT_EQ(none.failure(), std::errc::permission_denied);
        EXPECT_FALSE(fs::exists(FolderLock::fileIn(bare)));
    }
    for (const auto& folder : {made, bare})
        fs::permissions(folder, fs::perms::owner_all);
}

}  // namespace

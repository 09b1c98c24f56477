/*
 * Sends records through the log and looks at what reaches its two kinds of destination: a
 * LogCapture in memory and a file added with Log::addFile. Each destination has its own lowest
 * level and receives records only while its object or registration lives, so the inner scopes
 * decide which records it gets. The file tests go on to a write that fails and to a size limit,
 * where the full file is kept once under the name with ".1" added.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "foundation/Log.h"
#include "support/TestSupport.h"

using Foundation::Log;
using Foundation::LogCapture;
using Foundation::LogLevel;

namespace {

TEST(Log, DeliversRecordsInOrderWithLevelAndCategory) {
    LogCapture capture;
    Log::info("database", "Open database");
    Log::warning("platform.uikit", "Warning: too many rows");
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, LogLevel::info);
    EXPECT_EQ(records[0].category, "database");
    EXPECT_EQ(records[1].message, "Warning: too many rows");
    // text() joins the bare messages, one a line, without level or category; messages() picks by
    // category.
    EXPECT_EQ(capture.text(), "Open database\nWarning: too many rows\n");
    EXPECT_EQ(capture.messages("database"), std::vector<std::string>{"Open database"});
}

TEST(Log, DestinationsFilterByLevelAndEndWithTheirRegistration) {
    LogCapture warnings(LogLevel::warning);
    {
        LogCapture all;
        Log::debug("engine", "tick");
        Log::error("engine", "failed");
        EXPECT_EQ(all.records().size(), 2u);
    }
    // Only the outer capture is left by now. It also took "failed" earlier, since one record goes
    // to each destination whose level allows it, but not the debug "tick".
    Log::error("engine", "after");
    EXPECT_EQ(warnings.text(), "failed\nafter\n");
}

TEST(Log, RecordsFromManyThreadsAllArriveWhole) {
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 250; ++i) {
                Log::debug("test", "thread " + std::to_string(t) + " line " + std::to_string(i));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // The threads are joined first, so nothing is still logging: 4 threads times 250 lines must
    // give exactly 1000 records. Their order across threads is not checked, as it may differ from
    // run to run.
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1000u);
    for (const auto& record : records) {
        EXPECT_EQ(record.message.rfind("thread ", 0), 0u);
    }
}

TEST(Log, FileDestinationAppendsLinesWithLevelAndCategory) {
    const auto file = lvt::testing::testDataFolder() / "logs" / "app.log";
    {
        auto registration = Log::addFile(file, LogLevel::info);
        Log::debug("shell", "not written");
        Log::info("shell", "Open database");
    }
    // The registration ended with the scope above, so this line must not reach the file; the debug
    // line was missing for another reason, its level.
    Log::info("shell", "after the file was removed");
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "info [shell] Open database\n");
}

TEST(Log, FileDestinationWritesAgainOnceAFailedWriteHasRoom) {
    // The log's name leads to a device that refuses every write as a full disk does, then to a file.
    const auto folder = lvt::testing::testDataFolder() / "logs";
    std::filesystem::create_directories(folder);
    const auto file = folder / "full.log";
    std::filesystem::create_symlink("/dev/full", file);
    auto registration = Log::addFile(file, LogLevel::info);
    Log::info("database", "met the full disk");
    // This removes the link, not the device it leads to. The next record must therefore open the
    // file by its name again; a destination holding on to what it had opened would keep writing to
    // the device. The message that met the full disk is lost, not written later.
    std::filesystem::remove(file);
    Log::info("database", "the disk has room again");
    Log::info("database", "and after");
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "info [database] the disk has room again\ninfo [database] and after\n");
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Log, FileDestinationKeepsItsSizeWithTheFileBeforeKeptOnce) {
    const auto folder = lvt::testing::testDataFolder() / "logs";
    const auto file = folder / "app.log";
    auto kept = file;
    kept += ".1";
    std::filesystem::create_directories(folder);
    // A log left by an earlier run, already near its limit: its size counts from the start.
    std::ofstream(file) << std::string(90, 'x') << '\n';
    {
        auto registration = Log::addFile(file, LogLevel::info, 100);
        for (int i = 0; i < 40; ++i)
            Log::info("shell", "line " + std::to_string(i));  // 18 or 19 bytes a line
        // A line longer than the limit still goes whole, into a file of its own.
        Log::info("shell", std::string(150, 'y'));
        // The long line before takes 13 + 150 + 1 = 164 bytes and fills a file alone. This one
        // pushes it into the ".1" file, replacing the older lines kept there, so only these two
        // records remain.
        Log::info("shell", "last");
    }
    EXPECT_EQ(fileText(file), "info [shell] last\n");
    EXPECT_EQ(fileText(kept), "info [shell] " + std::string(150, 'y') + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "app.log.2"));
    // The log file must be readable and writable by its owner and closed to everyone else.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(Log, FileDestinationRotatesBetweenWholeLines) {
    const auto file = lvt::testing::testDataFolder() / "logs" / "app.log";
    auto kept = file;
    kept += ".1";
    {
        auto registration = Log::addFile(file, LogLevel::info, 100);
        for (int i = 0; i < 12; ++i)
            Log::info("shell", "line " + std::to_string(i));
    }
    // Both files hold only whole lines, at most the limit each, and together the newest lines in order.
    const auto before = fileText(kept);
    const auto now = fileText(file);
    EXPECT_LE(before.size(), 100u);
    EXPECT_LE(now.size(), 100u);
    std::string expected;
    for (int i = 12 - static_cast<int>(std::count(before.begin(), before.end(), '\n') +
                                       std::count(now.begin(), now.end(), '\n'));
         i < 12; ++i)
        expected += "info [shell] line " + std::to_string(i) + "\n";
    EXPECT_EQ(before + now, expected);
    // That last line is 21 bytes with its newline, so finding it 21 before the end means the newer
    // file ends with it.
    EXPECT_EQ(now.rfind("info [shell] line 11\n"), now.size() - 21);
}

}  // namespace

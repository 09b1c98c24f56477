#include <gtest/gtest.h>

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
    std::filesystem::remove(file);
    Log::info("database", "the disk has room again");
    Log::info("database", "and after");
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "info [database] the disk has room again\ninfo [database] and after\n");
}

}  // namespace

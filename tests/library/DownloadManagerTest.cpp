// The download delegate: combined progress over the session's download tasks, and the finished file
// copied into Documents under the chosen name.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "library/DownloadManager.h"
#include "network/URLSession.h"
#include "service_requests/ServiceRequestsTestSupport.h"

namespace lvt {
namespace {

using testing::waitFor;

TEST(DownloadManagerProgress, SumsReceivedOverExpected) {
    struct Case {
        std::vector<std::pair<std::int64_t, std::int64_t>> tasks;
        float progress;
    };
    // Received and expected bytes are summed apart and then divided: (50 + 150) / (100 + 300) is
    // 0.5. In the last case the task expecting -1 still adds its 10 received bytes but nothing to
    // the expected sum: 50 / 80 is 0.625, where counting the -1 would give 50 / 79. An expected
    // sum of zero gives 0 instead of a division by zero.
    const Case cases[] = {
        {{}, 0.0f},       {{{50, 100}, {150, 300}}, 0.5f}, {{{150, 300}}, 0.5f},
        {{{0, 0}}, 0.0f}, {{{40, 80}, {10, -1}}, 0.625f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(DownloadManager::combinedProgress(c.tasks), c.progress);
}

class DownloadManagerTest : public testing::ServiceStubTest {
  protected:
    void SetUp() override {
        ServiceStubTest::SetUp();
        route("GET", "/dl/a.mp3", std::string(5000, 'a'));
        manager = std::make_shared<DownloadManager>();
        manager->onProgress = [this](float p) { progress.push_back(p); };
        manager->onDownloadComplete = [this](const std::string& name, const Foundation::URL& url) {
            completed.push_back(name + " " + url.path());
        };
        session = Foundation::URLSession::make({}, manager);
    }
    void run() {
        // The capture starts before the transfer does, since the wait below looks for a log line
        // that would otherwise be lost.
        log = std::make_unique<Foundation::LogCapture>();
        session->downloadTask(*Foundation::URL::fromString(stub->baseUrl() + "dl/a.mp3"))->resume();
        waitFor([&] { return log->contains("Task completed: "); }, "the task to complete");
    }
    std::filesystem::path target() const {
        return Foundation::FileManager::defaultManager().documentsDirectory() / "no_name.mp3";
    }
    // Finds the temporary file's path in the log: 19 is the length of the prefix "Download
    // finished: ". Empty when no such line was logged.
    std::string temporaryFile() const {
        for (const auto& r : log->records()) {
            if (r.message.rfind("Download finished: ", 0) == 0)
                return r.message.substr(19);
        }
        return {};
    }

    std::shared_ptr<DownloadManager> manager;
    std::shared_ptr<Foundation::URLSession> session;
    std::unique_ptr<Foundation::LogCapture> log;
    std::vector<float> progress;
    std::vector<std::string> completed;
};

TEST_F(DownloadManagerTest, FinishedFileIsCopiedIntoDocumentsAndReported) {
    run();
    ASSERT_FALSE(progress.empty());
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(manager->totalBytesWritten, 5000);
    EXPECT_EQ(manager->totalBytesExpectedToWrite, 5000);
    EXPECT_EQ(completed, std::vector<std::string>{"no_name.mp3 " + target().string()});
    EXPECT_EQ(std::filesystem::file_size(target()), 5000u);
    // Checked first because an empty path does not exist either, so the next check would pass
    // without a path to look at.
    ASSERT_FALSE(temporaryFile().empty());
    EXPECT_FALSE(std::filesystem::exists(temporaryFile()));
}

TEST_F(DownloadManagerTest, ACopyOntoAnExistingNameRemovesTheTemporaryFileAndReportsNothing) {
    // The stream is a temporary, closed at the end of this statement, so the 4 bytes are in the
    // file before the download of 5,000 starts.
    std::ofstream(target()) << "kept";
    run();
    EXPECT_TRUE(completed.empty());
    EXPECT_TRUE(log->contains("Error creating a file " + target().string() + " : "));
    EXPECT_FALSE(std::filesystem::exists(temporaryFile()));
    EXPECT_EQ(std::filesystem::file_size(target()), 4u);
}

TEST_F(DownloadManagerTest, NoLengthGivesNoProgress) {
    auto task = session->downloadTask(*Foundation::URL::fromString(stub->baseUrl() + "dl/a.mp3"));
    // The reports are given to the delegate by hand, for a task that is not started. The loop then
    // advances, so that a progress report posted to it would arrive before the checks.
    manager->didWriteData(session, task, 10, 10, -1);
    manager->didWriteData(session, task, 10, 20, 0);
    Foundation::RunLoop::main().advance(1);
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(manager->totalBytesWritten, 0);
    EXPECT_EQ(manager->totalBytesExpectedToWrite, 0);
}

}  // namespace
}  // namespace lvt

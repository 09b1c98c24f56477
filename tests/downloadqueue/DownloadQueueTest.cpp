// The download queue against the local stub: a transfer from start to file, pause and resume by range,
// the ways a transfer fails, cancelling by index, and tasks left from an earlier run, also by a list
// that cannot be read whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "downloadqueue/DownloadQueue.h"
#include "foundation/FileManager.h"
#include "network/NetworkTestSupport.h"
#include "network/URLError.h"

namespace {

using namespace DownloadQueue;
using lvt::stub::Fault;
using lvt::testing::waitFor;

// A file that cannot be read gives the empty string, so comparing it with the song's 300000 bytes
// fails the test instead of throwing.
std::string fileBytes(const std::filesystem::path& path) {
    return Foundation::FileManager::defaultManager().contentsOfFile(path).value_or("");
}

// 300 kB that differ from byte to byte, so that a misplaced range shows.
std::string songBytes() {
    std::string bytes(300000, '\0');
    // The step of 7 alone would repeat every 256 bytes; i / 251 shifts the pattern as it goes.
    // Byte 0 is 0, while byte 256 is (1792 + 1) % 256 = 1, so a part laid 256 bytes off does not
    // match.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
    return bytes;
}

// Every event as "<event> <index>", and the last failure.
class Recorder : public DownloadQueueDelegate {
  public:
    void taskStarted(const TaskPtr&, std::size_t i) override { add("started", i); }
    // The number here is how many tasks came back, not an index: "restored 3" means three tasks.
    void tasksRestored(const std::vector<TaskPtr>& tasks) override { add("restored", tasks.size()); }
    // Progress is counted apart and left out of `events`, so the number of reports, which depends
    // on timing, cannot disturb checks on the first event or on what was told.
    void taskProgressed(const TaskPtr&, std::size_t i) override { ++progressEvents, (void)i; }
    void taskPaused(const TaskPtr&, std::size_t i) override { add("paused", i); }
    void taskResumed(const TaskPtr&, std::size_t i) override { add("resumed", i); }
    void taskCancelled(const TaskPtr&, std::size_t i) override { add("cancelled", i); }
    void taskFinished(const TaskPtr&, std::size_t i) override { add("finished", i); }
    // The error is stored before the event is added, so once "failed <index>" is seen, `lastError`
    // belongs to that failure and not to an earlier one.
    void taskFailed(const Foundation::NSError& error, const TaskPtr&, std::size_t i) override {
        lastError = error;
        add("failed", i);
    }
    void destinationMissing(const TaskPtr&, std::size_t i, const std::string& location) override {
        missingLocation = location;
        add("missing", i);
    }
    // Looks for the whole text anywhere in the list, so an event from an earlier round counts as
    // well. Tests that loop over cases clear `events` before each one.
    bool saw(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    std::vector<std::string> events;
    int progressEvents = 0;
    std::optional<Foundation::NSError> lastError;
    std::string missingLocation;

  private:
    void add(const std::string& name, std::size_t i) { events.push_back(name + " " + std::to_string(i)); }
};

// The stub serves the same song to every test, and the queue reports to `recorder`. Tests that
// open further queues under the name "vn.test.downloads" share this queue's stored list of
// unfinished tasks.
class DownloadQueueTest : public lvt::testing::StubTest {
  protected:
    void SetUp() override {
        StubTest::SetUp();
        body = songBytes();
        route("GET", "/media/song.mp3", body);
        // The folder's name has a space and letters outside ASCII, so every path built from it
        // puts those through the queue as well.
        folder = lvt::testing::testDataFolder() / "Tải về";
        std::filesystem::create_directories(folder);
        recorder = std::make_shared<Recorder>();
        // The queue takes the recorder as its delegate, so the recorder has to be made first.
        queue = std::make_unique<DownloadQueue::DownloadQueue>("vn.test.downloads", recorder, nullptr);
    }
    // `target` is joined straight onto the base URL and so has no leading slash, unlike the paths
    // given to route() and setFault().
    void add(const std::string& name, const std::string& target = "media/song.mp3") {
        queue->addDownloadTask(name, stub->baseUrl() + target, folder.string());
    }
    // Returns at once if the event is already in the list. The event's text is also passed to
    // waitFor() as the name of what is awaited.
    bool waitForEvent(const std::string& event) {
        return waitFor([&] { return recorder->saw(event); }, event);
    }

    std::string body;
    std::filesystem::path folder;
    std::shared_ptr<Recorder> recorder;
    std::unique_ptr<DownloadQueue::DownloadQueue> queue;
};

TEST_F(DownloadQueueTest, FinishedFileLandsUnderItsNameAndTheTaskLeavesTheList) {
    add("A.mp3");
    ASSERT_EQ(queue->downloadingArray().size(), 1u);
    // The task is held here because it leaves the queue's list when it finishes, and its sizes and
    // progress are checked after that.
    auto task = queue->downloadingArray()[0];
    EXPECT_EQ(task->status, TaskStatus::downloading);
    // No size is known yet: the queue learns it from the transfer, not when the task is added.
    EXPECT_FALSE(task->totalSize);
    ASSERT_TRUE(waitForEvent("finished 0"));
    EXPECT_EQ(recorder->events.front(), "started 0");
    EXPECT_TRUE(queue->downloadingArray().empty());
    EXPECT_EQ(fileBytes(folder / "A.mp3"), body);
    ASSERT_TRUE(task->totalSize);
    EXPECT_EQ(task->totalSize->unit, "KB");
    // The unit is 1024 bytes: 300000 / 1024 = 292.96875.
    EXPECT_NEAR(task->totalSize->value, 300000 / 1024.0, 1e-9);
    EXPECT_EQ(task->downloadedSize, task->totalSize);
    EXPECT_FLOAT_EQ(task->progress, 1.0f);
    // The virtual clock stands still: only the first report and the last byte get through (one report
    // when the transfer's progress reached the main thread once, with the last byte).
    EXPECT_GE(recorder->progressEvents, 1);
    EXPECT_LE(recorder->progressEvents, 2);
}

TEST_F(DownloadQueueTest, PausedTransferResumesWithARangeAndEndsByteIdentical) {
    // The fault is spent on the first request, which is slow enough to be paused midway; the
    // resumed request is served normally.
    stub->setFault("GET", "/media/song.mp3", Fault::trickle(60000).only(1));
    add("B.mp3");
    auto task = queue->downloadingArray()[0];
    // Some bytes must have arrived before the pause, or the resume would have nothing to go on
    // from and the check against "bytes=0-" below would mean nothing.
    ASSERT_TRUE(waitFor([&] { return task->downloadedSize && task->downloadedSize->value > 0; }, "bytes"));
    queue->pauseTaskAtIndex(0);
    EXPECT_EQ(task->status, TaskStatus::paused) << "the status changes at once";
    ASSERT_TRUE(waitForEvent("paused 0"));
    queue->pauseTaskAtIndex(0);  // already paused: nothing
    // Cleared once the pause is done, so that the one request counted below is the resume's.
    stub->clearRequests();
    queue->resumeTaskAtIndex(0);
    EXPECT_EQ(task->status, TaskStatus::downloading);
    ASSERT_TRUE(waitForEvent("finished 0"));
    EXPECT_TRUE(recorder->saw("resumed 0"));
    auto requests = stub->requests();
    ASSERT_EQ(requests.size(), 1u);
    auto range = requests[0].header("Range");
    ASSERT_TRUE(range);
    // The range is open-ended, "bytes=N-", and N must not be 0: the transfer goes on from the kept
    // part instead of fetching the song afresh.
    EXPECT_EQ(range->rfind("bytes=", 0), 0u);
    EXPECT_NE(*range, "bytes=0-");
    EXPECT_EQ(fileBytes(folder / "B.mp3"), body);
}

TEST_F(DownloadQueueTest, ResumeRightAfterPauseWaitsForThePartialFile) {
    stub->setFault("GET", "/media/song.mp3", Fault::trickle(60000).only(1));
    add("C.mp3");
    auto task = queue->downloadingArray()[0];
    ASSERT_TRUE(waitFor([&] { return task->downloadedSize && task->downloadedSize->value > 0; }, "bytes"));
    queue->pauseTaskAtIndex(0);
    // Unlike the test before, nothing is awaited between the two calls, so the resume is asked for
    // before "paused 0" has been waited for. Comparing the bytes at the end shows whether the two
    // parts were joined at the right place.
    queue->resumeTaskAtIndex(0);
    ASSERT_TRUE(waitForEvent("finished 0"));
    EXPECT_EQ(fileBytes(folder / "C.mp3"), body);
}

// A song the service sends slowly, paused and resumed once or three times, ends as the whole file, byte for
// byte: each resume asks for the rest from where the kept part ends and appends it; a service that
// ignores the range sends the whole file again, which starts the file again.
TEST_F(DownloadQueueTest, ASongSentSlowlyEndsWholeHoweverOftenItIsPausedAndResumed) {
    struct Case {
        const char* what;
        int pauses;
        bool rangesIgnored;
    } cases[] = {
        {"paused once", 1, false},
        {"paused three times", 3, false},
        {"paused once, ranges ignored", 1, true},
    };
    // Gives each case its own file name (R0.mp3, R1.mp3, R2.mp3), so a file left by one case
    // cannot pass for the next one's.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stub->clearFaults();
        // Without only(), the fault holds for the resumed requests too, so the second and third
        // pauses still find a transfer under way.
        Fault slow = Fault::trickle(150000);
        if (c.rangesIgnored)
            slow.ignoringRange();
        stub->setFault("GET", "/media/song.mp3", slow);
        stub->clearRequests();
        recorder->events.clear();
        const std::string name = "R" + std::to_string(n++) + ".mp3";
        add(name);
        // The task of the case before has finished and left the list, so the new one is at index 0
        // again.
        auto task = queue->downloadingArray().at(0);
        for (int pause = 1; pause <= c.pauses; ++pause) {
            // The pauses come at 20, 40 and 60 percent of the song, so each one follows further
            // progress and part of the song is still to come after the last.
            const float share = 0.2f * static_cast<float>(pause);
            ASSERT_TRUE(waitFor([&] { return task->progress >= share; }, "more of the song"));
            queue->pauseTaskAtIndex(0);
            ASSERT_TRUE(waitFor(
                [&] {
                    // The pauses are counted because saw("paused 0") would be true from the first
                    // one on, and the second resume would then not wait for its own pause.
                    return std::count(recorder->events.begin(), recorder->events.end(), "paused 0") == pause;
                },
                "the pause"));
            queue->resumeTaskAtIndex(0);
        }
        ASSERT_TRUE(waitForEvent("finished 0"));
        EXPECT_EQ(fileBytes(folder / name), body);
        const auto requests = stub->requests();
        // One request for the start and one for each resume: three pauses make four requests.
        ASSERT_EQ(requests.size(), static_cast<std::size_t>(c.pauses + 1));
        EXPECT_FALSE(requests[0].header("Range"));
        std::int64_t kept = 0;
        for (std::size_t i = 1; i < requests.size(); ++i) {
            // A missing header becomes an empty string, which fails the next check with a message
            // before std::stoll could throw on it.
            const auto range = requests[i].header("Range").value_or("");
            ASSERT_TRUE(range.starts_with("bytes=") && range.ends_with("-")) << range;
            // "bytes=" is six characters long, and std::stoll stops at the dash: "bytes=60000-"
            // gives 60000.
            const std::int64_t from = std::stoll(range.substr(6));
            // With ranges honoured, each resume must start beyond the one before it. Where they
            // are ignored the file starts again, so a later kept part need not be longer than an
            // earlier one, and it is enough that something was kept.
            EXPECT_GT(from, c.rangesIgnored ? 0 : kept) << "each resume goes on from further on";
            kept = from;
        }
    }
}

TEST_F(DownloadQueueTest, FailedTransfersStoreNothingAndCanBeResumed) {
    struct Case {
        const char* what;
        Fault fault;
        // 0 means that the error's code is not checked for this case, just that there is an error.
        long code;
    };
    const Case cases[] = {
        {"not found", Fault::withStatus(404), Foundation::NSURLErrorBadServerResponse},
        {"server error", Fault::withStatus(500), Foundation::NSURLErrorBadServerResponse},
        {"cut body", Fault::cutAfter(50000), 0},
        {"dropped connection", Fault::drop(), 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stub->clearFaults();
        // The fault is copied because the cases are const. Limited to one request, it fails the
        // first transfer and lets the resume below through.
        stub->setFault("GET", "/media/song.mp3", Fault(c.fault).only(1));
        recorder->events.clear();
        const std::string name = "F" + std::to_string(n++) + ".mp3";
        add(name);
        ASSERT_TRUE(waitForEvent("failed 0"));
        // A failed task stays in the list, which is what lets it be resumed by its index.
        auto task = queue->downloadingArray().at(0);
        EXPECT_EQ(task->status, TaskStatus::failed);
        ASSERT_TRUE(recorder->lastError);
        if (c.code != 0) {
            EXPECT_EQ(recorder->lastError->code, c.code);
        }
        // Nothing may stand under the final name after a failure, not even for the cut body, where
        // part of the song did arrive.
        EXPECT_FALSE(std::filesystem::exists(folder / name));
        queue->resumeTaskAtIndex(0);
        ASSERT_TRUE(waitForEvent("finished 0"));
        EXPECT_EQ(fileBytes(folder / name), body);
    }
}

TEST_F(DownloadQueueTest, BadNamesAndAddressesFailAtOnce) {
    // The first case has a well-formed address, so its name alone must fail it: it climbs out of
    // the folder. The other two have a good name with a scheme that is not HTTP and with text that
    // is no URL.
    const std::pair<std::string, std::string> cases[] = {
        {"../escape.mp3", "http://127.0.0.1:1/a.mp3"},
        {"ok.mp3", "ftp://example.test/a.mp3"},
        {"ok.mp3", "not a url"},
    };
    for (const auto& [name, url] : cases) {
        SCOPED_TRACE(name + " " + url);
        recorder->events.clear();
        queue->addDownloadTask(name, url, folder.string());
        // The status is already failed when addDownloadTask() returns, while the delegate's event
        // is waited for. Failed tasks stay in the list, so the three cases are told as "failed 0",
        // "failed 1" and "failed 2".
        EXPECT_EQ(queue->downloadingArray().back()->status, TaskStatus::failed);
        ASSERT_TRUE(waitForEvent("failed " + std::to_string(queue->downloadingArray().size() - 1)));
    }
    // This is where "../escape.mp3" would land if it were joined to the folder unchecked.
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escape.mp3"));
}

TEST_F(DownloadQueueTest, MissingDestinationIsReportedAndTheTaskStaysFailed) {
    // The "gone" folder is never created, though the song itself can be fetched, so the failure is
    // the destination's.
    queue->addDownloadTask("M.mp3", stub->baseUrl() + "media/song.mp3", (folder / "gone").string());
    ASSERT_TRUE(waitForEvent("missing 0"));
    EXPECT_FALSE(recorder->missingLocation.empty());
    ASSERT_EQ(queue->downloadingArray().size(), 1u);
    EXPECT_EQ(queue->downloadingArray()[0]->status, TaskStatus::failed);
    EXPECT_FALSE(recorder->saw("finished 0"));
}

TEST_F(DownloadQueueTest, CancelledTaskLeavesTheListOnALaterTurn) {
    // Every transfer is slow, so that none of the three finishes and shifts the indices before the
    // cancels are done.
    stub->setFault("GET", "/media/song.mp3", Fault::trickle(20000));
    add("X.mp3");
    add("Y.mp3");
    add("Z.mp3");
    // Held here because the task leaves the list, while its status is checked on its own.
    auto second = queue->downloadingArray()[1];
    // Indices read in one turn stay valid: cancelling 0 then 1 cancels X and Y.
    queue->cancelTaskAtIndex(0);
    queue->cancelTaskAtIndex(1);
    EXPECT_EQ(queue->downloadingArray().size(), 3u);
    // The status changes at once, though the task is still in the list.
    EXPECT_EQ(second->status, TaskStatus::cancelled);
    ASSERT_TRUE(waitFor([&] { return queue->downloadingArray().size() == 1; }, "two tasks to leave"));
    EXPECT_EQ(*queue->downloadingArray()[0]->fileName, "Z.mp3");
    EXPECT_TRUE(recorder->saw("cancelled 0"));
    // Counted by prefix, so the check does not depend on the index the second cancel is told with.
    EXPECT_EQ(std::count_if(recorder->events.begin(), recorder->events.end(),
                            [](const auto& e) { return e.rfind("cancelled", 0) == 0; }),
              2);
    EXPECT_FALSE(std::filesystem::exists(folder / "X.mp3"));
}

TEST_F(DownloadQueueTest, SeededTasksAreRestoredAndCanAllBeCancelled) {
    stub->setFault("GET", "/media/song.mp3", Fault::trickle(20000));
    const std::string url = stub->baseUrl() + "media/song.mp3";
    // The tasks must be stored under the session's name before a queue of that name is made, since
    // the queue takes them up as it is constructed.
    DownloadQueue::DownloadQueue::seedTasksForTesting("vn.test.restored",
                                                      {{"1.mp3", url, folder.string(), ""},
                                                       {"2.mp3", url, folder.string(), ""},
                                                       {"3.mp3", url, folder.string(), ""}});
    auto restored = std::make_shared<Recorder>();
    DownloadQueue::DownloadQueue again("vn.test.restored", restored, nullptr);
    // A copy, so that the loop goes over the three tasks even as they leave the queue's own list.
    const auto snapshot = again.downloadingArray();
    ASSERT_EQ(snapshot.size(), 3u);
    for (const auto& task : snapshot) {
        const auto& now = again.downloadingArray();
        // The index is looked up afresh for each task, so it is right whether or not the tasks
        // cancelled before it have left the list.
        auto it = std::find(now.begin(), now.end(), task);
        ASSERT_NE(it, now.end());
        again.cancelTaskAtIndex(static_cast<std::size_t>(it - now.begin()));
    }
    ASSERT_TRUE(waitFor([&] { return again.downloadingArray().empty(); }, "every restored task to go"));
    // The restore must be told before any cancel, or a delegate would hear of tasks it does not
    // know.
    EXPECT_EQ(restored->events.front(), "restored 3");
    for (const auto& task : snapshot)
        EXPECT_EQ(task->status, TaskStatus::cancelled);
}

// The tasks not finished are left to the next queue of the session, as a run that is killed (or ends)
// mid-download leaves them: the next run can say which did not finish.
TEST_F(DownloadQueueTest, UnfinishedTasksAreLeftToTheNextQueueOfTheSession) {
    stub->setFault("GET", "/media/song.mp3", Fault::trickle(20000));
    add("X.mp3");
    add("Y.mp3");
    queue->cancelTaskAtIndex(1);
    // The cancelled task has to be gone before the second queue is made; X.mp3 is then the one
    // task left to restore.
    ASSERT_TRUE(waitFor([&] { return queue->downloadingArray().size() == 1; }, "the cancelled task to go"));

    // A second queue while the first has not ended: what a run after a kill finds.
    auto restored = std::make_shared<Recorder>();
    // The first queue is still alive here, so what this one finds was stored while the first was
    // running, not as it ended.
    auto next = std::make_unique<DownloadQueue::DownloadQueue>("vn.test.downloads", restored, nullptr);
    ASSERT_EQ(next->downloadingArray().size(), 1u);
    EXPECT_EQ(next->downloadingArray()[0]->fileName, "X.mp3");
    EXPECT_EQ(next->downloadingArray()[0]->destinationPath, folder.string());
    queue.reset();
    next.reset();

    // A queue that ended leaves its unfinished tasks too; cancelled, they are gone for good.
    auto third = std::make_unique<DownloadQueue::DownloadQueue>("vn.test.downloads", restored, nullptr);
    ASSERT_EQ(third->downloadingArray().size(), 1u);
    third->cancelTaskAtIndex(0);
    ASSERT_TRUE(waitFor([&] { return third->downloadingArray().empty(); }, "the cancel"));
    third.reset();
    // The same session opened once more: an empty list shows that the cancel was stored, not just
    // applied in memory.
    DownloadQueue::DownloadQueue last("vn.test.downloads", restored, nullptr);
    EXPECT_TRUE(last.downloadingArray().empty());
}

// A task's description goes with it to the next run, as a background task's does; a list written
// without descriptions (by an earlier version) still reads, its tasks without one.
TEST_F(DownloadQueueTest, ATasksDescriptionIsLeftToTheNextRunWithIt) {
    stub->setFault("GET", "/media/song.mp3", Fault::trickle(20000));
    queue->addDownloadTask("X.mp3", stub->baseUrl() + "media/song.mp3", folder.string(), "Hà Nội mùa thu");
    add("Y.mp3");
    ASSERT_EQ(queue->downloadingArray()[0]->taskDescription, "Hà Nội mùa thu");
    auto next = std::make_unique<DownloadQueue::DownloadQueue>("vn.test.downloads", recorder, nullptr);
    ASSERT_EQ(next->downloadingArray().size(), 2u);
    EXPECT_EQ(next->downloadingArray()[0]->taskDescription, "Hà Nội mùa thu");
    // add() gives no description, and the task comes back with an empty one.
    EXPECT_EQ(next->downloadingArray()[1]->taskDescription, "");
    queue.reset();
    next.reset();

    // The folder of the lists is not created here: the queues above have kept their own list in
    // it. The tests that write a list after ending the fixture's queue create it themselves.
    const auto list = lvt::testing::testDataFolder() / "Library" / "DownloadSessions" / "vn.test.old.json";
    // The list is written by hand with the keys "file", "url" and "folder" and no "description".
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the queue reads it.
    std::ofstream(list) << R"([{"file": "Z.mp3", "url": ")" << stub->baseUrl()
                        << R"(media/song.mp3", "folder": ")" << folder.string() << R"("}])";
    DownloadQueue::DownloadQueue old("vn.test.old", recorder, nullptr);
    ASSERT_EQ(old.downloadingArray().size(), 1u);
    EXPECT_EQ(old.downloadingArray()[0]->fileName, "Z.mp3");
    EXPECT_EQ(old.downloadingArray()[0]->taskDescription, "");
}

// A list cut by a power loss is dropped: the queue starts empty.
TEST_F(DownloadQueueTest, AnUnreadableListOfUnfinishedTasksIsDropped) {
    queue.reset();
    const auto list = lvt::testing::testDataFolder() / "Library" / "DownloadSessions" / "vn.test.cut.json";
    std::filesystem::create_directories(list.parent_path());
    // The text breaks off inside the "url" key, so it is not valid JSON and holds no whole task.
    std::ofstream(list) << "[{\"file\": \"X.mp3\", \"url";
    DownloadQueue::DownloadQueue next("vn.test.cut", recorder, nullptr);
    EXPECT_TRUE(next.downloadingArray().empty());
    // The file itself must go too, or each later run would meet the same unreadable list.
    EXPECT_FALSE(std::filesystem::exists(list));
}

// A list of unfinished tasks that cannot be read whole still tells what it can of the tasks it held (how
// many, where that can be told, and the descriptions that can be read); those tasks are not started again,
// so no partial file of theirs is made, and the damaged list goes. Tasks read whole from it start again.
TEST_F(DownloadQueueTest, ADamagedListOfUnfinishedTasksTellsWhatItHeld) {
    queue.reset();
    // Slow, so that the one task restored whole is still under way when it is cancelled and does
    // not leave a finished song in the folder.
    stub->setFault("GET", "/media/song.mp3", Fault::trickle(20000));
    const std::string url = stub->baseUrl() + "media/song.mp3";
    // The description comes first in each entry, so a list cut later in an entry still holds it
    // whole. The text is joined without escaping, so the values must hold no quotes or
    // backslashes.
    const auto entry = [&](const std::string& file, const std::string& description) {
        return R"({"description":")" + description + R"(","file":")" + file + R"(","folder":")" +
               folder.string() + R"(","url":")" + url + R"("})";
    };
    const std::string whole = "[" + entry("1.mp3", "Hà Nội mùa thu") + "," + entry("2.mp3", "Lạc Trôi") +
                              "," + entry("3.mp3", "Bạc Phận") + "]";
    // Not random but computed, so every run reads the same bytes.
    std::string randomBytes(2048, '\0');
    for (std::size_t i = 0; i < randomBytes.size(); ++i)
        randomBytes[i] = static_cast<char>((i * 131 + i / 7 * 17 + 5) % 256);
    struct Case {
        const char* what;
        std::string text;
        // No value means that the number of tasks cannot be told, which is not the same as 0.
        std::optional<std::size_t> lost;
        // The descriptions of the lost tasks alone: one restored whole, such as "Lạc Trôi" of
        // 5.mp3, is not among them.
        std::vector<std::string> descriptions;
        std::size_t restored;
    };
    // The half cut falls in the second entry, past its description: two tasks are told, and the
    // third has left no trace. The first 22 bytes end at "Hà N" (the "à" takes two), so one task
    // is counted without its unfinished description. Among the fields of other types, a number for
    // "file" or an array for "description" loses the task, while 5.mp3 is whole and restored. A
    // bare string in the list counts as a task but is not taken for a description.
    const Case cases[] = {
        {"cut in half", whole.substr(0, whole.size() / 2), 2, {"Hà Nội mùa thu", "Lạc Trôi"}, 0},
        {"cut inside the first description", whole.substr(0, 22), 1, {}, 0},
        {"random bytes", randomBytes, std::nullopt, {}, 0},
        {"empty", "", std::nullopt, {}, 0},
        {"an object around the tasks",
         R"({"tasks": )" + whole + "}",
         3,
         {"Hà Nội mùa thu", "Lạc Trôi", "Bạc Phận"},
         0},
        {"fields of other types",
         R"([{"file": 5, "url": "u", "folder": "f", "description": "Hồng Nhan"}, {"file": "4.mp3", "url": ")" +
             url + R"(", "folder": ")" + folder.string() + R"(", "description": ["Bạc Phận"]}, )" +
             entry("5.mp3", "Lạc Trôi") + "]",
         2,
         {"Hồng Nhan"},
         1},
        {"entries that are not tasks", "[1, \"Lạc Trôi\", null]", 3, {}, 0},
        {"another JSON value", "\"Lạc Trôi\"", std::nullopt, {}, 0},
    };
    const auto list =
        lvt::testing::testDataFolder() / "Library" / "DownloadSessions" / "vn.test.damaged.json";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directories(list.parent_path());
        // Binary, so that the computed bytes reach the file unchanged; truncating leaves nothing
        // of an earlier case's text.
        std::ofstream(list, std::ios::binary | std::ios::trunc) << c.text;
        auto restored = std::make_shared<Recorder>();
        auto next = std::make_unique<DownloadQueue::DownloadQueue>("vn.test.damaged", restored, nullptr);
        EXPECT_EQ(next->lostTasks().count, c.lost);
        EXPECT_EQ(next->lostTasks().descriptions, c.descriptions);
        // Something was lost even where the count is unknown and there are no descriptions, as
        // with the empty file.
        EXPECT_TRUE(next->lostTasks().any());
        ASSERT_EQ(next->downloadingArray().size(), c.restored);
        if (c.restored > 0) {
            EXPECT_EQ(next->downloadingArray()[0]->fileName, "5.mp3");
            EXPECT_EQ(next->downloadingArray()[0]->taskDescription, "Lạc Trôi");
            // The restored task is cancelled and seen to leave before the checks below, since an
            // unfinished task would keep its place in the stored list.
            next->cancelTaskAtIndex(0);
            ASSERT_TRUE(waitFor([&] { return next->downloadingArray().empty(); }, "the cancel"));
        }
        EXPECT_FALSE(std::filesystem::exists(list)) << "nothing of the damaged list is kept";
        // The queue is ended before the folder is looked at. An empty folder shows that neither
        // the lost tasks nor the cancelled one left a file, whole or partial.
        next.reset();
        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
}

}  // namespace

/*
 * Runs downloads against a local service stub and checks how they pause, resume, fail and start
 * again. A recording delegate collects progress, the resume offset, the finished bytes and the end
 * of each task, and the tests wait on those records before they check anything. Most tests stop a
 * first download by a pause or a cut connection, take its resume data, and compare what the second
 * one asks for and ends up with against the served body. The last test uses the shared session and
 * a raw socket server to see whether a download still works after an earlier service has dropped.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "NetworkTestSupport.h"
#include "foundation/FileManager.h"
#include "foundation/ProcessReset.h"
#include "network/URLSession.h"

using namespace Foundation;
using lvt::testing::pollFor;
using lvt::testing::waitFor;

namespace {

// Gives an empty string for a file that cannot be opened, so a missing file reads like an empty
// one.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The i / 256 term shifts the pattern by one with each block of 256 bytes: byte 0 is 0, while byte
// 256 is (7936 + 1) % 256 = 1. Without it all blocks would be alike, and a part put 256 bytes off
// its place would go unnoticed.
std::string sampleBytes(std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i)
        bytes += static_cast<char>((i * 31 + i / 256) % 256);
    return bytes;
}

// Records what the session reports. It has no lock, so the tests rely on the callbacks arriving on
// the thread that waits for them.
class Downloads : public URLSessionDelegate {
  public:
    void didWriteData(const std::shared_ptr<URLSession>&, const std::shared_ptr<URLSessionDownloadTask>&,
                      std::int64_t written, std::int64_t total, std::int64_t expected) override {
        // The size of this piece, the bytes held so far and the size of the whole file, in that
        // order.
        writes.push_back({written, total, expected});
    }
    void didResumeAtOffset(const std::shared_ptr<URLSession>&, const std::shared_ptr<URLSessionDownloadTask>&,
                           std::int64_t offset, std::int64_t expected) override {
        // Stays unset unless a download really went on from an offset, which tells a resumed
        // download from one begun again.
        resumedAt = offset;
        resumedExpected = expected;
    }
    void didFinishDownloadingTo(const std::shared_ptr<URLSession>&,
                                const std::shared_ptr<URLSessionDownloadTask>&,
                                const URL& location) override {
        finishedPath = location.path();
        // The file is read inside the callback because it is temporary and gone once the call has
        // returned.
        finishedBytes = fileBytes(finishedPath);
    }
    void didCompleteWithError(const std::shared_ptr<URLSession>&, const std::shared_ptr<URLSessionTask>&,
                              const std::optional<NSError>& error) override {
        // Counts on over all tasks of the delegate: a test that pauses and then resumes waits for
        // 1 and afterwards for 2.
        ++completions;
        // A success stores no error and so wipes the error of the task before it.
        lastError = error;
    }
    struct Write {
        std::int64_t written, total, expected;
    };
    std::vector<Write> writes;
    std::optional<std::int64_t> resumedAt;
    std::int64_t resumedExpected = 0;
    std::string finishedPath;
    std::string finishedBytes;
    int completions = 0;
    std::optional<NSError> lastError;
};

// Gives each test a 200000-byte song on the stub and a session that reports to a fresh delegate.
class DownloadTaskTest : public lvt::testing::StubTest {
  protected:
    void SetUp() override {
        StubTest::SetUp();
        body = sampleBytes(200000);
        route("GET", "/media/song.mp3", body);
        delegate = std::make_shared<Downloads>();
        session = URLSession::make({}, delegate);
    }
    // Starts downloading `target` with a new session and delegate, pauses it after some progress and
    // returns its resume data, once the paused task has ended.
    std::optional<std::string> pausedDownload(const std::string& target) {
        // A fresh delegate starts its count at zero, so the paused task is completion 1 and the
        // caller waits for 2 on the same delegate.
        delegate = std::make_shared<Downloads>();
        session = URLSession::make({}, delegate);
        // The target begins with a slash, as routes need it, while url() is given paths without
        // one.
        auto task = session->downloadTask(url(target.substr(1)));
        task->resume();
        // Waits until some bytes are kept, so that the resumed task has an offset above zero to go
        // on from.
        waitFor([&] { return !delegate->writes.empty() && delegate->writes.back().total >= 8000; },
                "some progress");
        std::optional<std::string> resumeData;
        task->cancelByProducingResumeData(
            [&](std::optional<std::string> data) { resumeData = std::move(data); });
        waitFor([&] { return delegate->completions == 1; }, "the paused end");
        return resumeData;
    }

    std::string body;
    std::shared_ptr<Downloads> delegate;
    std::shared_ptr<URLSession> session;
};

TEST_F(DownloadTaskTest, PausesWithResumeDataAndResumesFromTheSameByte) {
    // Only the first request is slowed, to leave time for a pause; the resumed one is served
    // normally.
    stub->setFault("GET", "/media/song.mp3", lvt::stub::Fault::trickle(40000).only(1));
    auto task = session->downloadTask(url("media/song.mp3"));
    task->resume();
    waitFor([&] { return !delegate->writes.empty() && delegate->writes.back().total >= 8000; },
            "some progress");
    EXPECT_EQ(delegate->writes.front().expected, static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(task->countOfBytesExpectedToReceive(), static_cast<std::int64_t>(body.size()));

    std::optional<std::string> resumeData;
    bool answered = false;
    task->cancelByProducingResumeData([&](std::optional<std::string> data) {
        resumeData = std::move(data);
        answered = true;
    });
    // Waits for both the handler and the delegate, so the test does not depend on which of them is
    // called first.
    waitFor([&] { return answered && delegate->completions == 1; }, "the resume data and the cancelled end");
    ASSERT_TRUE(resumeData);
    EXPECT_EQ(delegate->lastError, makeURLError(NSURLErrorCancelled));
    // The last total reported must be the size of the kept file. If it were 12000, the resumed
    // request would have to say "bytes=12000-".
    const std::int64_t kept = delegate->writes.back().total;
    ASSERT_GT(kept, 0);
    // Makes sure the pause fell in the middle; with the whole file already there, nothing would be
    // left to resume.
    ASSERT_LT(kept, static_cast<std::int64_t>(body.size()));

    // Forgets the first download, so that requests()[0] and the writes below belong to the resumed
    // one.
    stub->clearRequests();
    delegate->writes.clear();
    auto resumed = session->downloadTaskWithResumeData(*resumeData);
    resumed->resume();
    waitFor([&] { return delegate->completions == 2; }, "the resumed download to end");
    EXPECT_FALSE(delegate->lastError);
    ASSERT_EQ(stub->requests().size(), 1u);
    EXPECT_EQ(stub->requests()[0].header("Range"), "bytes=" + std::to_string(kept) + "-");
    EXPECT_TRUE(stub->requests()[0].header("If-Range")) << "the first reply's validator goes with the range";
    EXPECT_EQ(delegate->resumedAt, kept);
    // The expected size stays that of the whole file and not of the part still to come.
    EXPECT_EQ(delegate->resumedExpected, static_cast<std::int64_t>(body.size()));
    ASSERT_FALSE(delegate->writes.empty());
    // Totals go on from the kept bytes, so the last one is 200000 and not 200000 less the offset.
    EXPECT_EQ(delegate->writes.back().total, static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(delegate->finishedBytes, body);
    EXPECT_FALSE(std::filesystem::exists(delegate->finishedPath)) << "the temporary file goes after the call";
}

// A resumed download appends only a reply that goes on from where its file ends; a service that ignores
// the range (200, the whole file) starts the file again with its reply, and a part that does not go on
// from there (another start, a short end, no range told) starts it again by asking for the whole file.
TEST_F(DownloadTaskTest, AResumedDownloadWhoseReplyDoesNotGoOnFromItsFileStartsItAgain) {
    const std::string length = std::to_string(body.size());
    // The count is 1 where the reply to the range request can itself be used as the whole file,
    // and 2 where it is thrown away and the file is asked for again.
    struct Case {
        const char* what;
        int status;
        std::string contentRange;  // the reply's, whatever was asked
        std::size_t requestsAfterPause;
    } cases[] = {
        {"the whole file, 200", 200, "", 1},
        {"a part from the start", 206, "bytes 0-" + std::to_string(body.size() - 1) + "/" + length, 2},
        {"a part that ends short", 206, "bytes 0-99/" + length, 2},
        {"a part without its range", 206, "", 2},
    };
    int path = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a path of its own, so its route and faults do not meet those of another
        // case.
        const std::string target = "/odd/" + std::to_string(++path) + ".mp3";
        lvt::stub::Route route = lvt::stub::Route::withBody("GET", target, body, c.status, "audio/mpeg");
        // The body is the whole file in every case; only the status and the range told about it
        // differ.
        if (!c.contentRange.empty())
            route.headers = {{"Content-Range", c.contentRange}};
        stub->addRoute(route);
        // The service sends its reply as it is, whatever the range; the first one slowly, to pause it.
        stub->setFault("GET", target, lvt::stub::Fault{}.ignoringRange());
        stub->setFault("GET", target, lvt::stub::Fault::trickle(40000).ignoringRange().only(1));
        const auto resumeData = pausedDownload(target);
        ASSERT_TRUE(resumeData);
        stub->clearRequests();
        // The reply to a repeated request carries the same odd status and range, but that request
        // named no range, so its body is taken as the whole file.
        session->downloadTaskWithResumeData(*resumeData)->resume();
        waitFor([&] { return delegate->completions == 2; }, "the resumed download to end");
        EXPECT_FALSE(delegate->lastError);
        EXPECT_EQ(delegate->finishedBytes, body);
        // Starting again also starts the count again: the last total is 200000, without the bytes
        // kept before the pause on top.
        EXPECT_EQ(delegate->writes.back().total, static_cast<std::int64_t>(body.size()));
        const auto requests = stub->requests();
        ASSERT_EQ(requests.size(), c.requestsAfterPause);
        EXPECT_TRUE(requests.front().header("Range"));
        // With a single request, front and back are the same one, which rightly has a range; the
        // check bites only when there was a second.
        EXPECT_FALSE(requests.back().header("Range") && requests.size() > 1)
            << "the file asked for again is asked for whole";
    }
}

// The song is replaced on the service between pause and resume: the download ends as the new song, whole,
// never the old one's first part and the new one's rest. A host with validators answers the new song whole
// at once (its "If-Range" no longer names the file); one without answers a part of a file of another
// length, which is asked for again whole.
TEST_F(DownloadTaskTest, ASongReplacedBetweenPauseAndResumeComesWholeAsTheNewSong) {
    // The old song backwards and cut to 150000 bytes, so it differs in both content and length and
    // a mix of the two cannot pass for it.
    const std::string replacement = std::string(body.rbegin(), body.rend()).substr(0, 150000);
    const struct Case {
        const char* what;
        bool validators;
        std::size_t requestsAfterPause;
    } cases[] = {{"with validators", true, 1}, {"without validators", false, 2}};
    int path = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = "/replaced/" + std::to_string(++path) + ".mp3";
        route("GET", target, body);
        auto plain = lvt::stub::Fault{};
        auto slow = lvt::stub::Fault::trickle(40000).only(1);
        // Both faults leave the validators out: the slow reply gives the resume data its
        // validator, and the plain one answers the requests after the pause.
        if (!c.validators) {
            plain.withoutMediaValidators();
            slow.withoutMediaValidators();
        }
        stub->setFault("GET", target, plain);
        stub->setFault("GET", target, slow);
        const auto resumeData = pausedDownload(target);
        ASSERT_TRUE(resumeData);

        // The same path now serves the new song, while the resume data still describes the old
        // one.
        route("GET", target, replacement);
        stub->clearRequests();
        // Drops the old song's progress, since the totals checked below are to be those of the
        // resumed task alone.
        delegate->writes.clear();
        session->downloadTaskWithResumeData(*resumeData)->resume();
        waitFor([&] { return delegate->completions == 2; }, "the resumed download to end");
        EXPECT_FALSE(delegate->lastError);
        EXPECT_EQ(delegate->finishedBytes.size(), replacement.size());
        // Compared inside EXPECT_TRUE so that a failure does not print 150000 bytes twice.
        EXPECT_TRUE(delegate->finishedBytes == replacement) << "the new song, whole";
        // No total may pass 150000: new bytes added after the old song's kept part could do so.
        for (const auto& write : delegate->writes)
            EXPECT_LE(write.total, static_cast<std::int64_t>(replacement.size()));
        const auto requests = stub->requests();
        ASSERT_EQ(requests.size(), c.requestsAfterPause);
        EXPECT_TRUE(requests.front().header("Range"));
        // "If-Range" is sent exactly when the first reply gave a validator to put in it.
        EXPECT_EQ(requests.front().header("If-Range").has_value(), c.validators);
        EXPECT_FALSE(requests.back().header("Range") && requests.size() > 1)
            << "the file asked for again is asked for whole";
    }
}

// A part that starts where the kept file ends but is not its rest is never appended: a part of a file of
// another length, or of a file with another validator, makes the task ask for the whole file again; a
// part whose body runs past its range is written up to the range's end only, and the task fails.
TEST_F(DownloadTaskTest, APartThatIsNotTheRestOfTheKeptFileIsNeverAppended) {
    // The cut comes at this byte, so 150000 of the 200000 bytes remain, numbered 50000 to 199999.
    const std::int64_t kept = 50000;
    const std::string rest = body.substr(kept);
    const std::string range = "bytes 50000-199999/";
    using lvt::stub::Fault;
    // Each part begins at byte 50000, just where the kept file ends, so its start alone gives no
    // reason to turn it down. The first is consistent in itself, with 150000 + 50000 bytes for
    // 50000-249999, and only its total of 250000 disagrees with the 200000 known from before. The
    // last announces the right range but sends 8000 bytes more.
    const struct Case {
        const char* what;
        Fault part;
        std::optional<std::int64_t> error;  // the task's end; none: the whole file after all
    } cases[] = {
        {"a part of a file of another length",
         Fault::replaced(206, rest + rest.substr(0, 50000))
             .withHeader("Content-Range", "bytes 50000-249999/250000"),
         std::nullopt},
        {"a part of a file without a length",
         Fault::replaced(206, rest).withHeader("Content-Range", range + "*"), std::nullopt},
        {"a part of another file",
         Fault::replaced(206, rest)
             .withHeader("Content-Range", range + "200000")
             .withHeader("ETag", "\"another\""),
         std::nullopt},
        {"a body that runs past its range",
         Fault::replaced(206, rest + std::string(8000, 'x')).withHeader("Content-Range", range + "200000"),
         NSURLErrorBadServerResponse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new delegate for each case, because completions and the finished bytes would otherwise
        // carry over.
        delegate = std::make_shared<Downloads>();
        session = URLSession::make({}, delegate);
        // Cutting the connection fixes the kept size at exactly 50000 bytes; after a pause it
        // would depend on timing, and the ranges above could not be written down beforehand.
        stub->setFault("GET", "/media/song.mp3", Fault::cutAfter(kept).only(1));
        auto task = session->downloadTask(url("media/song.mp3"));
        task->resume();
        waitFor([&] { return delegate->completions == 1; }, "the cut download");
        ASSERT_TRUE(task->resumeDataAfterFailure());

        // A copy, because the calls below change the fault and the case is const.
        auto part = c.part;
        // The prepared part answers one request only; a second request gets the normal route with
        // the whole song.
        stub->setFault("GET", "/media/song.mp3", part.ignoringRange().only(1));
        stub->clearRequests();
        delegate->writes.clear();
        auto resumed = session->downloadTaskWithResumeData(*task->resumeDataAfterFailure());
        resumed->resume();
        waitFor([&] { return delegate->completions == 2; }, "the resumed download to end");
        // Holds for the overrunning body too: the 8000 extra bytes must not be counted as written.
        for (const auto& write : delegate->writes)
            EXPECT_LE(write.total, static_cast<std::int64_t>(body.size())) << "nothing past the range";
        if (c.error) {
            EXPECT_EQ(delegate->lastError, makeURLError(*c.error));
            // A failed task never reports a finished file, so nothing was read.
            EXPECT_TRUE(delegate->finishedBytes.empty());
            // The failed task may offer resume data once more. Nobody will use it here, so it is
            // discarded before the next case.
            if (resumed->resumeDataAfterFailure())
                URLSessionDownloadTask::discardResumeData(*resumed->resumeDataAfterFailure());
            continue;
        }
        EXPECT_FALSE(delegate->lastError);
        EXPECT_TRUE(delegate->finishedBytes == body) << "the whole file, asked for again";
        const auto requests = stub->requests();
        // One request for the rest and one for the whole file.
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_FALSE(requests.back().header("Range"));
    }
}

// The handler form of a download: the file's location comes to the handler, and the delegate hears
// of no progress.
TEST_F(DownloadTaskTest, CompletionHandlerGetsTheWholeFile) {
    std::string received;
    bool done = false;
    session
        ->downloadTask(url("media/song.mp3"),
                       [&](std::optional<URL> location, auto response, auto error) {
                           // A failed assertion returns from the handler only; `done` then stays
                           // false and the wait below runs out.
                           ASSERT_TRUE(location);
                           EXPECT_FALSE(error);
                           EXPECT_EQ(response->statusCode(), 200);
                           // Read here and not after the wait, since the temporary file need not
                           // outlive the handler.
                           received = fileBytes(location->path());
                           done = true;
                       })
        ->resume();
    waitFor([&] { return done; }, "the download");
    EXPECT_EQ(received, body);
    EXPECT_TRUE(delegate->writes.empty())
        << "a task with a completion handler does not report to the delegate";
}

// After a failure the resume data is asked of the task itself, where a pause hands it to a
// callback. The cut after 50000 bytes makes the offset of the second download exactly 50000.
TEST_F(DownloadTaskTest, LostConnectionLeavesResumeDataForThePart) {
    stub->setFault("GET", "/media/song.mp3", lvt::stub::Fault::cutAfter(50000).only(1));
    auto task = session->downloadTask(url("media/song.mp3"));
    task->resume();
    waitFor([&] { return delegate->completions == 1; }, "the cut download");
    EXPECT_EQ(delegate->lastError, makeURLError(NSURLErrorNetworkConnectionLost));
    ASSERT_TRUE(task->resumeDataAfterFailure());
    session->downloadTaskWithResumeData(*task->resumeDataAfterFailure())->resume();
    waitFor([&] { return delegate->completions == 2; }, "the resumed download");
    EXPECT_EQ(delegate->resumedAt, 50000);
    EXPECT_EQ(delegate->finishedBytes, body);
}

TEST_F(DownloadTaskTest, ResumeDataPointingOutsideTheDownloadsFolderIsRefused) {
    // An existing file that belongs to the user and not to a download; its 12 bytes reach past the
    // forged offset of 3, so the offset itself would fit.
    const auto outside = FileManager::defaultManager().documentsDirectory() / "keep.txt";
    std::ofstream(outside) << "do not touch";
    const std::string forged = R"({"kind":"download-resume","url":")" + stub->baseUrl() +
                               R"(media/song.mp3","method":"GET","headers":[],"timeout":60,"path":")" +
                               outside.string() + R"(","offset":3,"validator":""})";
    // Well-formed data with a path outside the folder and text that is no resume data at all end
    // the same way.
    for (const std::string& data : {forged, std::string("not resume data")}) {
        auto task = session->downloadTaskWithResumeData(data);
        task->resume();
        // Taken after resume(), so the test counts on the refusal being reported later, from the
        // loop, and not from within that call.
        const int before = delegate->completions;
        waitFor([&] { return delegate->completions == before + 1; }, "the refused task");
        EXPECT_EQ(delegate->lastError, makeURLError(NSURLErrorCannotOpenFile));
    }
    // Neither the file nor the network was touched: the task is refused before a request goes out.
    EXPECT_EQ(fileBytes(outside.string()), "do not touch");
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(DownloadTaskTest, CancelledDownloadLeavesNoFile) {
    // Without only(), the slow reply holds for all requests, so the download is still running when
    // it is cancelled.
    stub->setFault("GET", "/media/song.mp3", lvt::stub::Fault::trickle(20000));
    auto task = session->downloadTask(url("media/song.mp3"));
    task->resume();
    waitFor([&] { return !delegate->writes.empty(); }, "some progress");
    task->cancel();
    waitFor([&] { return delegate->completions == 1; }, "the cancelled end");
    EXPECT_EQ(delegate->lastError, makeURLError(NSURLErrorCancelled));
    // The removal may come after the reported end, so the folder is polled and not checked once.
    // It has to become wholly empty, so other leftovers there would fail this as well.
    pollFor([&] { return std::filesystem::is_empty(FileManager::defaultManager().temporaryDirectory()); },
            "the partial file to go");
}

// A server on 127.0.0.1 that reads one request, sends the head of a long reply and then says nothing more
// while keeping the connection open: a service that went away without closing anything.
class SilentServer {
  public:
    // Listens on a port the system picks. If that fails, no thread is started and the port stays
    // 0, and the destructor copes with both.
    SilentServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        // The port is left at 0, which asks for a free one; getsockname then tells which it was.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        // Accepting happens on a thread of its own, since it blocks until a client connects and
        // the test has yet to start its download.
        thread_ = std::thread([this] {
            connection_ = ::accept(listener_, nullptr, nullptr);
            char request[4096];
            // Ends here when the listener is shut down before any client came, or when the client
            // leaves without a request.
            if (connection_ < 0 || ::recv(connection_, request, sizeof request, 0) <= 0)
                return;
            // Promises 100000 bytes and sends 1000, so the client goes on waiting for the other
            // 99000.
            const std::string head =
                "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(1000, 'z');
            (void)::send(connection_, head.data(), head.size(), MSG_NOSIGNAL);
        });
    }
    // The order matters: the shutdown wakes the thread, the join waits for it, and only then are
    // the sockets closed, so neither is closed while the thread uses it. After the join
    // `connection_` can be read without a lock.
    ~SilentServer() {
        ::shutdown(listener_, SHUT_RDWR);  // an accept still waiting returns
        if (thread_.joinable())
            thread_.join();
        if (connection_ >= 0)
            ::close(connection_);
        ::close(listener_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/song.mp3"; }
    // Waits until the head went out; the connection stays open and silent.
    void waitUntilSent() {
        // Call it only once a client has connected, or it waits for good. The destructor then
        // finds nothing left to join.
        if (thread_.joinable())
            thread_.join();
    }

  private:
    int listener_ = -1;
    // Set by the server's thread and read only after that thread was joined.
    int connection_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// The service drops while a download runs: the next download, to a service found again (another server
// in the same process, after the state a new run starts from), still starts and ends.
TEST(DownloadAfterTheServiceDropped, ANewDownloadStartsAndEnds) {
    enum class Drop { stubStopsMidReply, serverFallsSilent };
    // Each way of dropping is followed by the same second download: a closed connection ends the
    // first task, while a silent one leaves it running.
    for (const Drop drop : {Drop::stubStopsMidReply, Drop::serverFallsSilent}) {
        SCOPED_TRACE(drop == Drop::stubStopsMidReply ? "the stub stops mid-reply"
                                                     : "the server falls silent");
        // Two layers: the outer one is empty until the task ends, the inner one is empty when it
        // ended without an error.
        std::optional<std::optional<NSError>> firstEnd;
        // The handler writes through a reference, so the variable passed in must outlive the task.
        // That is why `firstEnd` stands outside the inner block.
        auto finish = [](std::optional<std::optional<NSError>>& end) {
            return [&end](auto, auto, std::optional<NSError> error) { end = std::move(error); };
        };
        {
            // Held by pointer within the block, so this service is gone before the next one is
            // made.
            auto gone = std::make_unique<lvt::stub::ServiceStub>(lvt::stub::ServiceStub::Options{});
            gone->addRoute(lvt::stub::Route::withBody("GET", "/song.mp3", sampleBytes(200000)));
            gone->setFault("GET", "/song.mp3", lvt::stub::Fault::trickle(20000));
            ASSERT_TRUE(gone->start());
            // Made in both cases though only one connects to it; in the other its thread sits in
            // accept until the destructor wakes it.
            SilentServer silent;
            const std::string url =
                drop == Drop::stubStopsMidReply ? gone->baseUrl() + "song.mp3" : silent.url();
            auto task = URLSession::shared()->downloadTask(*URL::fromString(url), finish(firstEnd));
            task->resume();
            // The drop must hit a reply under way, so the first bytes have to be in.
            waitFor([&] { return task->countOfBytesReceived() > 0; }, "the first bytes");
            if (drop == Drop::stubStopsMidReply) {
                gone->stop();
                waitFor([&] { return firstEnd.has_value(); }, "the dropped download to end");
                ASSERT_TRUE(firstEnd.has_value());
                EXPECT_TRUE(firstEnd->has_value()) << "a reply cut by the service going away is no success";
            } else {
                // The head and its 1000 bytes are out by now, so whatever keeps the download open
                // is the silence and not a late reply.
                silent.waitUntilSent();
                EXPECT_FALSE(firstEnd.has_value()) << "nothing has ended the silent download yet";
            }
            // In the silent case the reset meets a task that is still running on an open
            // connection, as both servers are destroyed only at the end of this block.
            ProcessReset::resetAll();
            // Comes after the reset, so that the next download starts on a virtual clock set to 0.
            RunLoop::main().useVirtualClock(0);
        }

        lvt::stub::ServiceStub found{lvt::stub::ServiceStub::Options{}};
        found.addRoute(lvt::stub::Route::withBody("GET", "/song.mp3", sampleBytes(50000)));
        ASSERT_TRUE(found.start());
        std::optional<std::optional<NSError>> secondEnd;
        // The shared session is fetched anew after the reset and not carried over from the first
        // download.
        URLSession::shared()
            ->downloadTask(*URL::fromString(found.baseUrl() + "song.mp3"), finish(secondEnd))
            ->resume();
        waitFor([&] { return secondEnd.has_value(); }, "the next download to end", 5);
        // Must hold before the next line looks inside the outer optional.
        ASSERT_TRUE(secondEnd.has_value());
        EXPECT_FALSE(secondEnd->has_value());
        // One request was enough: the new download started once and was not repeated.
        EXPECT_EQ(found.requestCount(), 1u);
    }
}

}  // namespace

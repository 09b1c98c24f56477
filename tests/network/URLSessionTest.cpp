/*
 * Tests data tasks against the local stub, from the bytes that go out to the errors, limits and
 * states that come back, and ends with checks on the error table and the response fields that need
 * no server. Results reach a test through a completion stored in an Outcome or through a session
 * delegate. They are delivered on the main run loop, which runs inside waitFor. Some tests hold
 * that loop still on purpose and watch the number of open transfers, to see what the transfer side
 * does alone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "NetworkTestSupport.h"
#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "network/TransferEngine.h"
#include "network/URLSession.h"
#include "systemconfiguration/InjectedReachabilityProvider.h"

using namespace Foundation;
using lvt::testing::Outcome;
using lvt::testing::StubTest;
using lvt::testing::waitFor;

namespace {

class URLSessionTest : public StubTest {};

// Counts the bytes a transfer brings and keeps how it ended.
struct ReceivingDelegate : URLSessionDelegate {
    void didReceiveData(const std::shared_ptr<URLSession>&, const std::shared_ptr<URLSessionDataTask>&,
                        const std::string& data) override {
        received += data.size();
    }
    void didCompleteWithError(const std::shared_ptr<URLSession>&, const std::shared_ptr<URLSessionTask>&,
                              const std::optional<NSError>& e) override {
        // An empty error could mean a clean end or no end yet, so the end has a flag of its own.
        done = true;
        error = e;
    }
    std::size_t received = 0;
    bool done = false;
    std::optional<NSError> error;
};

TEST_F(URLSessionTest, RequestsArriveByteExactWithTheirRawTarget) {
    route("*", "/api/*", R"({"code":200})");
    // The targets include an empty value and characters that a stricter client might rewrite. The
    // last body starts with a zero byte, so its length of 5 is given outright; built from the
    // literal alone, the string would be empty.
    struct Case {
        const char* method;
        const char* target;
        const char* contentType;  // none when null
        std::string body;
    } cases[] = {
        {"GET", "api/user/profile/5&sid=abc", nullptr, ""},
        {"GET", "api/listen_info_music?sid=s&music_id=123type=music", nullptr, ""},
        {"GET", "api/search?q=S%C6%A1n%20T%C3%B9ng&code=ABC&rows=3", nullptr, ""},
        {"POST", "api/tab_category?page=1&cat_id=&cat_level=1&tab=new", nullptr, ""},
        {"POST", "api/auth/login", "application/x-www-form-urlencoded",
         "email=a%40b.vn&password=m%E1%BA%ADt+kh%E1%BA%A9u"},
        {"POST", "api/user/playlist/delete?sid=x&playlist_id=9", "application/json", "{}"},
        {"POST", "api/upload", "application/octet-stream", std::string("\x00\x01\xff\r\n", 5)},
    };
    for (const auto& c : cases) {
        stub->clearRequests();
        URLRequest request(url(c.target));
        request.setHTTPMethod(c.method);
        if (c.contentType)
            request.setValue(c.contentType, "Content-Type");
        request.setHTTPBody(c.body);
        auto outcome = sendAndWait(request);
        ASSERT_FALSE(outcome->error) << c.target;
        EXPECT_EQ(outcome->response->statusCode(), 200);
        EXPECT_EQ(outcome->data, R"({"code":200})");
        auto log = stub->requests();
        ASSERT_EQ(log.size(), 1u) << c.target;
        EXPECT_EQ(log[0].method, c.method);
        EXPECT_EQ(log[0].target, std::string("/") + c.target);
        EXPECT_EQ(log[0].body, c.body) << c.target;
        // A request without the field must arrive without it, even a POST, so no default type may
        // be filled in on the way.
        EXPECT_EQ(log[0].header("Content-Type"),
                  c.contentType ? std::optional<std::string>(c.contentType) : std::nullopt)
            << c.target;
        EXPECT_FALSE(log[0].header("User-Agent")) << "no header unless the caller sets it";
    }
}

TEST_F(URLSessionTest, DeliversAnyStatusWithHeadersAndBody) {
    route("GET", "/missing", "<html>không có</html>", 404);
    auto outcome = sendAndWait(URLRequest(url("missing")));
    ASSERT_FALSE(outcome->error);
    EXPECT_EQ(outcome->response->statusCode(), 404);
    EXPECT_EQ(outcome->data, "<html>không có</html>");
    // The length counts bytes, not characters: ô and ó take two bytes each, so these 21 characters
    // make 23 bytes.
    EXPECT_EQ(outcome->response->expectedContentLength(), static_cast<std::int64_t>(outcome->data->size()));
    // The route names no content type, so the type and charset checked here are the ones the stub
    // sends by default.
    EXPECT_EQ(outcome->response->mimeType(), "application/json");
    EXPECT_EQ(outcome->response->textEncodingName(), "utf-8");
}

TEST_F(URLSessionTest, FollowsRedirects) {
    route("GET", "/new", "here");
    lvt::stub::Route moved;
    moved.path = "/old";
    moved.status = 302;
    moved.body = "";
    moved.headers = {{"Location", stub->baseUrl() + "new"}};
    stub->addRoute(moved);
    auto outcome = sendAndWait(URLRequest(url("old")));
    ASSERT_FALSE(outcome->error);
    EXPECT_EQ(outcome->response->statusCode(), 200);
    // The response carries the address that finally answered, not the one that was asked for.
    EXPECT_EQ(outcome->response->url().absoluteString(), stub->baseUrl() + "new");
    EXPECT_EQ(outcome->data, "here");
}

TEST_F(URLSessionTest, TransportFailuresMapToURLErrorCodes) {
    route("GET", "/slow", "late");
    route("GET", "/drop", "never");
    // The body is far longer than the point where the connection is cut, so the reply begins
    // properly and then breaks off. That must count as a lost connection, not as a short success.
    route("GET", "/cut", std::string(4000, 'x'));
    stub->setFault("", "/slow", lvt::stub::Fault::delay(5));
    stub->setFault("", "/drop", lvt::stub::Fault::drop());
    stub->setFault("", "/cut", lvt::stub::Fault::cutAfter(1000));

    auto configuration = URLSessionConfiguration::defaultConfiguration();
    configuration.timeoutIntervalForRequest = 0.2;  // stands for the 30 s of the service layer
    configuration.timeoutIntervalForResource = 0.2;
    auto session = URLSession::make(configuration);
    // Only this session has the short time-out. The other requests below use the shared one.
    auto timedOut = sendAndWait(URLRequest(url("slow")), session);
    EXPECT_EQ(timedOut->error, makeURLError(NSURLErrorTimedOut));
    EXPECT_FALSE(timedOut->data);

    EXPECT_EQ(sendAndWait(URLRequest(url("drop")))->code(), NSURLErrorNetworkConnectionLost);
    EXPECT_EQ(sendAndWait(URLRequest(url("cut")))->code(), NSURLErrorNetworkConnectionLost);

    // The address is taken while the stub runs. After stop() nothing listens there, which gives
    // the refused connection, so this step has to follow the cases that need a live stub.
    const std::string refused = stub->baseUrl() + "x";
    stub->stop();
    EXPECT_EQ(sendAndWait(URLRequest(*URL::fromString(refused)))->code(), NSURLErrorCannotConnectToHost);
    EXPECT_EQ(sendAndWait(URLRequest(*URL::fromString("ftp://127.0.0.1/x")))->code(),
              NSURLErrorUnsupportedURL);
}

// The size limit of a body held in memory is kept by the transfer, not by the main thread: a reply that says
// it is longer ends at its headers while the main thread is busy (its loop is not run here), instead of
// holding its connection and piling its body up for the main thread until it comes round. It limits a
// body only: a reply that brings none (to a HEAD, a 304) comes with its headers, whatever length they tell.
TEST_F(URLSessionTest, AReplyLongerThanTheLimitEndsAtItsHeadersWhileTheMainThreadIsBusy) {
    const std::int64_t big = 20 << 20;
    // One byte over the limit is the smallest reply that must be refused.
    route("GET", "/long", std::string(static_cast<std::size_t>(URLSession::maximumReplyBytes) + 1, ' '));
    // The body comes slowly, so an end in good time has to come from the length in the headers and
    // not from counting what arrived.
    stub->setFault("", "/long", lvt::stub::Fault::trickle(1000));
    route("GET", "/big", std::string(static_cast<std::size_t>(big), 'x'));
    auto unchanged = lvt::stub::Route::withBody("GET", "/unchanged", "", 304);
    // The header tells 20,971,520 bytes while the body is empty, as a 304 may do.
    unchanged.headers = {{"Content-Length", std::to_string(big)}};
    stub->addRoute(unchanged);
    const struct {
        const char* method;
        const char* target;
        long code;  // 0: the reply comes, with the status and the length its headers tell
        int status;
        std::int64_t length;
    } cases[] = {
        {"GET", "long", NSURLErrorDataLengthExceedsMaximum, 0, 0},
        {"HEAD", "big", 0, 200, big},
        {"GET", "unchanged", 0, 304, big},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.target);
        URLRequest request(url(c.target));
        request.setHTTPMethod(c.method);
        auto outcome = send(URLSession::shared(), request);
        // The limit of ten seconds turns a transfer that never closes into a failed check instead
        // of a hang.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (TransferEngine::openCount() > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a poll: the main loop is not run
        // This must be checked before waitFor, which runs the main loop and would hide a transfer
        // that had been waiting for it.
        EXPECT_EQ(TransferEngine::openCount(), 0u) << "the transfer waited for the main thread";
        waitFor([&] { return outcome->calls > 0; }, "the request to end");
        EXPECT_EQ(outcome->code(), c.code);
        if (c.code != 0) {
            EXPECT_FALSE(outcome->data);
            // A refused reply has no status or length to compare.
            continue;
        }
        ASSERT_TRUE(outcome->response);
        EXPECT_EQ(outcome->response->statusCode(), c.status);
        EXPECT_EQ(outcome->response->expectedContentLength(), c.length);
        // The data is present but empty, which is not the same as having none.
        EXPECT_EQ(outcome->data, "");
    }
}

// A stream read piece by piece gets ahead of a busy main thread by a little only: when its deadline comes
// while the main thread does not run, the main thread meets the time-out after a megabyte or so, not after
// all that the connection could bring in the meantime.
TEST_F(URLSessionTest, AStreamGetsLittleAheadOfABusyMainThread) {
    route("GET", "/endless", "");
    // The stub offers 256 MiB, far more than the check at the end allows, so a transfer that read
    // on freely would show.
    stub->setFault("", "/endless", lvt::stub::Fault::oversize(std::size_t{256} << 20));
    auto stream = std::make_shared<ReceivingDelegate>();
    auto configuration = URLSessionConfiguration::defaultConfiguration();
    // This deadline covers the whole transfer, so it ends a stream even while data keeps coming.
    configuration.timeoutIntervalForResource = 0.5;
    auto session = URLSession::make(configuration, stream);
    session->dataTask(url("endless"))->resume();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (TransferEngine::openCount() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a poll: nothing here runs the main loop
    waitFor([&] { return stream->done; }, "the stream to end");
    EXPECT_EQ(stream->error, makeURLError(NSURLErrorTimedOut));
    // Some bytes must have come, or the time-out could have struck before the stream began. The
    // upper bound of 4,194,304 bytes leaves room above the expected megabyte or so.
    EXPECT_GT(stream->received, 0u);
    EXPECT_LT(stream->received, 4u << 20);
}

TEST_F(URLSessionTest, CancelledTaskEndsOnceWithCancelledError) {
    route("GET", "/slow", "late");
    stub->setFault("", "/slow", lvt::stub::Fault::delay(5));
    std::shared_ptr<URLSessionDataTask> task;
    auto outcome = send(URLSession::shared(), URLRequest(url("slow")), &task);
    // Waiting for the request to arrive makes sure that the cancel meets a transfer under way and
    // not one still being set up.
    lvt::testing::pollFor([&] { return stub->requestCount() == 1; }, "the request to reach the stub");
    task->cancel();
    // The second cancel must be harmless: one completion, not two.
    task->cancel();
    EXPECT_EQ(task->state(), URLSessionTask::State::canceling);
    EXPECT_EQ(outcome->calls, 0) << "the completion comes later, not inside cancel";
    waitFor([&] { return outcome->calls > 0; }, "the cancelled completion");
    // A repeated completion would be delivered here, before the count is checked.
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_EQ(outcome->error, makeURLError(NSURLErrorCancelled));
    EXPECT_EQ(task->state(), URLSessionTask::State::completed);

    // A task cancelled before it started ends the same way and sends nothing.
    stub->clearRequests();
    auto unstarted = std::make_shared<Outcome>();
    // This task is never resumed, yet its completion must still be called, or a caller waiting for
    // the end would wait for ever.
    auto idle = URLSession::shared()->dataTask(url("slow"), [unstarted](auto, auto, auto error) {
        ++unstarted->calls;
        unstarted->error = error;
    });
    idle->cancel();
    waitFor([&] { return unstarted->calls > 0; }, "the cancelled completion");
    EXPECT_EQ(unstarted->code(), NSURLErrorCancelled);
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(URLSessionTest, CancelAllEndsEveryRunningTaskButSparesLaterOnes) {
    route("GET", "/slow/*", "late");
    route("GET", "/fast", "ok");
    stub->setFault("", "/slow/*", lvt::stub::Fault::delay(5));
    auto session = URLSession::shared();
    std::vector<std::shared_ptr<Outcome>> running;
    for (int i = 0; i < 3; ++i)
        running.push_back(send(session, URLRequest(url("slow/" + std::to_string(i)))));
    bool listed = false;
    session->getAllTasks([&](URLSession::TaskList tasks) {
        // The shared session is used, so this count also needs earlier tests to have left no task
        // running in it.
        EXPECT_EQ(tasks.size(), 3u);
        for (const auto& task : tasks)
            task->cancel();
        listed = true;
    });
    // The task is created after the list was asked for but before the loop has run. It must stay
    // out of the list, or the callback would cancel it too.
    auto later = send(session, URLRequest(url("fast")));  // made after the snapshot
    waitFor([&] { return listed && later->calls > 0; }, "the snapshot and the later request");
    // The test for exactly one call also rules out a task that ends both by the cancel and by its
    // late reply.
    waitFor(
        [&] { return std::all_of(running.begin(), running.end(), [](auto& o) { return o->calls == 1; }); },
        "every running task to end");
    for (const auto& outcome : running)
        EXPECT_EQ(outcome->code(), NSURLErrorCancelled);
    EXPECT_FALSE(later->error);
    EXPECT_EQ(later->data, "ok");
}

TEST_F(URLSessionTest, SimulatedOutageFailsAtOnceWithNotConnected) {
    route("GET", "/x", "ok");
    // Flags of 0 mean that nothing is reachable, though the stub is in fact up. The failure
    // therefore comes from the flags, and the empty log shows that no connection was tried.
    auto provider = std::make_shared<SystemConfiguration::InjectedReachabilityProvider>(0);
    SystemConfiguration::ReachabilityProvider::setCurrent(provider);
    EXPECT_EQ(sendAndWait(URLRequest(url("x")))->code(), NSURLErrorNotConnectedToInternet);
    EXPECT_EQ(stub->requestCount(), 0u);
    // The same request passes once the flags change, so the state is looked up anew and not kept
    // from the failure.
    provider->setFlags(SystemConfiguration::kSCNetworkReachabilityFlagsReachable);
    EXPECT_FALSE(sendAndWait(URLRequest(url("x")))->error);
}

TEST_F(URLSessionTest, HeaderFieldsWithLineBreaksAreNotSent) {
    route("GET", "/x", "ok");
    URLRequest request(url("x"));
    request.setValue("Mozilla/5.0", "User-Agent");
    // Sent as it stands, this value would end its line and start a second field. The whole field
    // is dropped, not cut at the break, and the rest of the request still goes out.
    request.setValue("a\r\nX-Injected: 1", "Referer");
    auto outcome = sendAndWait(request);
    ASSERT_FALSE(outcome->error);
    auto log = stub->requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].header("User-Agent"), "Mozilla/5.0");
    EXPECT_FALSE(log[0].header("Referer"));
    EXPECT_FALSE(log[0].header("X-Injected"));
}

// Streams through the delegate: response, the body in order, completion; a cancel disposition stops it.
class Recorder : public URLSessionDelegate {
  public:
    void didReceiveResponse(const std::shared_ptr<URLSession>&, const std::shared_ptr<URLSessionDataTask>&,
                            const HTTPURLResponse& response,
                            std::function<void(ResponseDisposition)> handler) override {
        events.push_back("response " + std::to_string(response.statusCode()));
        // Keeping the handler leaves the task without an answer, and the body is held back until
        // the test calls it.
        if (later) {
            pending = std::move(handler);
        } else {
            handler(disposition);
        }
    }
    void didReceiveData(const std::shared_ptr<URLSession>&, const std::shared_ptr<URLSessionDataTask>&,
                        const std::string& data) override {
        // How many pieces a body comes in can vary, so a run of them is noted as one event.
        // Calling back() relies on the response event having been recorded first.
        if (events.back() != "data")
            events.push_back("data");
        body += data;
    }
    void didCompleteWithError(const std::shared_ptr<URLSession>&, const std::shared_ptr<URLSessionTask>&,
                              const std::optional<NSError>& error) override {
        // A clean end is written as 0, so the expected lists can be compared as plain text.
        events.push_back("complete " + std::to_string(error ? error->code : 0));
    }
    ResponseDisposition disposition = ResponseDisposition::allow;
    bool later = false;
    std::function<void(ResponseDisposition)> pending;
    std::vector<std::string> events;
    std::string body;
};

TEST_F(URLSessionTest, DelegateReceivesTheBodyPieceByPiece) {
    std::string media;
    for (int i = 0; i < 300000; ++i)
        media += static_cast<char>(i * 7 % 251);
    route("GET", "/song.mp3", media);
    auto recorder = std::make_shared<Recorder>();
    auto session = URLSession::make({}, recorder);
    session->dataTask(url("song.mp3"))->resume();
    waitFor([&] { return recorder->events.size() == 3; }, "the transfer to end");
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"response 200", "data", "complete 0"}));
    EXPECT_EQ(recorder->body, media);

    // The data waits for a late disposition.
    recorder->events.clear();
    // The recorder serves all three rounds, so what the round before left must go before the
    // events are counted again.
    recorder->body.clear();
    recorder->later = true;
    auto task = session->dataTask(url("song.mp3"));
    task->resume();
    waitFor([&] { return static_cast<bool>(recorder->pending); }, "the response");
    // The condition is never true, so the loop runs for the full 0.1 s and gives data that did not
    // wait a chance to show up.
    Foundation::RunLoop::main().runUntil([] { return false; }, 0.1);
    EXPECT_TRUE(recorder->body.empty());
    // The length is known from the headers, before any of the body has been handed over.
    EXPECT_EQ(task->countOfBytesExpectedToReceive(), static_cast<std::int64_t>(media.size()));
    // The stored handler is taken out before it is called, so it is used once and pending is empty
    // again.
    std::exchange(recorder->pending, nullptr)(URLSessionDelegate::ResponseDisposition::allow);
    waitFor([&] { return recorder->events.size() == 3; }, "the transfer to end");
    EXPECT_EQ(recorder->body, media);

    recorder->events.clear();
    recorder->later = false;
    recorder->disposition = URLSessionDelegate::ResponseDisposition::cancel;
    session->dataTask(url("song.mp3"))->resume();
    waitFor([&] { return recorder->events.size() == 2; }, "the cancelled end");
    // Refusing the response ends the task like a cancel, with -999 for NSURLErrorCancelled, and no
    // data event comes between.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"response 200", "complete -999"}));
}

TEST_F(URLSessionTest, InvalidatedSessionCancelsAndRefusesTasks) {
    route("GET", "/slow", "late");
    stub->setFault("", "/slow", lvt::stub::Fault::delay(5));
    struct Invalid : URLSessionDelegate {
        void didBecomeInvalidWithError(const std::shared_ptr<URLSession>&,
                                       const std::optional<NSError>&) override {
            ++count;
        }
        int count = 0;
    };
    auto delegate = std::make_shared<Invalid>();
    auto session = URLSession::make({}, delegate);
    auto running = send(session, URLRequest(url("slow")));
    session->invalidateAndCancel();
    // A task made after the invalidation is not dropped silently: its completion still comes, with
    // the same error as the task that was cut off.
    auto refused = send(session, URLRequest(url("slow")));
    // The delegate hears of the invalidation as well as the tasks' ends, and the wait needs all
    // three.
    waitFor([&] { return running->calls && refused->calls && delegate->count == 1; },
            "both ends and invalidation");
    EXPECT_EQ(running->code(), NSURLErrorCancelled);
    EXPECT_EQ(refused->code(), NSURLErrorCancelled);
}

TEST(URLErrorTable, TransferResultsMapOntoURLErrorCodes) {
    // Being offline changes the outcome for results 6 and 7 only, the lookup and the connect. So 7
    // gives cannot-connect when online and not-connected when offline, while 28 stays a time-out
    // either way. A number that is not in the table, here 9999, gives the unknown error.
    struct Case {
        int result;  // the transfer library's numeric result code
        bool offline;
        long code;
    } cases[] = {
        {0, false, 0},
        {28, false, NSURLErrorTimedOut},            // operation timed out
        {7, false, NSURLErrorCannotConnectToHost},  // could not connect
        {7, true, NSURLErrorNotConnectedToInternet},
        {6, false, NSURLErrorCannotFindHost},  // could not resolve host
        {6, true, NSURLErrorNotConnectedToInternet},
        {56, false, NSURLErrorNetworkConnectionLost},       // receive error
        {55, false, NSURLErrorNetworkConnectionLost},       // send error
        {52, false, NSURLErrorNetworkConnectionLost},       // got nothing
        {18, false, NSURLErrorNetworkConnectionLost},       // partial file
        {28, true, NSURLErrorTimedOut},                     // offline changes only lookups and connects
        {42, false, NSURLErrorCancelled},                   // aborted
        {60, false, NSURLErrorServerCertificateUntrusted},  // peer failed verification
        {35, false, NSURLErrorSecureConnectionFailed},      // TLS handshake
        {1, false, NSURLErrorUnsupportedURL},
        {47, false, NSURLErrorHTTPTooManyRedirects},
        {8, false, NSURLErrorBadServerResponse},
        {23, false, NSURLErrorCannotWriteToFile},
        {9999, false, NSURLErrorUnknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(urlErrorCodeForTransferResult(c.result, c.offline), c.code) << c.result << " " << c.offline;
    }
    EXPECT_EQ(makeURLError(NSURLErrorTimedOut).domain, "NSURLErrorDomain");
}

TEST(HTTPURLResponseFields, ContentTypeAndLength) {
    // Field names match in any case. The MIME type is cut at the semicolon and put in lower case,
    // and the charset loses its quotes and capitals, so "UTF-8" becomes utf-8. A negative length
    // is treated like a missing one, as unknown.
    struct Case {
        std::vector<std::pair<std::string, std::string>> headers;
        std::optional<std::string> mime;
        std::optional<std::string> charset;
        std::int64_t length;
    } cases[] = {
        {{{"content-type", "Application/JSON; Charset=\"UTF-8\""}, {"Content-Length", "12"}},
         "application/json",
         "utf-8",
         12},
        {{{"Content-Type", "audio/mpeg"}}, "audio/mpeg", std::nullopt, NSURLResponseUnknownLength},
        {{{"Content-Length", "-3"}}, std::nullopt, std::nullopt, NSURLResponseUnknownLength},
        {{}, std::nullopt, std::nullopt, NSURLResponseUnknownLength},
    };
    for (const auto& c : cases) {
        // The URL only fills a required argument; nothing is sent to it.
        HTTPURLResponse response(*URL::fromString("http://h/"), 200, c.headers);
        EXPECT_EQ(response.mimeType(), c.mime);
        EXPECT_EQ(response.textEncodingName(), c.charset);
        EXPECT_EQ(response.expectedContentLength(), c.length);
    }
}

}  // namespace

namespace {

TEST_F(URLSessionTest, SuspendedTransferDoesNotTimeOutAndGoesOnWhenResumed) {
    std::string media(60000, 'm');
    route("GET", "/song.mp3", media);
    // The body has to come slowly enough for the suspend to catch the transfer half-way.
    stub->setFault("", "/song.mp3", lvt::stub::Fault::trickle(30000));
    auto configuration = URLSessionConfiguration::defaultConfiguration();
    configuration.timeoutIntervalForRequest = 0.3;
    auto delegate = std::make_shared<ReceivingDelegate>();
    auto session = URLSession::make(configuration, delegate);
    auto task = session->dataTask(url("song.mp3"));
    task->resume();
    // Waiting for the first bytes makes this a pause in the middle of the body and not one before
    // the start.
    waitFor([&] { return delegate->received > 0; }, "the first bytes");
    task->suspend();
    EXPECT_EQ(task->state(), URLSessionTask::State::suspended);
    // The wait would stop early if the transfer ended, so a wrong time-out is seen at once. With
    // 0.3 s allowed and 0.8 s of silence, a clock that kept running would have struck.
    Foundation::RunLoop::main().runUntil([&] { return delegate->done; }, 0.8);  // longer than the time-out
    EXPECT_FALSE(delegate->done);
    task->resume();
    waitFor([&] { return delegate->done; }, "the transfer to end");
    EXPECT_FALSE(delegate->error);
    // The exact count shows that the pause neither lost bytes nor brought any twice.
    EXPECT_EQ(delegate->received, media.size());
}

}  // namespace

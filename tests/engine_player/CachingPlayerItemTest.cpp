// The caching player item: partial answers from the growing buffer, failures, and a whole song played
// from the local service stub while it is downloaded.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "avfoundation/AVPlayer.h"
#include "avfoundation/NullAudioSink.h"
#include "engine/CachingPlayerItem.h"
#include "foundation/RunLoop.h"
#include "service-stub/ServiceStub.h"
#include "support/TestSupport.h"

namespace lvt {
namespace {

using namespace AVFoundation;
using Foundation::RunLoop;

// Keeps what the callbacks deliver, so that a test can wait on plain fields rather than check
// inside a callback.
struct Listener : CachingPlayerItemDelegate {
    void didFinishDownloadingData(CachingPlayerItem&, const std::string& bytes) override { data = bytes; }
    void didDownloadBytesSoFar(CachingPlayerItem&, std::int64_t soFar, std::int64_t) override {
        lastSoFar = soFar;
    }
    void downloadingFailedWith(CachingPlayerItem&, const Foundation::NSError& e) override {
        failures.push_back(e);
    }
    void playerItemReadyToPlay(CachingPlayerItem&) override { ++statusChanges; }
    // Empty until a whole download is delivered, which keeps "not finished yet" apart from a
    // finished download of no bytes.
    std::optional<std::string> data;
    std::int64_t lastSoFar = 0;
    std::vector<Foundation::NSError> failures;
    int statusChanges = 0;
};

class CachingPlayerItemTest : public ::testing::Test {
  protected:
    // A fatal assertion here stops the test body from running, but TearDown still runs; the
    // service is therefore made before it is started, so that TearDown has an object to stop.
    void SetUp() override {
        stub::ServiceStub::Options options;
        options.catalogue = lvt::testing::stubCatalogue();
        service = std::make_unique<stub::ServiceStub>(options);
        ASSERT_TRUE(service->start());
    }
    void TearDown() override { service->stop(); }

    // The path is joined straight onto baseUrl(), so it has no leading slash, while the fault for
    // the same file is set on a path that has one. Every item made here reports to the one
    // listener, so a test with two items finds the events of both in the same fields.
    std::shared_ptr<CachingPlayerItem> itemFor(const std::string& path) {
        auto item = CachingPlayerItem::make(*Foundation::URL::fromString(service->baseUrl() + path));
        item->setDelegate(listener);
        return item;
    }
    // A loading request as the player makes it, on the item's private URL.
    static std::shared_ptr<AVAssetResourceLoadingRequest> request(const CachingPlayerItem& item,
                                                                  std::int64_t offset, std::int64_t length,
                                                                  bool information = false) {
        auto url = *item.url().replacingScheme(CachingPlayerItem::cachingPlayerItemScheme);
        return std::make_shared<AVAssetResourceLoadingRequest>(Foundation::URLRequest(url), information,
                                                               offset, length, false);
    }
    // The default length leaves room for the furthest range asked for below, bytes 90000 to 90999.
    // It is text because it goes into a header; the delegate has to turn it into a number.
    static Foundation::HTTPURLResponse response(int status, const std::string& length = "100000") {
        return Foundation::HTTPURLResponse(*Foundation::URL::fromString("http://127.0.0.1/a.mp3"), status,
                                           {{"Content-Type", "audio/mpeg"}, {"Content-Length", length}});
    }
    // Takes the delegate's decision on a response and drops it, as no real task waits for it when
    // a test calls the delegate itself.
    static void allow(Foundation::URLSessionDelegate::ResponseDisposition) {}

    std::unique_ptr<stub::ServiceStub> service;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    AVAssetResourceLoader loader;
};

// Two ranges are asked for, 0 to 65535 and 90000 to 90999, and the buffer grows to 40000 and then
// to 85000 bytes. The first range is thus served in two steps and finished, while the second is
// never reached and stays pending until it is cancelled.
TEST_F(CachingPlayerItemTest, ARequestIsAnsweredAsFarAsTheBufferGoesAndFinishedWhenItIsWhole) {
    // The transfer itself is held back: the test feeds the buffer.
    service->setFault("GET", "/media/sample.mp3", stub::Fault::delay(30));
    auto item = itemFor("media/sample.mp3");
    auto& delegate = *item->resourceLoaderDelegate();
    auto whole = request(*item, 0, 65536, true);
    auto beyond = request(*item, 90000, 1000);
    ASSERT_TRUE(delegate.shouldWaitForLoadingOfRequestedResource(loader, whole));
    // The first request is what starts the download. Its session is kept here to show that the
    // second request joins it rather than opening another.
    const auto session = delegate.session();
    ASSERT_TRUE(session);
    ASSERT_TRUE(delegate.shouldWaitForLoadingOfRequestedResource(loader, beyond));
    EXPECT_EQ(delegate.session(), session) << "one download only";

    // The session callbacks are called directly, with null for the session and the task, so the
    // test decides when each part arrives.
    delegate.didReceiveResponse(nullptr, nullptr, response(200), allow);
    EXPECT_EQ(whole->contentInformationRequest()->contentType, "audio/mpeg");
    EXPECT_EQ(whole->contentInformationRequest()->contentLength, 100000);
    EXPECT_TRUE(whole->contentInformationRequest()->isByteRangeAccessSupported);

    // Bytes 0 to 39999 are now in the buffer. The first request takes them all and its offset
    // moves to 40000, the next byte it needs, which is 25536 short of its end.
    delegate.didReceiveData(nullptr, nullptr, std::string(40000, 'a'));
    EXPECT_EQ(whole->dataRequest()->currentOffset(), 40000);
    EXPECT_FALSE(whole->isFinished());
    // An offset counts from the start of the file, not of the request, so a request that has been
    // given nothing stands at its own first byte.
    EXPECT_EQ(beyond->dataRequest()->currentOffset(), 90000) << "nothing before the buffer reaches it";
    EXPECT_EQ(listener->lastSoFar, 40000);

    // The buffer now holds 40000 + 45000 = 85000 bytes: past the first request's end at 65536,
    // still short of the second's start at 90000.
    delegate.didReceiveData(nullptr, nullptr, std::string(45000, 'b'));
    EXPECT_EQ(whole->dataRequest()->currentOffset(), 65536) << "no more than it asked for";
    EXPECT_TRUE(whole->isFinished());
    EXPECT_EQ(beyond->dataRequest()->currentOffset(), 90000);
    EXPECT_FALSE(beyond->isFinished());
    // A finished request leaves the pending list, so only the one beyond the buffer is still
    // counted.
    EXPECT_EQ(delegate.pendingRequestCount(), 1u);

    delegate.didCancel(loader, beyond);
    EXPECT_EQ(delegate.pendingRequestCount(), 0u);
}

TEST_F(CachingPlayerItemTest, AnUnknownLengthIsLeftUnsetAndAFailureStatusFailsThePendingRequests) {
    // Holds the real reply back, so that the response made below is the one the delegate sees
    // first.
    service->setFault("GET", "/media/sample.mp3", stub::Fault::delay(30));
    auto item = itemFor("media/sample.mp3");
    auto& delegate = *item->resourceLoaderDelegate();
    auto first = request(*item, 0, 100, true);
    delegate.shouldWaitForLoadingOfRequestedResource(loader, first);
    // The same kind of response as response() makes, but without a Content-Length header.
    delegate.didReceiveResponse(
        nullptr, nullptr,
        Foundation::HTTPURLResponse(*Foundation::URL::fromString("http://127.0.0.1/a"), 200,
                                    {{"Content-Type", "audio/mpeg"}}),
        allow);
    // Zero is how an unknown length shows here; the response itself is still accepted.
    EXPECT_EQ(first->contentInformationRequest()->contentLength, 0);

    // No fault is set on this path, so the stub's own answer comes back through a real session,
    // unlike the hand-fed response above.
    auto missing = itemFor("media/none.mp3");
    auto pending = request(*missing, 0, 100);
    missing->resourceLoaderDelegate()->shouldWaitForLoadingOfRequestedResource(loader, pending);
    ASSERT_TRUE(lvt::testing::waitFor([&] { return !listener->failures.empty(); }, "the failure"));
    // The HTTP status becomes the code of the error that the delegate is given.
    EXPECT_EQ(listener->failures.front().code, 404);
    EXPECT_TRUE(pending->isFinished()) << "the request is finished with the error";
    // Whatever body came with the failure status must not be handed over as a finished song.
    EXPECT_FALSE(listener->data);
}

TEST_F(CachingPlayerItemTest, URLsWithoutASchemeAndRequestsWithoutAnOwnerAreRefused) {
    Foundation::NSError error;
    // Whether replacingScheme gives no URL or one with an empty scheme, make() gets a URL without
    // a scheme: value_or falls back to a relative path in the first case. It returns nothing and
    // puts the reason in the error.
    EXPECT_FALSE(CachingPlayerItem::make(Foundation::URL::fileURLWithPath("x").replacingScheme("").value_or(
                                             *Foundation::URL::fromString("/relative/path")),
                                         &error));
    EXPECT_EQ(error.localizedDescription, "Urls without a scheme are not supported");

    // Made on its own rather than taken from an item, so it has no owner to load for.
    CachingPlayerItem::ResourceLoaderDelegate orphan;
    auto lost = std::make_shared<AVAssetResourceLoadingRequest>(
        Foundation::URLRequest(*Foundation::URL::fromString("cachingPlayerItemScheme://h/a.mp3")), false, 0,
        10, false);
    // True says only that the delegate has taken the request over. The refusal shows in the
    // request, which is finished at once, and in the session that was never opened.
    EXPECT_TRUE(orphan.shouldWaitForLoadingOfRequestedResource(loader, lost));
    EXPECT_TRUE(lost->isFinished());
    EXPECT_FALSE(orphan.session());
}

TEST_F(CachingPlayerItemTest, ARequestWithoutADataRequestFailsAtOnce) {
    auto item = itemFor("media/sample.mp3");
    auto url = *item->url().replacingScheme(CachingPlayerItem::cachingPlayerItemScheme);
    // Built from the URL request alone, without an offset or length, it has no data request, as
    // the next assertion confirms.
    auto informationOnly = std::make_shared<AVAssetResourceLoadingRequest>(Foundation::URLRequest(url));
    ASSERT_EQ(informationOnly->dataRequest(), nullptr);
    EXPECT_TRUE(
        item->resourceLoaderDelegate()->shouldWaitForLoadingOfRequestedResource(loader, informationOnly));
    EXPECT_TRUE(informationOnly->isFinished());
    // The return value is true here too, so the error on the request is the one sign that it
    // failed.
    ASSERT_TRUE(informationOnly->error());
    EXPECT_EQ(informationOnly->error()->domain, "CachingPlayerItem");
    EXPECT_EQ(item->resourceLoaderDelegate()->pendingRequestCount(), 0u);
    EXPECT_FALSE(item->resourceLoaderDelegate()->session()) << "no download for it";
}

// Covers the whole path with nothing fed by hand: the player asks, the item downloads from the
// stub, and the listener gets the bytes that the player also decodes.
TEST_F(CachingPlayerItemTest, ASongPlaysToItsEndWhileItIsDownloadedWhole) {
    auto item = itemFor("media/sample.mp3");
    auto sink = std::make_shared<NullAudioSink>();
    auto player = std::make_shared<AVPlayer>(item);
    player->setAudioSink(sink);
    player->play();
    ASSERT_TRUE(lvt::testing::waitFor([&] { return listener->data.has_value(); }, "the whole download"));
    EXPECT_EQ(*listener->data, lvt::testing::readFixture("media/sample.mp3"));
    // Waited for separately, as the download and the player's readiness need not come in a fixed
    // order.
    ASSERT_TRUE(
        lvt::testing::waitFor([&] { return item->status() == AVPlayerItemStatus::readyToPlay; }, "ready"));
    EXPECT_GE(listener->statusChanges, 1);
    int ends = 0;
    // Observes this item alone, so the end of another item would not be counted.
    auto end = Foundation::NotificationCenter::defaultCenter().addObserver(
        AVPlayerItemDidPlayToEndTimeNotification, item.get(),
        [&](const Foundation::Notification&) { ++ends; });
    // The condition given to runUntil is always false, so each turn uses its full 0.01 s for
    // pending work before the clock moves on by 0.1 s. A hundred turns allow 10 s of media time
    // for a song of about 3 s.
    for (int i = 0; i < 100 && ends == 0; ++i) {
        RunLoop::main().runUntil([] { return false; }, 0.01);
        RunLoop::main().advance(0.1);
    }
    // Fails on no end at all, and also on an end announced twice within the last turn.
    EXPECT_EQ(ends, 1);
}

}  // namespace
}  // namespace lvt

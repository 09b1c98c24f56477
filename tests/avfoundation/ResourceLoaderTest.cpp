// A custom scheme whose bytes a resource-loader delegate gives.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "avfoundation/AVPlayer.h"
#include "avfoundation/AVURLAsset.h"
#include "avfoundation/NullAudioSink.h"
#include "foundation/RunLoop.h"
#include "support/TestSupport.h"

using namespace AVFoundation;
using Foundation::RunLoop;

namespace {

// Answers every request from a fixture in memory, at once or when told.
class MemoryLoader : public AVAssetResourceLoaderDelegate {
  public:
    explicit MemoryLoader(std::string bytes) : bytes_(std::move(bytes)) {}

    // Records the request even when it is refused, so a test can see that it was made. Returning
    // false refuses it; returning true without serving leaves it pending, which is how a test gets
    // a reader that waits.
    bool shouldWaitForLoadingOfRequestedResource(
        AVAssetResourceLoader&, const std::shared_ptr<AVAssetResourceLoadingRequest>& request) override {
        requests.push_back(request);
        if (!accept)
            return false;
        if (answerAtOnce)
            serve(*request);
        return true;
    }
    void didCancel(AVAssetResourceLoader&, const std::shared_ptr<AVAssetResourceLoadingRequest>&) override {
        ++cancels;
    }

    // The description of the resource is filled in only if the request asks for it. It comes
    // before the bytes, and finishLoading comes last, once the whole answer has been given.
    void serve(AVAssetResourceLoadingRequest& request) {
        if (auto* info = request.contentInformationRequest()) {
            info->contentType = "public.mp3";
            info->contentLength = static_cast<std::int64_t>(bytes_.size());
            info->isByteRangeAccessSupported = true;
        }
        auto* data = request.dataRequest();
        const auto offset = static_cast<std::size_t>(data->requestedOffset());
        // Cuts the answer at the end of the resource. Of 100 bytes, a request for 80 at offset 40
        // gets 60, and one at offset 100 gets none.
        const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(data->requestedLength()),
                                                         offset < bytes_.size() ? bytes_.size() - offset : 0);
        data->respond(reinterpret_cast<const std::uint8_t*>(bytes_.data()) + offset, length);
        request.finishLoading();
    }

    bool accept = true;
    bool answerAtOnce = true;
    int cancels = 0;
    // Shared ownership keeps the requests alive after the item is gone, so their state can still
    // be checked.
    std::vector<std::shared_ptr<AVAssetResourceLoadingRequest>> requests;

  private:
    std::string bytes_;
};

// The delegate is set before the item exists, so it is in place for the first read.
std::shared_ptr<AVPlayerItem> loaderItem(const std::shared_ptr<MemoryLoader>& loader) {
    auto asset =
        std::make_shared<AVURLAsset>(*Foundation::URL::fromString("cachingPlayerItemScheme://host/a.mp3"));
    asset->resourceLoader()->setDelegate(loader);
    return std::make_shared<AVPlayerItem>(asset);
}

TEST(ResourceLoader, ReadsOfACustomSchemeAreAnsweredByTheDelegate) {
    auto loader = std::make_shared<MemoryLoader>(lvt::testing::readFixture("media/sample.mp3"));
    auto sink = std::make_shared<NullAudioSink>();
    auto item = loaderItem(loader);
    auto player = std::make_shared<AVPlayer>(item);
    player->setAudioSink(sink);
    player->play();
    ASSERT_TRUE(lvt::testing::waitFor([&] { return item->isPlaybackLikelyToKeepUp(); }, "ready"));
    ASSERT_FALSE(loader->requests.empty());
    EXPECT_TRUE(loader->requests.front()->contentInformationRequest())
        << "the first request asks what the resource is";
    // The URL reaches the delegate as it was written, with the capitals of its scheme kept.
    EXPECT_EQ(loader->requests.front()->request().url().absoluteString(),
              "cachingPlayerItemScheme://host/a.mp3");
    EXPECT_EQ(loader->requests.front()->dataRequest()->requestedOffset(), 0);
    EXPECT_NEAR(CoreMedia::CMTimeGetSeconds(item->duration()), 3.0, 0.1);

    RunLoop::main().advance(4);
    ASSERT_TRUE(lvt::testing::waitFor([&] { return sink->finishedItems() == 1; }, "all the sound"));
    // About 3 s * 22050 = 66150 frames, give or take 1152.
    EXPECT_NEAR(static_cast<double>(sink->framesWritten()),
                CoreMedia::CMTimeGetSeconds(item->duration()) * 22050, 1152);
}

TEST(ResourceLoader, FreeingTheItemCancelsTheRequestItWaitsFor) {
    auto loader = std::make_shared<MemoryLoader>(lvt::testing::readFixture("media/sample.mp3"));
    // Left unanswered, the first request keeps the item waiting until it is freed.
    loader->answerAtOnce = false;
    auto item = loaderItem(loader);
    auto player = std::make_shared<AVPlayer>(item);
    player->play();
    ASSERT_TRUE(lvt::testing::waitFor([&] { return !loader->requests.empty(); }, "a request"));
    // The player shares ownership of the item, so both pointers have to go before the item can be
    // freed.
    player.reset();
    item.reset();
    // Lets the main loop finish what is queued on it before the cancellations are counted.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(loader->cancels, 1);
    EXPECT_TRUE(loader->requests.front()->isCancelled());
}

TEST(ResourceLoader, ARefusedRequestOrAMissingDelegateFailsTheItem) {
    // The bytes may be empty because a refused request is not served.
    auto loader = std::make_shared<MemoryLoader>("");
    loader->accept = false;
    for (bool withDelegate : {true, false}) {
        SCOPED_TRACE(withDelegate);
        // The second round builds its item straight from the URL, so no delegate is set for a
        // scheme that needs one. Both rounds must end in a failed item with an error, not in an
        // endless wait.
        auto item = withDelegate
                        ? loaderItem(loader)
                        : std::make_shared<AVPlayerItem>(*Foundation::URL::fromString("custom://host/a.mp3"));
        auto player = std::make_shared<AVPlayer>(item);
        player->play();
        ASSERT_TRUE(lvt::testing::waitFor([&] { return item->status() == AVPlayerItemStatus::failed; },
                                          "the failure"));
        EXPECT_TRUE(item->error());
    }
}

}  // namespace

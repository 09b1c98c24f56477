// The image loader under load: 2,000 distinct covers from the stub, some asked for twice and some let
// go, with a small memory cache and few transfers at once.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FileManager.h"
#include "imageloader/RemoteImageLoader.h"
#include "service-stub/ServiceStub.h"
#include "support/TestSupport.h"

namespace {

TEST(ImageLoad, TwoThousandCoversStayWithinTheLimits) {
    lvt::stub::ServiceStub::Options stubOptions;
    lvt::stub::ServiceStub stub(stubOptions);
    ASSERT_TRUE(stub.start());
    const std::string cover = lvt::testing::readFixture("engine/cover-40x30.png");
    stub.addRoute(lvt::stub::Route::withBody("GET", "/covers/*", cover, 200, "image/png"));
    // Each reply takes a little while, so that transfers overlap.
    stub.setFault("GET", "/covers/*", lvt::stub::Fault::delay(0.004));

    const auto oneCover = ImageLoader::MemoryImageCache::costOf(*UIKit::UIImage::fromData(cover));
    ImageLoader::RemoteImageLoader::Options options;
    options.diskFolder = Foundation::FileManager::defaultManager().cachesDirectory() / "LoadTest";
    options.memoryCostLimit = 50 * oneCover;
    options.maximumTransfers = 4;
    auto loader = ImageLoader::RemoteImageLoader::make(options);

    constexpr int covers = 2000;
    std::map<int, int> ended;  // request number: times its completion ran
    int images = 0;
    bool cacheOverLimit = false;
    std::size_t mostRunning = 0;
    std::vector<ImageLoader::RemoteImageLoader::Token> letGo;
    int requests = 0;
    for (int i = 0; i < covers; ++i) {
        const auto url =
            *Foundation::URL::fromString(stub.baseUrl() + "covers/" + std::to_string(i) + ".png");
        // Every fifth cover is asked for twice; every tenth first request is let go.
        for (int again = 0; again < (i % 5 == 0 ? 2 : 1); ++again) {
            const int number = requests++;
            const auto token = loader->loadImage(url, [&, number](auto image, auto) {
                ++ended[number];
                images += image != nullptr;
                cacheOverLimit =
                    cacheOverLimit || loader->memoryCache().totalCost() > options.memoryCostLimit;
                mostRunning = std::max(mostRunning, loader->runningTransferCount());
            });
            if (i % 10 == 3 && again == 0)
                letGo.push_back(token);
            mostRunning = std::max(mostRunning, loader->runningTransferCount());
        }
    }
    for (const auto token : letGo)
        loader->cancel(token);
    const int expected = requests - static_cast<int>(letGo.size());

    ASSERT_TRUE(lvt::testing::waitFor(
        [&] { return static_cast<int>(ended.size()) == expected && loader->pendingCount() == 0; },
        "every cover", 120));
    for (const auto& [number, times] : ended)
        EXPECT_EQ(times, 1) << "request " << number;
    EXPECT_EQ(images, expected);
    EXPECT_FALSE(cacheOverLimit);
    EXPECT_LE(loader->memoryCache().totalCost(), options.memoryCostLimit);
    EXPECT_LE(mostRunning, options.maximumTransfers);
    EXPECT_LE(stub.peakConcurrentRequests(), options.maximumTransfers);
    EXPECT_EQ(loader->runningTransferCount(), 0u);
    // One transfer per cover still wanted; the ones let go before their turn never went out.
    EXPECT_LE(stub.requestCount(), static_cast<std::size_t>(covers));
    EXPECT_GE(stub.requestCount(), static_cast<std::size_t>(covers - static_cast<int>(letGo.size())));
    stub.stop();
}

}  // namespace

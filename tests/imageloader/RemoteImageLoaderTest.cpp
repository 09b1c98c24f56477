/*
 * Tests the image loader against a local HTTP stub, following a request through the memory cache,
 * the disk cache and the network to the view that asked. The fixture serves two covers; its
 * helpers count the requests that reached the stub and tell a loaded image from the placeholder.
 * Several tests delay a route so that they can act in the middle of a transfer, and then wait for
 * a condition instead of a fixed time. The last two tests need no server: they cover pictures made
 * by a decode function, which go into the same memory cache.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "imageloader/RemoteImageLoader.h"
#include "service-stub/ServiceStub.h"
#include "support/TestSupport.h"
#include "uikit/UIImageView.h"

using namespace ImageLoader;
using Foundation::URL;
using lvt::testing::waitFor;
using UIKit::UIImage;
using UIKit::UIImageView;

namespace {

// A stub serving two covers (3x2 PNG and a JPEG) and a placeholder of another size.
class ImageLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        stub = std::make_unique<lvt::stub::ServiceStub>(lvt::stub::ServiceStub::Options{});
        // A stub that did not start ends the set-up here, before any route is added.
        ASSERT_TRUE(stub->start());
        serve("/covers/a.png", lvt::testing::readFixture("uikit/pixels.png"), "image/png");
        serve("/covers/b.jpg", lvt::testing::readFixture("uikit/photo.jpg"), "image/jpeg");
        placeholder = UIImage::filled({7, 7}, UIKit::UIColor::black());
        cellImage = UIKit::make<UIImageView>();
    }
    void TearDown() override { stub->stop(); }

    void serve(const std::string& path, std::string body, const std::string& type, int status = 200) {
        stub->addRoute(lvt::stub::Route::withBody("GET", path, std::move(body), status, type));
    }
    // The base URL ends in a slash, so the path gives up its own: "/covers/a.png" is appended as
    // "covers/a.png". The optional is dereferenced without a check, so the path has to make a
    // valid URL.
    URL url(const std::string& path) const { return *URL::fromString(stub->baseUrl() + path.substr(1)); }
    // Counts arrivals at the stub, so a cache hit or a shared transfer adds nothing.
    std::size_t requestsFor(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& r : stub->requests())
            n += r.path == path ? 1 : 0;
        return n;
    }
    // Makes a loader separate from the shared one, with its files in the named folder. Two loaders
    // given the same name have only those files in common, which is how a restart is imitated.
    std::shared_ptr<RemoteImageLoader> loaderIn(const std::string& folder) const {
        RemoteImageLoader::Options options;
        options.diskFolder = Foundation::FileManager::defaultManager().cachesDirectory() / folder;
        return RemoteImageLoader::make(options);
    }
    // Compares pointers: an image is anything but the placeholder object itself, and a view with
    // no image counts as showing none.
    bool showsImage(const std::shared_ptr<UIImageView>& view) const {
        return view->image() && view->image() != placeholder;
    }

    std::unique_ptr<lvt::stub::ServiceStub> stub;
    std::shared_ptr<UIImage> placeholder;
    std::shared_ptr<UIImageView> cellImage;
};

}  // namespace

TEST_F(ImageLoaderTest, PlaceholderFirstThenTheImageAndASecondRequestHitsMemory) {
    // The free function setImage() goes through this shared loader, so its lists describe the
    // calls made below.
    auto loader = RemoteImageLoader::shared();
    setImage(cellImage, url("/covers/a.png"), placeholder);
    EXPECT_EQ(cellImage->image(), placeholder) << "the placeholder shows at once";
    ASSERT_TRUE(waitFor([&] { return showsImage(cellImage); }, "the cover"));
    EXPECT_EQ(cellImage->image()->size().width, 3);
    EXPECT_EQ(loader->imageURL(cellImage), stub->baseUrl() + "covers/a.png");

    auto other = UIKit::make<UIImageView>();
    setImage(other, url("/covers/a.png"), placeholder);
    EXPECT_EQ(other->image(), cellImage->image()) << "a memory hit is shown before the call returns";
    EXPECT_EQ(requestsFor("/covers/a.png"), 1u);
    // One entry after two requests, because the list holds addresses sent to the network and a
    // memory hit is not sent.
    EXPECT_EQ(loader->requestedURLs(), std::vector<std::string>{stub->baseUrl() + "covers/a.png"});
}

TEST_F(ImageLoaderTest, AnImageSurvivesARestartThroughTheDiskCache) {
    {
        // The inner scope lets go of the first loader before the second is made, so the image has
        // to come from the files on disk.
        auto first = loaderIn("Images");
        first->setImage(cellImage, url("/covers/b.jpg"), placeholder);
        ASSERT_TRUE(waitFor([&] { return showsImage(cellImage); }, "the first download"));
        // The file must be there before the second loader starts; otherwise that one would
        // download the cover again and the stub would count 2.
        EXPECT_TRUE(first->diskCache().contains(stub->baseUrl() + "covers/b.jpg"));
    }
    auto restarted = loaderIn("Images");
    auto view = UIKit::make<UIImageView>();
    restarted->setImage(view, url("/covers/b.jpg"), placeholder);
    EXPECT_EQ(view->image(), placeholder) << "the disk is read off the main thread";
    ASSERT_TRUE(waitFor([&] { return showsImage(view); }, "the image from disk"));
    EXPECT_EQ(requestsFor("/covers/b.jpg"), 1u);
    EXPECT_TRUE(restarted->requestedURLs().empty());
}

TEST_F(ImageLoaderTest, AReusedCellShowsOnlyItsNewestURL) {
    // The delay makes the first address finish after the second, the order in which an old image
    // could overwrite a newer one.
    stub->setFault("GET", "/covers/a.png", lvt::stub::Fault::delay(0.3));
    auto loader = RemoteImageLoader::shared();
    // Someone else still wants the slow image, so its transfer goes on and ends after the fast one.
    auto slow = loader->fetch(url("/covers/a.png"));
    setImage(cellImage, url("/covers/a.png"), placeholder);
    setImage(cellImage, url("/covers/b.jpg"), placeholder);
    ASSERT_TRUE(waitFor([&] { return showsImage(cellImage); }, "the newer cover"));
    // Kept now, before the slow transfer ends, so that the same object can be compared afterwards.
    auto newer = cellImage->image();
    ASSERT_TRUE(waitFor([&] { return slow.isCompleted(); }, "the older cover"));
    EXPECT_TRUE(slow.isSucceeded());
    // Lets the main loop work off what is still queued. Without this, the check below could pass
    // merely because the late image had not been delivered yet.
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(cellImage->image(), newer);
    // Confirms that the two addresses gave different objects, so the check above really tells them
    // apart.
    EXPECT_NE(cellImage->image(), slow.result());

    // Reused for a row without a cover: the late image never lands either.
    stub->setFault("GET", "/covers/b.jpg", lvt::stub::Fault::delay(0.3));
    // Both caches may hold the second cover from the first half. Left there, it would be found
    // without a transfer, and the delay would have no effect.
    loader->memoryCache().removeAll();
    loader->diskCache().removeAll();
    auto row = UIKit::make<UIImageView>();
    auto keep = loader->fetch(url("/covers/b.jpg"));
    setImage(row, url("/covers/b.jpg"), placeholder);
    // A blank address puts the placeholder back and clears the address remembered for the view, so
    // the late cover finds no view that wants it.
    setImage(row, "   ", placeholder);
    ASSERT_TRUE(waitFor([&] { return keep.isCompleted(); }, "the cover of the earlier row"));
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(row->image(), placeholder);
    EXPECT_EQ(loader->imageURL(row), std::nullopt);
}

TEST_F(ImageLoaderTest, ACellThatMovesOnCancelsATransferNobodyElseWaitsFor) {
    stub->setFault("GET", "/covers/a.png", lvt::stub::Fault::delay(0.3));
    auto loader = RemoteImageLoader::shared();
    setImage(cellImage, url("/covers/a.png"), placeholder);
    // The transfer has to be under way first; otherwise the test would only show that a replaced
    // request is not started.
    ASSERT_TRUE(waitFor([&] { return loader->requestedURLs().size() == 1; }, "the transfer to start"));
    setImage(cellImage, std::optional<URL>{}, placeholder);
    // No fetch() holds this address as in the test above, so the pending entry goes as soon as the
    // view moves on, without waiting for the delayed answer.
    EXPECT_EQ(loader->pendingCount(), 0u);
    EXPECT_EQ(cellImage->image(), placeholder);
}

TEST_F(ImageLoaderTest, ViewsAskingForOneURLShareOneTransfer) {
    // Keeps the first transfer open while the other two views ask for the same address.
    stub->setFault("GET", "/covers/a.png", lvt::stub::Fault::delay(0.1));
    std::vector<std::shared_ptr<UIImageView>> views;
    for (int i = 0; i < 3; ++i) {
        views.push_back(UIKit::make<UIImageView>());
        setImage(views.back(), url("/covers/a.png"), placeholder);
    }
    ASSERT_TRUE(waitFor([&] { return showsImage(views[0]) && showsImage(views[1]) && showsImage(views[2]); },
                        "every view"));
    EXPECT_EQ(requestsFor("/covers/a.png"), 1u);
}

TEST_F(ImageLoaderTest, AViewGivenItsURLAgainKeepsItsTransfer) {
    // Leaves time to repeat the request while its transfer is still running.
    stub->setFault("GET", "/covers/a.png", lvt::stub::Fault::delay(0.2));
    auto loader = RemoteImageLoader::shared();
    setImage(cellImage, url("/covers/a.png"), placeholder);
    ASSERT_TRUE(waitFor([&] { return loader->requestedURLs().size() == 1; }, "the transfer to start"));
    setImage(cellImage, url("/covers/a.png"), placeholder);  // a table reload configures the cell again
    ASSERT_TRUE(waitFor([&] { return showsImage(cellImage); }, "the cover"));
    // Cancelling and starting over would show as a second request, either in this list or in the
    // stub's count.
    EXPECT_EQ(loader->requestedURLs().size(), 1u);
    EXPECT_EQ(requestsFor("/covers/a.png"), 1u);
}

TEST_F(ImageLoaderTest, FailuresKeepThePlaceholderAndAreNotCached) {
    // The two error statuses come with a valid PNG, so the status alone has to cause the failure.
    // The two rows with status 200 do the opposite: the answer is fine, but the body is no image.
    struct Case {
        const char* path;
        int status;
        std::string body;
    };
    const std::string png = lvt::testing::readFixture("uikit/pixels.png");
    const std::vector<Case> cases = {
        {"/covers/missing.png", 404, png},
        {"/covers/error.png", 500, png},
        {"/covers/text.png", 200, "<html>not an image</html>"},
        {"/covers/empty.png", 200, ""},
    };
    auto loader = RemoteImageLoader::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        serve(c.path, c.body, "image/png", c.status);
        auto view = UIKit::make<UIImageView>();
        std::optional<Foundation::NSError> error;
        // The error is the signal to wait for, since the view keeps its placeholder and nothing
        // visible tells that the request has ended.
        setImage(view, url(c.path), placeholder, [&](auto, auto e) { error = e; });
        ASSERT_TRUE(waitFor([&] { return error.has_value(); }, "the failure"));
        EXPECT_EQ(view->image(), placeholder);
        // A failure must leave no entry in either cache, or a later request for the address would
        // find it there and not try again.
        EXPECT_FALSE(loader->diskCache().contains(url(c.path).absoluteString()));
        EXPECT_FALSE(loader->memoryCache().contains(url(c.path).absoluteString()));
    }
    stub->setFault("GET", "/covers/a.png", lvt::stub::Fault::drop());
    // Without a view or a callback, the failure is reported by the task, which ends as faulted.
    auto task = loader->fetch(url("/covers/a.png"));
    ASSERT_TRUE(waitFor([&] { return task.isCompleted(); }, "the dropped connection"));
    EXPECT_TRUE(task.isFaulted());
}

// A session of many distinct covers (each view gone once shown): what the loader keeps of them stays
// bounded, the list of addresses sent holding only the last ones.
TEST_F(ImageLoaderTest, ManyDistinctAddressesLeaveOnlyTheLastFewListed) {
    auto loader = loaderIn("Many");
    // With 20 more than the list keeps, the entries song-0 to song-19 must have dropped out, and
    // song-20 is the first one left.
    const std::size_t count = RemoteImageLoader::requestedURLsKept + 20;
    std::size_t done = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Goes out of scope at the end of each turn, while its request is still on the way.
        auto view = UIKit::make<UIImageView>();
        // The callback ignores its arguments, so it would count an image and a failure alike; 0 at
        // the end means that it was not called at all.
        loader->setImage(view, url("/covers/song-" + std::to_string(i) + ".png"), placeholder,
                         [&](auto, auto) { ++done; });
    }
    // Waits for the pending count, because with the views gone no callback signals the end.
    ASSERT_TRUE(waitFor([&] { return loader->pendingCount() == 0; }, "every transfer to end"));
    EXPECT_EQ(done, 0u) << "views gone are never given an image";
    const auto& listed = loader->requestedURLs();
    ASSERT_EQ(listed.size(), RemoteImageLoader::requestedURLsKept);
    EXPECT_EQ(listed.front(), url("/covers/song-20.png").absoluteString());
    EXPECT_EQ(listed.back(), url("/covers/song-" + std::to_string(count - 1) + ".png").absoluteString());
}

TEST_F(ImageLoaderTest, BlankOrUnusableAddressesNeverReachTheNetwork) {
    // Blank text, a host with a space in it, a relative path and two schemes other than HTTP: each
    // has to be turned away before a request is made.
    for (const std::string text : {"", "   \n", "http://bad host/a.png", "covers/a.png",
                                   "ftp://127.0.0.1/a.png", "file:///etc/passwd"}) {
        SCOPED_TRACE(text);
        auto view = UIKit::make<UIImageView>();
        setImage(view, text, placeholder);
        Foundation::RunLoop::main().runUntilIdle();
        EXPECT_EQ(view->image(), placeholder);
    }
    // Checked from both ends: the loader lists no address as sent, and the stub has seen no
    // request.
    EXPECT_TRUE(RemoteImageLoader::shared()->requestedURLs().empty());
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(ImageLoaderTest, FetchGivesTheImageAsATask) {
    auto task = RemoteImageLoader::shared()->fetch(url("/covers/b.jpg"));
    ASSERT_TRUE(waitFor([&] { return task.isCompleted(); }, "the artwork"));
    // An ASSERT, because the next line reads a result that only a successful task has.
    ASSERT_TRUE(task.isSucceeded());
    EXPECT_GT(task.result()->size().width, 0);
}

// Pictures of this device share the memory cache with the remote ones: decoded once for each size,
// scaled down to fit it with their proportions, and the least recently used go first when the limit in
// bytes is reached.
TEST(LocalImages, AreDecodedOnceForEachSizeScaledToFitAndShareTheCachesLimit) {
    RemoteImageLoader::Options options;
    options.diskFolder = Foundation::FileManager::defaultManager().cachesDirectory() / "local";
    // The cache counts 8 bytes a pixel, so a picture of 20 x 10 costs 1600 and the limit is 4800.
    options.memoryCostLimit = 3 * 20 * 10 * 8;  // three pictures of 20 x 10 pixels
    auto loader = RemoteImageLoader::make(options);
    int decoded = 0;
    // Counting the calls makes a cache hit visible as an unchanged number. The picture is 80 x 40;
    // to fit 20 x 20 it is scaled by 20 / 80 = 1/4, which gives 20 x 10.
    const auto decode = [&] {
        ++decoded;
        return UIImage::filled({80, 40}, UIKit::UIColor::white());
    };
    const auto small = loader->localImage("file:/a.png", UIKit::CGSize{20, 20}, decode);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->cgImage()->width(), 20);
    EXPECT_EQ(small->cgImage()->height(), 10);
    // The same key and size give the same object, without another call of decode.
    EXPECT_EQ(loader->localImage("file:/a.png", UIKit::CGSize{20, 20}, decode), small);
    EXPECT_EQ(decoded, 1);
    EXPECT_EQ(loader->memoryCache().totalCost(), 20u * 10u * 8u);

    loader->localImage("file:/b.png", UIKit::CGSize{20, 20}, decode);
    loader->localImage("file:/c.png", UIKit::CGSize{20, 20}, decode);
    loader->localImage("file:/a.png", UIKit::CGSize{20, 20}, decode);  // a is now the most recent
    // A fourth picture would bring the cost to 6400, over the limit of 4800, so one has to go.
    loader->localImage("file:/d.png", UIKit::CGSize{20, 20}, decode);
    // One decoding each for a, b, c and d; the repeated requests for a were hits.
    EXPECT_EQ(decoded, 4);
    // The cache key is made of the address and the size, so a lookup has to use the 20 x 20 of the
    // requests.
    const auto has = [&](const char* key) {
        return loader->memoryCache().contains(RemoteImageLoader::localImageKey(key, UIKit::CGSize{20, 20}));
    };
    EXPECT_TRUE(has("file:/a.png"));
    EXPECT_FALSE(has("file:/b.png")) << "the least recently used";
    EXPECT_TRUE(has("file:/c.png"));
    EXPECT_TRUE(has("file:/d.png"));

    // Without a size the picture is not scaled. It costs 80 * 40 * 8 = 25600, so it is returned
    // but not stored, and the three pictures in the cache stay.
    const auto whole = loader->localImage("file:/e.png", std::nullopt, decode);
    EXPECT_EQ(whole->cgImage()->width(), 80) << "as decoded, and larger than the whole limit: not kept";
    EXPECT_EQ(loader->memoryCache().count(), 3u);
    // A decode function that gives null makes the result null and adds no entry.
    EXPECT_EQ(loader->localImage("file:/none.png", UIKit::CGSize{20, 20}, [] { return nullptr; }), nullptr);
    EXPECT_EQ(loader->memoryCache().count(), 3u);
}

// Pictures of this device made on the work queue: the placeholder meanwhile, one decoding for the
// requests of one key and size, a decoding nobody waits for any more skipped, and "none for good"
// remembered, so that its source is not read again.
TEST(LocalImages, MadeOnTheWorkQueueAreSharedSkippedWhenUnwantedAndNoneIsRemembered) {
    RemoteImageLoader::Options options;
    options.diskFolder = Foundation::FileManager::defaultManager().cachesDirectory() / "local-async";
    auto loader = RemoteImageLoader::make(options);
    // Atomic, because decode raises it on the work queue while the test reads it on its own
    // thread.
    std::atomic<int> decoded = 0;
    const auto decode = [&]() -> RemoteImageLoader::LocalPicture {
        ++decoded;
        return UIImage::filled({80, 40}, UIKit::UIColor::white());
    };
    // The count of pending requests tells when the work is over; a skipped decoding gives no other
    // sign.
    const auto idle = [&] { return loader->pendingLocalCount() == 0; };
    const auto placeholder = UIImage::filled({7, 7}, UIKit::UIColor::black());
    auto first = UIKit::make<UIImageView>();
    auto second = UIKit::make<UIImageView>();
    std::vector<std::shared_ptr<UIImage>> delivered;
    loader->setLocalImage(first, "file:/a.png", UIKit::CGSize{20, 20}, decode, placeholder,
                          [&](std::shared_ptr<UIImage> image) { delivered.push_back(image); });
    loader->setLocalImage(second, "file:/a.png", UIKit::CGSize{20, 20}, decode, placeholder);
    // Unlike localImage(), the call does not wait for the decoding, so both views show the
    // placeholder for now.
    EXPECT_EQ(first->image(), placeholder);
    EXPECT_EQ(second->image(), placeholder);
    ASSERT_TRUE(waitFor(idle, "the decoding"));
    ASSERT_NE(first->image(), placeholder);
    EXPECT_EQ(first->image()->cgImage()->width(), 20);
    EXPECT_EQ(second->image(), first->image());
    EXPECT_EQ(decoded, 1) << "one decoding for both views";
    // The callback belongs to the first view's request alone, so the shared decoding calls it once
    // and not once for each view.
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], first->image());

    // Given another picture before its decoding's turn, the view shows only the later one; the earlier
    // decoding, waited for by nobody, is not done at all (both wait behind a blocked queue).
    std::promise<void> release;
    // A shared_future can be copied, and so can a lambda that captures it; a plain future would
    // make the lambda move-only.
    auto gate = release.get_future().share();
    // Holds up the work queue until release is set, so that the next two requests are both still
    // waiting when the second replaces the first.
    loader->loadLocalImage("file:/gate.png", std::nullopt,
                           [gate]() -> RemoteImageLoader::LocalPicture {
                               gate.wait();
                               return nullptr;
                           },
                           {});
    // Can restart here because the earlier decoding is over and the function that blocks the queue
    // does not touch the counter.
    decoded = 0;
    loader->setLocalImage(first, "file:/b.png", UIKit::CGSize{20, 20}, decode, placeholder);
    // The other size tells the two results apart: the 80 x 40 picture becomes 10 wide here, where
    // the replaced request would give 20.
    loader->setLocalImage(first, "file:/c.png", UIKit::CGSize{10, 10}, decode, placeholder);
    // Has to come after both requests. Released earlier, the queue could decode the first picture
    // while the view still wanted it, and the count would be 2.
    release.set_value();
    ASSERT_TRUE(waitFor(idle, "the decoding"));
    EXPECT_EQ(decoded, 1);
    EXPECT_EQ(first->image()->cgImage()->width(), 10);
    EXPECT_FALSE(loader->memoryCache().contains(
        RemoteImageLoader::localImageKey("file:/b.png", UIKit::CGSize{20, 20})));

    // None for good is remembered for every size; none for now is read again.
    struct Case {
        const char* key;
        bool forGood;
        // Expected reads over two requests with different sizes: 1 when the first null is final, 2
        // when the source has to be asked again.
        int decodings;
    };
    for (const Case& c : {Case{"media:/tagged.mp3", true, 1}, Case{"file:/missing.png", false, 2}}) {
        int reads = 0;
        const auto none = [&reads, forGood = c.forGood]() -> RemoteImageLoader::LocalPicture {
            ++reads;
            // The second member says whether the missing picture is final; it decides whether the
            // next request reads the source again.
            return {nullptr, forGood};
        };
        // Starts as the placeholder, so that a callback with null can be told from no callback at
        // all.
        std::shared_ptr<UIImage> got = placeholder;
        loader->loadLocalImage(c.key, UIKit::CGSize{20, 20}, none,
                               [&](std::shared_ptr<UIImage> image) { got = image; });
        ASSERT_TRUE(waitFor(idle, "the reading"));
        EXPECT_EQ(got, nullptr) << c.key;
        got = placeholder;
        // The size differs from the first request, so a loader that remembered the missing picture
        // separately for each size would read again and fail the count.
        loader->loadLocalImage(c.key, UIKit::CGSize{40, 40}, none,
                               [&](std::shared_ptr<UIImage> image) { got = image; });
        ASSERT_TRUE(waitFor(idle, "the reading"));
        EXPECT_EQ(got, nullptr) << c.key;
        EXPECT_EQ(reads, c.decodings) << c.key;
        // Only the final case is remembered under the key; after the other one the loader still
        // treats the picture as possible.
        EXPECT_EQ(loader->knownWithoutImage(c.key), c.forGood) << c.key;
    }
}

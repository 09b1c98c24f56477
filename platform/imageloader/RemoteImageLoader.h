#pragma once
// Remote images for image views. Setting a view's image from a URL shows the placeholder at once; the
// image comes later on the main thread, from the memory cache, else from the disk cache (in the app's
// caches folder), else from the network through the loader's own URL session. Reading the disk and
// decoding run on a background thread. Only 2xx replies whose body decodes as an image count; they are
// kept in both caches. A failure leaves the placeholder.
//
//   ImageLoader::setImage(cell->imgSong, "https://media.example.vn/cover.jpg", placeholder);
//
// A view shows only the image of the URL it was given last: a reused cell given another URL (or none)
// never receives the image of its earlier one. Requests for one URL share one transfer. No text without
// an http or https URL ever reaches the network.
//
// Pictures made on this device (a stored cover file, an artwork read from a media file) go through the
// same memory cache, at the size they are drawn (`localImage`): one limit in bytes holds every decoded
// picture of the app, the least recently used going first.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/NSError.h"
#include "foundation/URL.h"
#include "imageloader/DiskImageCache.h"
#include "imageloader/MemoryImageCache.h"
#include "imageloader/WorkQueue.h"
#include "network/URLSession.h"
#include "tasks/Task.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"

namespace ImageLoader {

class RemoteImageLoader : public std::enable_shared_from_this<RemoteImageLoader> {
  public:
    // The image, or none with the error.
    using Completion =
        std::function<void(std::shared_ptr<UIKit::UIImage>, std::optional<Foundation::NSError>)>;
    using Token = std::uint64_t;

    struct Options {
        std::filesystem::path diskFolder;
        std::size_t memoryCostLimit = 64u << 20;
        std::uintmax_t diskSizeLimit = 256u << 20;
        // Transfers running at once; later ones wait their turn, in order.
        std::size_t maximumTransfers = 6;
    };

    // The loader of the app: its disk cache is "<caches>/ImageCache". Remade by the process reset.
    static std::shared_ptr<RemoteImageLoader> shared();
    static std::shared_ptr<RemoteImageLoader> make(Options options);
    ~RemoteImageLoader();
    RemoteImageLoader(const RemoteImageLoader&) = delete;
    RemoteImageLoader& operator=(const RemoteImageLoader&) = delete;

    // Loads the image of `url`. What is known at once (an image in memory, a URL that is not http or
    // https) is delivered before the call returns, with token 0; otherwise later on the main thread.
    Token loadImage(const Foundation::URL& url, Completion completion);
    // The completion of `token` will not run; a transfer nobody waits for any more is cancelled (a
    // picture of this device, not decoded).
    void cancel(Token token);
    // The image of `url` as a task (fails with the loader's error).
    Tasks::Task<std::shared_ptr<UIKit::UIImage>> fetch(const Foundation::URL& url);

    // Shows `placeholder` (or the image, when in memory) in `view` and loads `url` into it. No URL
    // leaves the placeholder. `completion`, when given, runs after the view got the image or failed; it
    // does not run when the view was given another URL first.
    void setImage(const std::shared_ptr<UIKit::UIImageView>& view, const std::optional<Foundation::URL>& url,
                  std::shared_ptr<UIKit::UIImage> placeholder, Completion completion = {});
    // What a picture made on this device decodes to: the picture, or none; none for good (a media file
    // with tags but no artwork) is remembered, so that its source is not read again.
    struct LocalPicture {
        LocalPicture(std::nullptr_t = nullptr) {}
        LocalPicture(std::shared_ptr<UIKit::UIImage> picture, bool forGood = false)
            : image(std::move(picture)), noneForGood(!image && forGood) {}
        std::shared_ptr<UIKit::UIImage> image;
        bool noneForGood = false;
    };
    using LocalDecode = std::function<LocalPicture()>;
    using LocalCompletion = std::function<void(std::shared_ptr<UIKit::UIImage>)>;

    // A picture made on this device: `decode` makes it on first use (on this thread), and it is kept in
    // the memory cache under `key` and the size, scaled down to fit `pixels` with its proportions kept (as
    // decoded when it fits or without `pixels`). None when `decode` gives none; nothing is kept then,
    // unless it gave none for good.
    std::shared_ptr<UIKit::UIImage> localImage(const std::string& key, std::optional<UIKit::CGSize> pixels,
                                               const LocalDecode& decode);
    // The same picture made on the work queue: `decode` (and the scaling) run there, so they must use
    // only what they hold. `completion` gets the picture, or none, on the main thread: before the call
    // returns when it is in memory or known to be none, else later. Requests for one key and size share
    // one decoding; a decoding nobody waits for any more when its turn comes is skipped. Token 0 when
    // delivered at once.
    Token loadLocalImage(const std::string& key, std::optional<UIKit::CGSize> pixels, LocalDecode decode,
                         LocalCompletion completion);
    // Shows the picture in `view` as loadLocalImage makes it, `placeholder` meanwhile (the picture at once
    // when in memory). `completion`, when given, runs after the view got the picture, or with none; not
    // when the view was given another picture or URL first.
    void setLocalImage(const std::shared_ptr<UIKit::UIImageView>& view, const std::string& key,
                       std::optional<UIKit::CGSize> pixels, LocalDecode decode,
                       std::shared_ptr<UIKit::UIImage> placeholder, LocalCompletion completion = {});
    // Whether `key` gave none for good.
    bool knownWithoutImage(const std::string& key) const { return withoutImage_.count(key) != 0; }
    // The memory cache's key of that picture.
    static std::string localImageKey(const std::string& key, std::optional<UIKit::CGSize> pixels);
    // Pictures of this device being decoded or waiting for the work queue.
    std::size_t pendingLocalCount() const { return pendingLocal_.size(); }

    // The URL the view was last given (loading or loaded); none after a call without one.
    std::optional<std::string> imageURL(const std::shared_ptr<UIKit::UIImageView>& view) const;

    MemoryImageCache& memoryCache() { return memory_; }
    DiskImageCache& diskCache() { return *disk_; }
    // The URLs sent to the network last, in order, at most `requestedURLsKept` (cache hits are not
    // listed).
    static constexpr std::size_t requestedURLsKept = 64;
    const std::vector<std::string>& requestedURLs() const { return requested_; }
    // Transfers running or waiting for the disk or the decoder.
    std::size_t pendingCount() const { return pending_.size(); }
    // Transfers on the network now.
    std::size_t runningTransferCount() const { return running_; }

  private:
    struct Waiter {
        Token token;
        Completion completion;
    };
    struct Pending {
        std::uint64_t id;
        Foundation::URL url;
        std::vector<Waiter> waiters;
        std::shared_ptr<Foundation::URLSessionDataTask> task;
    };
    struct ViewLoad {
        std::uint64_t sequence = 0;
        std::string url;
        Token token = 0;
    };
    struct LocalWaiter {
        Token token;
        LocalCompletion completion;
    };
    struct PendingLocal {
        std::string key;
        std::vector<LocalWaiter> waiters;
        // Cleared once nobody waits, so that the queued decoding is skipped.
        std::shared_ptr<std::atomic<bool>> wanted;
    };

    explicit RemoteImageLoader(Options options);
    void lookOnDisk(const std::string& key, std::uint64_t id);
    void diskLookupDone(const std::string& key, std::uint64_t id, std::shared_ptr<UIKit::UIImage> image);
    // Starts the transfer, or queues it while the most transfers run.
    void startTransfer(const std::string& key, std::uint64_t id);
    void startWaitingTransfers();
    void transferDone(const std::string& key, std::uint64_t id, std::optional<std::string> data,
                      std::shared_ptr<const Foundation::HTTPURLResponse> response,
                      std::optional<Foundation::NSError> error);
    void finish(const std::string& key, std::uint64_t id, std::shared_ptr<UIKit::UIImage> image,
                std::optional<Foundation::NSError> error);
    void localDone(const std::string& cacheKey, LocalPicture picture);
    // The view, when the loader lives and the view's load `sequence` is still the one it waits for (now
    // done); none otherwise.
    static std::shared_ptr<UIKit::UIImageView> viewAwaiting(const std::weak_ptr<RemoteImageLoader>& weak,
                                                            const std::weak_ptr<UIKit::UIImageView>& weakView,
                                                            std::uint64_t sequence);
    // Drops the view's record; returns the token of its load, if still running.
    Token forgetView(const std::shared_ptr<UIKit::UIImageView>& view);

    Options options_;
    MemoryImageCache memory_;
    std::shared_ptr<DiskImageCache> disk_;
    std::shared_ptr<Foundation::URLSession> session_;
    std::unordered_map<std::string, Pending> pending_;
    std::unordered_map<std::string, PendingLocal> pendingLocal_;
    std::unordered_set<std::string> withoutImage_;
    std::map<std::weak_ptr<UIKit::UIImageView>, ViewLoad, std::owner_less<>> views_;
    std::vector<std::string> requested_;
    std::deque<std::pair<std::string, std::uint64_t>> waiting_;
    std::size_t running_ = 0;
    Token nextToken_ = 0;
    std::uint64_t nextId_ = 0;
    std::uint64_t nextViewSequence_ = 0;
    // Last member: destroyed first, so no job outlives what it uses.
    std::unique_ptr<WorkQueue> worker_;
};

// The URL of a cover text: none for blank text or text that is not a URL.
std::optional<Foundation::URL> imageURLFromText(const std::string& text);

// The shared loader's setImage.
void setImage(const std::shared_ptr<UIKit::UIImageView>& view, const std::optional<Foundation::URL>& url,
              std::shared_ptr<UIKit::UIImage> placeholder, RemoteImageLoader::Completion completion = {});
// The same from text, read by imageURLFromText.
void setImage(const std::shared_ptr<UIKit::UIImageView>& view, const std::string& urlText,
              std::shared_ptr<UIKit::UIImage> placeholder, RemoteImageLoader::Completion completion = {});

}  // namespace ImageLoader

/*
 * Loads images for callers and for image views, joining requests for the same key into one pending
 * entry with a list of waiters. A web image is sought in memory, then on disk, then on the
 * network; disk reads and decoding run as worker jobs that post their results back to the main run
 * loop, where the pending maps are changed. Pictures decoded from a caller's function take a
 * shorter path through the same memory cache and worker. Tokens name single waiters, ids name one
 * load of a key, and sequences name the latest request of a view, so late results can be
 * recognised and dropped.
 */
#include "imageloader/RemoteImageLoader.h"

#include <algorithm>
#include <cctype>

#include "foundation/FileManager.h"
#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"
#include "network/TransferLimits.h"
#include "network/URLError.h"
#include "uikit/UIGraphicsImageRenderer.h"

namespace ImageLoader {

using Foundation::NSError;
using Foundation::RunLoop;
using Foundation::URL;
using UIKit::UIImage;
using UIKit::UIImageView;

namespace {

// The slot is a function static reached by reference, so the reset handler can empty the same
// pointer that shared() fills.
std::shared_ptr<RemoteImageLoader>& sharedSlot() {
    static std::shared_ptr<RemoteImageLoader> slot;
    return slot;
}

bool isWebURL(const URL& url) {
    if (!url.scheme() || !url.host() || url.host()->empty())
        return false;
    std::string scheme = *url.scheme();
    // Schemes compare without regard to case, so "HTTPS" passes. The unsigned char parameter
    // matters: tolower on a negative char is undefined.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "http" || scheme == "https";
}

// Whole pixels of a size, at least one each way.
int pixelCount(CoreGraphics::CGFloat value) {
    // Rounds halves up and never gives zero: 99.5 becomes 100, 100.4 becomes 100, and 0.3 becomes
    // 1.
    return std::max(1, static_cast<int>(value + 0.5));
}

// The image scaled down to fit `pixels`, its proportions kept; itself when it fits already.
std::shared_ptr<UIImage> scaledToFit(const std::shared_ptr<UIImage>& image, UIKit::CGSize pixels) {
    const auto bitmap = image->cgImage();
    if (!bitmap ||
        (bitmap->width() <= pixelCount(pixels.width) && bitmap->height() <= pixelCount(pixels.height)))
        return image;
    // The smaller ratio wins so that both sides fit: a 1000x500 bitmap into 100x100 gives min(0.1,
    // 0.2) = 0.1, hence 100x50. A very flat 1000x3 one would give 100x1, as pixelCount keeps at
    // least one pixel.
    const double factor = std::min(pixels.width / bitmap->width(), pixels.height / bitmap->height());
    const UIKit::CGSize size{static_cast<CoreGraphics::CGFloat>(pixelCount(bitmap->width() * factor)),
                             static_cast<CoreGraphics::CGFloat>(pixelCount(bitmap->height() * factor))};
    auto scaled = UIKit::UIGraphicsImageRenderer(size, 1).image([&](CoreGraphics::CGContext& context) {
        context.draw(bitmap, {{0, 0}, size});
    });
    // If the drawing yields no bitmap, the unscaled image is used rather than none.
    return scaled && scaled->cgImage() ? scaled : image;
}

}  // namespace

std::shared_ptr<RemoteImageLoader> RemoteImageLoader::shared() {
    auto& slot = sharedSlot();
    if (!slot) {
        Options options;
        options.diskFolder = Foundation::FileManager::defaultManager().cachesDirectory() / "ImageCache";
        slot = make(std::move(options));
        // After a reset the next shared() call builds a fresh loader; whoever still holds the old
        // pointer keeps that loader alive.
        Foundation::ProcessReset::add("ImageLoader.RemoteImageLoader", [] { sharedSlot().reset(); });
    }
    return slot;
}

std::shared_ptr<RemoteImageLoader> RemoteImageLoader::make(Options options) {
    // The constructor is private, so make_shared cannot reach it. Ownership by a shared_ptr is
    // required, as the loader's callbacks rely on weak_from_this and shared_from_this.
    return std::shared_ptr<RemoteImageLoader>(new RemoteImageLoader(std::move(options)));
}

// The later members read options_, not the moved-from parameter; this works because options_ is
// declared first and so is initialised first. The disk cache is shared so that worker jobs can
// hold it without holding the loader.
RemoteImageLoader::RemoteImageLoader(Options options)
    : options_(std::move(options)),
      memory_(options_.memoryCostLimit),
      disk_(std::make_shared<DiskImageCache>(options_.diskFolder, options_.diskSizeLimit)),
      session_(Foundation::URLSession::make(Foundation::kPictureLimits.configuration())),
      worker_(std::make_unique<WorkQueue>()) {}

RemoteImageLoader::~RemoteImageLoader() {
    worker_.reset();
    // Entries still looking on disk, queued or decoding have no task. Completions of the cancelled
    // transfers find their weak pointer expired and do nothing, so waiters are not called.
    for (auto& [key, pending] : pending_)
        if (pending.task)
            pending.task->cancel();
}

// --- Pictures of this device ---------------------------------------------------------------------

std::string RemoteImageLoader::localImageKey(const std::string& key, std::optional<UIKit::CGSize> pixels) {
    // The size is part of the key, so each drawn size is cached apart: "cover" at 100.4 by 99.5
    // pixels becomes "cover#100x100", and without a size "cover#whole".
    if (!pixels)
        return key + "#whole";
    return key + "#" + std::to_string(pixelCount(pixels->width)) + "x" +
           std::to_string(pixelCount(pixels->height));
}

std::shared_ptr<UIImage> RemoteImageLoader::localImage(const std::string& key,
                                                       std::optional<UIKit::CGSize> pixels,
                                                       const LocalDecode& decode) {
    const std::string cacheKey = localImageKey(key, pixels);
    if (auto image = memory_.image(cacheKey))
        return image;
    // The absence is recorded under the plain key, not the sized one, so one final "none" answers
    // for every size.
    if (!decode || knownWithoutImage(key))
        return nullptr;
    LocalPicture picture = decode();
    if (picture.image && pixels)
        picture.image = scaledToFit(picture.image, *pixels);
    if (picture.noneForGood)
        withoutImage_.insert(key);
    if (picture.image)
        memory_.store(cacheKey, picture.image);
    return picture.image;
}

RemoteImageLoader::Token RemoteImageLoader::loadLocalImage(const std::string& key,
                                                           std::optional<UIKit::CGSize> pixels,
                                                           LocalDecode decode, LocalCompletion completion) {
    const std::string cacheKey = localImageKey(key, pixels);
    std::shared_ptr<UIImage> known = memory_.image(cacheKey);
    // Here known is either the cached picture or null, and null is the right answer for the other
    // two cases.
    if (known || !decode || knownWithoutImage(key)) {
        if (completion)
            completion(std::move(known));
        return 0;
    }
    // The counter is raised before use, so the first token is 1 and 0 stays free to mean "already
    // delivered". Web loads draw from the same counter, which lets cancel search both maps with
    // one number.
    const Token token = ++nextToken_;
    auto it = pendingLocal_.find(cacheKey);
    if (it != pendingLocal_.end()) {
        // The decoding already queued for this key and size serves this waiter too; the decode
        // function passed in this call is dropped.
        it->second.waiters.push_back({token, std::move(completion)});
        return token;
    }
    // The flag is shared by the entry and the job, and atomic because cancel clears it on one
    // thread while the worker reads it on another.
    auto wanted = std::make_shared<std::atomic<bool>>(true);
    PendingLocal pending{key, {}, wanted};
    pending.waiters.push_back({token, std::move(completion)});
    pendingLocal_.emplace(cacheKey, std::move(pending));
    std::weak_ptr<RemoteImageLoader> weak = weak_from_this();
    worker_->async([weak, cacheKey, pixels, wanted, decode = std::move(decode)] {
        // This is checked once, before the costly part. A cancel that comes after it does not stop
        // the decoding.
        if (!wanted->load())
            return;
        LocalPicture picture = decode();
        if (picture.image && pixels)
            picture.image = scaledToFit(picture.image, *pixels);
        // The weak pointer is locked only on the main run loop, so the worker never holds a
        // reference that could make it destroy the loader.
        RunLoop::main().async([weak, cacheKey, picture = std::move(picture)] {
            if (auto self = weak.lock())
                self->localDone(cacheKey, picture);
        });
    });
    return token;
}

void RemoteImageLoader::localDone(const std::string& cacheKey, LocalPicture picture) {
    auto it = pendingLocal_.find(cacheKey);
    // No entry means nobody waits any more: the request was cancelled, or an earlier decoding of
    // the same key and size has already answered it.
    if (it == pendingLocal_.end())
        return;
    // Waiters and the plain key are taken from the entry before it is erased. It is erased before
    // the completions run, since one of them may ask for the same picture again or cancel another
    // request.
    std::vector<LocalWaiter> waiters = std::move(it->second.waiters);
    if (picture.noneForGood)
        withoutImage_.insert(it->second.key);
    pendingLocal_.erase(it);
    if (picture.image)
        memory_.store(cacheKey, picture.image);
    // A completion may release the last outside reference to the loader; this one keeps it alive
    // until the loop ends.
    auto keep = shared_from_this();
    for (auto& w : waiters)
        if (w.completion)
            w.completion(picture.image);
}

// --- Loading ---------------------------------------------------------------------------------------

RemoteImageLoader::Token RemoteImageLoader::loadImage(const URL& url, Completion completion) {
    if (!isWebURL(url)) {
        if (completion)
            completion(nullptr, Foundation::makeURLError(Foundation::NSURLErrorUnsupportedURL));
        return 0;
    }
    const std::string& key = url.absoluteString();
    if (auto image = memory_.image(key)) {
        if (completion)
            completion(image, std::nullopt);
        return 0;
    }
    Token token = ++nextToken_;
    auto it = pending_.find(key);
    if (it != pending_.end()) {
        it->second.waiters.push_back(Waiter{token, std::move(completion)});
        return token;
    }
    // The id marks this load of the key, not the waiter. If the load is cancelled and the same URL
    // is asked for again, the new entry has another id, and results of the old load no longer
    // match.
    std::uint64_t id = ++nextId_;
    Pending pending{id, url, {}, nullptr};
    pending.waiters.push_back(Waiter{token, std::move(completion)});
    // The entry must be in the map before the disk lookup is queued, because each later step gives
    // up when it finds no entry with its id.
    pending_.emplace(key, std::move(pending));
    lookOnDisk(key, id);
    return token;
}

void RemoteImageLoader::lookOnDisk(const std::string& key, std::uint64_t id) {
    std::weak_ptr<RemoteImageLoader> weak = weak_from_this();
    worker_->async([weak, disk = disk_, key, id] {
        std::shared_ptr<UIImage> image;
        if (auto bytes = disk->data(key)) {
            image = UIImage::fromData(std::string_view(*bytes));
            // A file that does not decode is deleted; the lookup then counts as a miss and the
            // image is downloaded again.
            if (!image)
                disk->remove(key);
        }
        RunLoop::main().async([weak, key, id, image] {
            if (auto self = weak.lock())
                self->diskLookupDone(key, id, image);
        });
    });
}

void RemoteImageLoader::diskLookupDone(const std::string& key, std::uint64_t id,
                                       std::shared_ptr<UIImage> image) {
    // Both branches check key and id themselves, so a load cancelled during the disk read ends
    // here without a transfer.
    if (image)
        finish(key, id, std::move(image), std::nullopt);
    else
        startTransfer(key, id);
}

void RemoteImageLoader::startTransfer(const std::string& key, std::uint64_t id) {
    auto it = pending_.find(key);
    if (it == pending_.end() || it->second.id != id)
        return;
    // A limit of 0 is treated as 1, or nothing would ever start. With the default of 6, a seventh
    // transfer is queued with its id and tried again when one ends.
    if (running_ >= std::max<std::size_t>(1, options_.maximumTransfers)) {
        waiting_.emplace_back(key, id);
        return;
    }
    ++running_;
    if (requested_.size() >= requestedURLsKept)
        requested_.erase(requested_.begin());
    requested_.push_back(key);
    std::weak_ptr<RemoteImageLoader> weak = weak_from_this();
    auto task = session_->dataTask(it->second.url, [weak, key, id](auto data, auto response, auto error) {
        if (auto self = weak.lock())
            self->transferDone(key, id, std::move(data), std::move(response), std::move(error));
    });
    // The task is recorded before it is resumed, so that cancel can reach it from the moment it
    // runs.
    it->second.task = task;
    task->resume();
}

void RemoteImageLoader::transferDone(const std::string& key, std::uint64_t id,
                                     std::optional<std::string> data,
                                     std::shared_ptr<const Foundation::HTTPURLResponse> response,
                                     std::optional<NSError> error) {
    // Every transfer started ends here once, cancelled ones too.
    --running_;
    // The slot is released and handed on before the entry is checked, because a cancelled transfer
    // has no entry but did occupy a slot. Decoding the reply therefore does not hold up the next
    // transfer.
    startWaitingTransfers();
    auto it = pending_.find(key);
    if (it == pending_.end() || it->second.id != id)
        return;
    // The network part is over, so a cancel during decoding only removes the entry.
    it->second.task.reset();
    if (error) {
        finish(key, id, nullptr, std::move(error));
        return;
    }
    if (!response || response->statusCode() < 200 || response->statusCode() > 299) {
        finish(key, id, nullptr, Foundation::makeURLError(Foundation::NSURLErrorBadServerResponse));
        return;
    }
    std::weak_ptr<RemoteImageLoader> weak = weak_from_this();
    // The bytes reach the disk only once they have decoded. If the load is cancelled meanwhile
    // they are still stored, and only finish has nothing to do.
    worker_->async([weak, disk = disk_, key, id, bytes = data.value_or(std::string())] {
        auto image = UIImage::fromData(std::string_view(bytes));
        if (image)
            disk->store(key, bytes);
        RunLoop::main().async([weak, key, id, image] {
            auto self = weak.lock();
            if (!self)
                return;
            if (image)
                self->finish(key, id, image, std::nullopt);
            else
                self->finish(key, id, nullptr,
                             Foundation::makeURLError(Foundation::NSURLErrorCannotDecodeContentData));
        });
    });
}

void RemoteImageLoader::startWaitingTransfers() {
    while (running_ < std::max<std::size_t>(1, options_.maximumTransfers) && !waiting_.empty()) {
        // The pair is moved into locals before the pop, as startTransfer takes the key by
        // reference. Cancelled loads stay in this queue; startTransfer drops them without raising
        // running_, so the loop goes on to the next.
        auto [key, id] = std::move(waiting_.front());
        waiting_.pop_front();
        startTransfer(key, id);
    }
}

void RemoteImageLoader::finish(const std::string& key, std::uint64_t id, std::shared_ptr<UIImage> image,
                               std::optional<NSError> error) {
    auto it = pending_.find(key);
    if (it == pending_.end() || it->second.id != id)
        return;
    std::vector<Waiter> waiters = std::move(it->second.waiters);
    // The entry goes and the image enters memory before any completion runs, so a completion that
    // asks for the same URL finds the cached image or starts a new load, not a finished entry.
    pending_.erase(it);
    if (image)
        memory_.store(key, image);
    auto keep = shared_from_this();
    for (auto& w : waiters)
        if (w.completion)
            w.completion(image, error);
}

void RemoteImageLoader::cancel(Token token) {
    if (token == 0)
        return;
    for (auto it = pendingLocal_.begin(); it != pendingLocal_.end(); ++it) {
        auto& waiters = it->second.waiters;
        auto w = std::find_if(waiters.begin(), waiters.end(),
                              [&](const LocalWaiter& x) { return x.token == token; });
        if (w == waiters.end())
            continue;
        waiters.erase(w);
        if (waiters.empty()) {
            // Clearing the flag lets a job still in the queue return without decoding.
            it->second.wanted->store(false);
            pendingLocal_.erase(it);
        }
        return;
    }
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        auto& waiters = it->second.waiters;
        auto w =
            std::find_if(waiters.begin(), waiters.end(), [&](const Waiter& x) { return x.token == token; });
        if (w == waiters.end())
            continue;
        waiters.erase(w);
        if (waiters.empty()) {
            // The task is moved out and the entry erased before cancelling, so whatever the
            // cancellation triggers finds no entry. Without a task the load is on disk, queued or
            // decoding, and its next step stops at the id check.
            auto task = std::move(it->second.task);
            pending_.erase(it);
            if (task)
                task->cancel();
        }
        return;
    }
}

Tasks::Task<std::shared_ptr<UIImage>> RemoteImageLoader::fetch(const URL& url) {
    Tasks::TaskCompletionSource<std::shared_ptr<UIImage>> source;
    // The completion may run inside this call, so the returned task can already be finished. The
    // token is not kept, so this waiter cannot be cancelled.
    loadImage(url, [source](std::shared_ptr<UIImage> image, std::optional<NSError> error) mutable {
        if (image)
            source.trySetResult(std::move(image));
        else
            source.trySetError(error.value_or(Foundation::makeURLError(Foundation::NSURLErrorUnknown)));
    });
    return source.task();
}

// --- Image views -----------------------------------------------------------------------------------

RemoteImageLoader::Token RemoteImageLoader::forgetView(const std::shared_ptr<UIImageView>& view) {
    // Every call also sweeps out records of destroyed views, which keeps the map from growing. Its
    // keys are weak pointers ordered by owner, so the map does not keep views alive and an expired
    // key still has its place in the order.
    for (auto it = views_.begin(); it != views_.end();)
        if (it->first.expired())
            it = views_.erase(it);
        else
            ++it;
    auto it = views_.find(view);
    if (it == views_.end())
        return 0;
    Token token = it->second.token;
    views_.erase(it);
    return token;
}

void RemoteImageLoader::setImage(const std::shared_ptr<UIImageView>& view, const std::optional<URL>& url,
                                 std::shared_ptr<UIImage> placeholder, Completion completion) {
    if (!view)
        return;
    // The earlier load is let go only after the new one has started, so that a view given the same
    // URL again keeps its transfer.
    Token earlier = forgetView(view);
    if (!url) {
        view->setImage(std::move(placeholder));
        cancel(earlier);
        return;
    }
    std::uint64_t sequence = ++nextViewSequence_;
    // The record must exist before loadImage is called, since the completion may run inside it and
    // viewAwaiting looks the sequence up here.
    views_[view] = ViewLoad{sequence, url->absoluteString(), 0};
    if (auto image = memory_.image(url->absoluteString())) {
        view->setImage(image);
        cancel(earlier);
        if (completion)
            completion(image, std::nullopt);
        return;
    }
    view->setImage(placeholder);
    std::weak_ptr<UIImageView> weakView = view;
    std::weak_ptr<RemoteImageLoader> weak = weak_from_this();
    Token token = loadImage(*url, [weak, weakView, sequence, completion](std::shared_ptr<UIImage> image,
                                                                         std::optional<NSError> error) {
        const auto v = viewAwaiting(weak, weakView, sequence);
        if (!v)
            return;
        if (image)
            v->setImage(image);
        if (completion)
            completion(image, error);
    });
    // A completion that ran inside loadImage may have given the view a newer load, so the token is
    // written only if the record is still this one.
    if (auto it = views_.find(view); it != views_.end() && it->second.sequence == sequence)
        it->second.token = token;
    cancel(earlier);
}

std::shared_ptr<UIImageView> RemoteImageLoader::viewAwaiting(const std::weak_ptr<RemoteImageLoader>& weak,
                                                             const std::weak_ptr<UIImageView>& weakView,
                                                             std::uint64_t sequence) {
    auto self = weak.lock();
    auto view = weakView.lock();
    if (!self || !view)
        return nullptr;
    auto it = self->views_.find(view);
    // If a view gets one URL with sequence 7 and then another with 8, the first result finds 8
    // here and is dropped.
    if (it == self->views_.end() || it->second.sequence != sequence)
        return nullptr;
    // The load is done, so a later forgetView returns 0 and cancel ignores it.
    it->second.token = 0;
    return view;
}

void RemoteImageLoader::setLocalImage(const std::shared_ptr<UIImageView>& view, const std::string& key,
                                      std::optional<UIKit::CGSize> pixels, LocalDecode decode,
                                      std::shared_ptr<UIImage> placeholder, LocalCompletion completion) {
    if (!view)
        return;
    Token earlier = forgetView(view);
    const std::string cacheKey = localImageKey(key, pixels);
    std::uint64_t sequence = ++nextViewSequence_;
    views_[view] = ViewLoad{sequence, cacheKey, 0};
    std::weak_ptr<UIImageView> weakView = view;
    std::weak_ptr<RemoteImageLoader> weak = weak_from_this();
    // Tells the completion whether it is running inside the loadLocalImage call. If so, no
    // placeholder has been set yet and it must show one itself when there is no picture; later on,
    // the placeholder is already in the view.
    auto atOnce = std::make_shared<bool>(true);
    Token token = loadLocalImage(
        key, pixels, std::move(decode),
        [weak, weakView, sequence, atOnce, placeholder, completion](std::shared_ptr<UIImage> image) {
            const auto v = viewAwaiting(weak, weakView, sequence);
            if (v && (image || *atOnce))
                v->setImage(image ? image : placeholder);
            if (v && completion)
                completion(image);
        });
    *atOnce = false;
    // A token of 0 means the completion has already filled the view, and setting the placeholder
    // now would cover the picture.
    if (token != 0) {
        view->setImage(std::move(placeholder));
        if (auto it = views_.find(view); it != views_.end() && it->second.sequence == sequence)
            it->second.token = token;
    }
    cancel(earlier);
}

std::optional<std::string> RemoteImageLoader::imageURL(const std::shared_ptr<UIImageView>& view) const {
    auto it = views_.find(view);
    if (it == views_.end())
        return std::nullopt;
    // After setLocalImage this is the memory cache key, such as "cover#100x100".
    return it->second.url;
}

// --- Free functions --------------------------------------------------------------------------------

std::optional<URL> imageURLFromText(const std::string& text) {
    // Empty text counts as blank too, since all_of is true for an empty range.
    bool blank = std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
    if (blank)
        return std::nullopt;
    return URL::fromString(text);
}

void setImage(const std::shared_ptr<UIImageView>& view, const std::optional<URL>& url,
              std::shared_ptr<UIImage> placeholder, RemoteImageLoader::Completion completion) {
    RemoteImageLoader::shared()->setImage(view, url, std::move(placeholder), std::move(completion));
}

void setImage(const std::shared_ptr<UIImageView>& view, const std::string& urlText,
              std::shared_ptr<UIImage> placeholder, RemoteImageLoader::Completion completion) {
    // Text that gives no URL still reaches the loader: the view shows the placeholder, its earlier
    // load is cancelled, and the completion is not called.
    setImage(view, imageURLFromText(urlText), std::move(placeholder), std::move(completion));
}

}  // namespace ImageLoader

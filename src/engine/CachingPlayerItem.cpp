/*
 * Plays remote media while collecting it in memory. The asset gets a URL with a private scheme,
 * which makes the platform ask the resource-loader delegate for bytes instead of fetching them
 * itself. That delegate runs a download through a URL session, and each response, chunk and
 * successful completion triggers another attempt to serve the waiting requests. The item holds the
 * loader delegate strongly and is referred back to weakly, and the item's own delegate hears of
 * progress, completion and failure.
 */
#include "engine/CachingPlayerItem.h"

#include <algorithm>

#include "avfoundation/AVURLAsset.h"
#include "network/TransferLimits.h"

namespace lvt {

using namespace AVFoundation;

namespace {

Foundation::NSError loadingError(long code, std::string text) {
    return Foundation::NSError{"CachingPlayerItem", code, std::move(text)};
}

}  // namespace

// ---- Item

std::shared_ptr<CachingPlayerItem> CachingPlayerItem::make(const Foundation::URL& url,
                                                           Foundation::NSError* error) {
    const auto& scheme = url.scheme();
    std::optional<Foundation::URL> privateURL;
    // The original scheme is needed later to rebuild the real URL, so a URL without one can't be
    // used and gives null, with the error filled in if the caller passed a place for it.
    if (scheme && !scheme->empty())
        privateURL = url.replacingScheme(cachingPlayerItemScheme);
    if (!privateURL) {
        if (error)
            *error = loadingError(1, noSchemeMessage);
        return nullptr;
    }
    auto loaderDelegate = std::make_shared<ResourceLoaderDelegate>();
    auto asset = std::make_shared<AVURLAsset>(*privateURL);
    asset->resourceLoader()->setDelegate(loaderDelegate, Foundation::DispatchQueue::main());
    auto item = std::shared_ptr<CachingPlayerItem>(new CachingPlayerItem(loaderDelegate, url, scheme, asset));
    // The back reference and the observers need a finished, shared item, so they can't be set up
    // in the constructor.
    loaderDelegate->owner_ = item;
    item->observeSelf();
    return item;
}

CachingPlayerItem::CachingPlayerItem(std::shared_ptr<ResourceLoaderDelegate> loaderDelegate,
                                     Foundation::URL url, std::optional<std::string> initialScheme,
                                     std::shared_ptr<AVAsset> asset)
    : AVPlayerItem(std::move(asset), std::vector<std::string>{}),
      resourceLoaderDelegate_(std::move(loaderDelegate)),
      url_(std::move(url)),
      initialScheme_(std::move(initialScheme)) {}

// Cancels a running download, since the loader delegate might otherwise outlive the item and keep
// loading.
CachingPlayerItem::~CachingPlayerItem() {
    if (resourceLoaderDelegate_->session_)
        resourceLoaderDelegate_->session_->invalidateAndCancel();
}

void CachingPlayerItem::observeSelf() {
    statusObservation_ = observe(
        "status", NSKeyValueObservingOptionNew,
        [this](const KeyValueChange&) {
            if (auto delegate = delegate_.lock())
                delegate->playerItemReadyToPlay(*this);
        });
    stallObserver_ = Foundation::NotificationCenter::defaultCenter().addObserver(
        AVPlayerItemPlaybackStalledNotification, this, [this](const Foundation::Notification&) {
            if (auto delegate = delegate_.lock())
                delegate->playerItemPlaybackStalled(*this);
        });
}

// Lets a download start before playback asks for data. An existing session means one was already
// begun, and loading requests then share it.
void CachingPlayerItem::startDownload() {
    if (resourceLoaderDelegate_->session_ || resourceLoaderDelegate_->playingFromData)
        return;
    resourceLoaderDelegate_->beginDownload(url_);
}

// ---- Resource-loader delegate

CachingPlayerItem::ResourceLoaderDelegate::~ResourceLoaderDelegate() {
    if (session_)
        session_->invalidateAndCancel();
}

// Returning true tells the platform that this delegate takes charge of the request, which also
// covers requests finished at once with an error. The first request starts the download if none
// exists; later ones only join the queue.
bool CachingPlayerItem::ResourceLoaderDelegate::shouldWaitForLoadingOfRequestedResource(
    AVAssetResourceLoader&, const std::shared_ptr<AVAssetResourceLoadingRequest>& request) {
    if (!request)
        return false;
    if (!request->dataRequest()) {
        // Nothing could ever complete it: it fails now rather than waiting for ever.
        request->finishLoading(loadingError(3, "the loading request asks for no data"));
        return true;
    }
    if (!playingFromData && !session_) {
        auto owner = owner_.lock();
        std::optional<Foundation::URL> real;
        // The request carries the private scheme, so the item's initial scheme is put back to get
        // an address that can be downloaded.
        if (owner && owner->initialScheme_)
            real = request->request().url().replacingScheme(*owner->initialScheme_);
        if (!real) {
            request->finishLoading(loadingError(2, "internal inconsistency"));
            return true;
        }
        beginDownload(*real);
    }
    // Queued before serving, because serving works on the queue; data already in memory can thus
    // answer the request immediately.
    pendingRequests_.push_back(request);
    servePendingRequests();
    return true;
}

void CachingPlayerItem::ResourceLoaderDelegate::didCancel(
    AVAssetResourceLoader&, const std::shared_ptr<AVAssetResourceLoadingRequest>& request) {
    // A cancelled request must leave the queue, or later chunks would still be delivered to it.
    std::erase(pendingRequests_, request);
}

void CachingPlayerItem::ResourceLoaderDelegate::beginDownload(const Foundation::URL& url) {
    auto configuration = Foundation::kMediaStreamLimits.configuration();
    // Local and remote caches are bypassed, so the bytes come from the origin.
    configuration.requestCachePolicy =
        Foundation::URLRequest::CachePolicy::reloadIgnoringLocalAndRemoteCacheData;
    session_ = Foundation::URLSession::make(configuration, weak_from_this());
    session_->dataTask(url)->resume();
}

void CachingPlayerItem::ResourceLoaderDelegate::didReceiveResponse(
    const std::shared_ptr<Foundation::URLSession>&, const std::shared_ptr<Foundation::URLSessionDataTask>&,
    const Foundation::HTTPURLResponse& response, std::function<void(ResponseDisposition)> completionHandler) {
    // Statuses outside 200 to 299 are refused before their body can be taken for media. For a 404,
    // the error with code 404 is stored and the transfer cancelled; the completion handler reports
    // it later.
    if (response.statusCode() < 200 || response.statusCode() > 299) {
        responseFailure_ = loadingError(response.statusCode(), "the server answered with a failure status");
        completionHandler(ResponseDisposition::cancel);
        return;
    }
    completionHandler(ResponseDisposition::allow);
    // Starts the buffer afresh, so that offsets into it count from the beginning of this response.
    mediaData_ = std::string();
    response_ = response;
    // No bytes are there yet, but waiting requests can already learn the content type and length.
    servePendingRequests();
}

void CachingPlayerItem::ResourceLoaderDelegate::didReceiveData(
    const std::shared_ptr<Foundation::URLSession>&,
    const std::shared_ptr<Foundation::URLSessionDataTask>& task, const std::string& data) {
    if (!mediaData_)
        mediaData_ = std::string();
    mediaData_->append(data);
    servePendingRequests();
    auto owner = owner_.lock();
    if (!owner)
        return;
    if (auto delegate = owner->delegate()) {
        // The task's expected count is preferred, then the response's length; -1 stands for
        // unknown.
        const std::int64_t expected = task ? task->countOfBytesExpectedToReceive()
                                           : (response_ ? response_->expectedContentLength() : -1);
        delegate->didDownloadBytesSoFar(*owner, static_cast<std::int64_t>(mediaData_->size()), expected);
    }
}

void CachingPlayerItem::ResourceLoaderDelegate::didCompleteWithError(
    const std::shared_ptr<Foundation::URLSession>&, const std::shared_ptr<Foundation::URLSessionTask>&,
    const std::optional<Foundation::NSError>& error) {
    auto owner = owner_.lock();
    if (responseFailure_ || error) {
        // The stored status failure takes precedence, since the error arriving with it may merely
        // describe the cancellation it caused.
        const auto failure = responseFailure_ ? *responseFailure_ : *error;
        failPendingRequests(failure);
        if (owner) {
            if (auto delegate = owner->delegate())
                delegate->downloadingFailedWith(*owner, failure);
        }
        return;
    }
    // Must be set before serving: requests to the end of the resource can only finish once the
    // total size is final.
    downloadComplete_ = true;
    // A successful download without any body still yields empty data, which lets the requests
    // finish and gives the delegate a value.
    if (!mediaData_)
        mediaData_ = std::string();
    servePendingRequests();
    if (owner) {
        if (auto delegate = owner->delegate())
            delegate->didFinishDownloadingData(*owner, *mediaData_);
    }
}

void CachingPlayerItem::ResourceLoaderDelegate::servePendingRequests() {
    // Loops over a copy because finished requests are erased from the member list on the way. The
    // copied pointers also keep each request alive until its turn is over.
    auto requests = pendingRequests_;
    for (const auto& request : requests) {
        answerContentInformation(*request);
        if (answerDataRequest(*request)) {
            request->finishLoading();
            std::erase(pendingRequests_, request);
        }
    }
}

void CachingPlayerItem::ResourceLoaderDelegate::answerContentInformation(
    AVAssetResourceLoadingRequest& request) const {
    auto* information = request.contentInformationRequest();
    if (!information || !response_)
        return;
    information->contentType = response_->mimeType();
    // An unknown length is left unset.
    if (response_->expectedContentLength() >= 0)
        information->contentLength = response_->expectedContentLength();
    information->isByteRangeAccessSupported = true;
}

// Hands over what has arrived and tells whether the request is complete. For offset 0 and length
// 100 with 60 bytes in memory, it sends 60 and returns false; once 150 are there, the current
// offset is 60, so it sends the missing 40 and returns true.
bool CachingPlayerItem::ResourceLoaderDelegate::answerDataRequest(
    AVAssetResourceLoadingRequest& request) const {
    auto* data = request.dataRequest();
    if (!data || !mediaData_)
        return false;
    const std::int64_t size = static_cast<std::int64_t>(mediaData_->size());
    // Until the download completes, an open-ended request gets an end that can't be reached, so it
    // receives each new chunk but stays pending.
    const std::int64_t wantedEnd = data->requestsAllDataToEndOfResource()
                                       ? (downloadComplete_ ? size : INT64_MAX)
                                       : data->requestedOffset() + data->requestedLength();
    const std::int64_t offset = data->currentOffset();
    if (offset < size && offset < wantedEnd) {
        // No more than the request still lacks.
        const std::int64_t count = std::min(wantedEnd, size) - offset;
        data->respond(reinterpret_cast<const std::uint8_t*>(mediaData_->data()) + offset,
                      static_cast<std::size_t>(count));
    }
    return size >= wantedEnd;
}

void CachingPlayerItem::ResourceLoaderDelegate::failPendingRequests(const Foundation::NSError& error) {
    // The list is emptied before any request is finished, so a callback that touches the queue
    // can't disturb the loop. The explicit clear is there because a moved-from vector has no
    // guaranteed content.
    auto requests = std::move(pendingRequests_);
    pendingRequests_.clear();
    for (const auto& request : requests)
        request->finishLoading(error);
}

}  // namespace lvt

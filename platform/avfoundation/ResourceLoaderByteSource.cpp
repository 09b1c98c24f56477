/*
 * Joins a reader that blocks to a delegate that is called on the main run loop. read() keeps one
 * current request, waits on that request's own lock and condition, and copies from the bytes it
 * has gathered. `mutex_` guards the offset, the size, the error and the current request, and is
 * released during the wait so that cancel() can get in. read() must not be called on the main run
 * loop's thread: the delegate is called from there, and the wait would hold it up.
 */
#include "avfoundation/ResourceLoaderByteSource.h"

#include <chrono>
#include <cstring>

#include "avfoundation/MediaReader.h"
#include "foundation/RunLoop.h"

namespace AVFoundation {

ResourceLoaderByteSource::ResourceLoaderByteSource(std::shared_ptr<AVAssetResourceLoader> loader,
                                                   Foundation::URL url)
    : loader_(loader), url_(std::move(url)) {}

ResourceLoaderByteSource::~ResourceLoaderByteSource() {
    cancel();
}

// Called with `mutex_` held. With size 5000 and offset 1200 it asks for the remaining 3800 bytes;
// read() has already returned 0 for an offset at or past a known size, so the length stays
// positive. While the size is unknown it asks for kRequestLength bytes and marks the request as
// running to the end.
std::shared_ptr<AVAssetResourceLoadingRequest> ResourceLoaderByteSource::issue(std::int64_t offset) {
    const bool wantsInfo = !askedContentInformation_;
    askedContentInformation_ = true;
    const bool toEnd = size_ < 0;
    const std::int64_t length = toEnd ? kRequestLength : size_ - offset;
    auto request = std::make_shared<AVAssetResourceLoadingRequest>(Foundation::URLRequest(url_), wantsInfo,
                                                                   offset, length, toEnd);
    std::weak_ptr<AVAssetResourceLoader> weakLoader = loader_;
    Foundation::RunLoop::main().async([weakLoader, request] {
        // A request dropped before the main queue got to it is not offered to the delegate.
        if (request->isCancelled())
            return;
        auto loader = weakLoader.lock();
        // With no loader, no delegate or a refusal nobody would answer, so the request is finished
        // with an error for read() to find.
        auto delegate = loader ? loader->delegate() : nullptr;
        if (!delegate || !delegate->shouldWaitForLoadingOfRequestedResource(*loader, request))
            request->finishLoading(Foundation::NSError{AVFoundationErrorDomain, AVErrorContentIsUnavailable,
                                                       "The resource loader did not take the request"});
    });
    return request;
}

// The caller holds `mutex_`. A finished request is just let go; only an unfinished one is
// cancelled and reported to the delegate.
void ResourceLoaderByteSource::dropRequest() {
    if (!request_)
        return;
    auto request = std::move(request_);
    request_.reset();
    if (request->isFinished())
        return;
    request->cancel();
    // The loader is kept until the delegate has heard of it, also when the item goes away meanwhile.
    auto loader = loader_.lock();
    if (!loader)
        return;
    Foundation::RunLoop::main().async([loader, request] {
        if (auto delegate = loader->delegate())
            delegate->didCancel(*loader, request);
    });
}

int ResourceLoaderByteSource::read(std::uint8_t* buffer, int size) {
    std::unique_lock lock(mutex_);
    for (;;) {
        // An error is kept, so later reads fail too, even after a seek.
        if (cancelled_ || error_)
            return -1;
        if (size_ >= 0 && offset_ >= size_)
            return 0;
        if (request_) {
            auto& r = *request_;
            const std::int64_t base = r.dataRequest_.requestedOffset();
            // A request holds no bytes before its base, so a move backwards needs a new one. A
            // move forwards keeps the request and waits for its data to reach the offset.
            if (offset_ < base)
                dropRequest();
        }
        if (!request_)
            request_ = issue(offset_);
        auto request = request_;
        lock.unlock();
        // Wait for bytes at the offset, the end of the request, or a cancel.
        std::unique_lock requestLock(request->mutex_);
        const std::int64_t base = request->dataRequest_.requestedOffset();
        // The wait ends after 50 ms at the latest; with nothing new the loop comes round to check
        // for a cancel and waits on the same request again.
        request->changed_.wait_for(requestLock, std::chrono::milliseconds(50), [&] {
            return request->cancelled_ || request->finished_ ||
                   static_cast<std::int64_t>(request->received_.size()) > offset_ - base;
        });
        if (request->contentInformationAnswered_ && request->contentInformation_) {
            const std::int64_t length = request->contentInformation_->contentLength;
            // A length of 0 or less leaves the size unknown.
            if (length > 0) {
                std::lock_guard sizeLock(mutex_);
                size_ = length;
            }
        }
        const std::int64_t available =
            static_cast<std::int64_t>(request->received_.size()) - (offset_ - base);
        // Tested before the failure, so bytes that arrived ahead of an error are still delivered.
        // With base 1000, 500 bytes received and offset 1200, 300 are available from index 200.
        if (available > 0) {
            const int n = static_cast<int>(std::min<std::int64_t>(available, size));
            std::memcpy(buffer, request->received_.data() + (offset_ - base), static_cast<std::size_t>(n));
            requestLock.unlock();
            lock.lock();
            offset_ += n;
            return n;
        }
        const bool finished = request->finished_;
        const auto failure = request->error_;
        const bool requestCancelled = request->cancelled_;
        requestLock.unlock();
        lock.lock();
        if (failure) {
            error_ = failure;
            return -1;
        }
        if (finished || requestCancelled) {
            // The request ended before the offset: ask again from here, unless that is the end.
            if (request_ == request)
                request_.reset();
            // With no known size, a request that finished without reaching the offset marks the
            // end of the data. With a known size the loop asks again for the rest.
            if (finished && size_ < 0)
                return 0;
        }
    }
}

bool ResourceLoaderByteSource::seek(std::int64_t offset) {
    std::lock_guard lock(mutex_);
    if (offset < 0 || cancelled_)
        return false;
    // Only the offset moves; the next read() decides whether the current request still serves it.
    // An offset past a known size is accepted and reads as the end.
    offset_ = offset;
    return true;
}

std::int64_t ResourceLoaderByteSource::size() {
    std::lock_guard lock(mutex_);
    return size_;
}

void ResourceLoaderByteSource::cancel() {
    std::lock_guard lock(mutex_);
    if (cancelled_)
        return;
    cancelled_ = true;
    dropRequest();
}

std::optional<Foundation::NSError> ResourceLoaderByteSource::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

}  // namespace AVFoundation

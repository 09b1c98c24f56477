/*
 * Holds the state of one loading request, shared between the delegate that answers and the
 * decoder's thread that waits. Data, finish, error and cancellation are written under mutex_, and
 * changed_ is notified after the lock is released so that a waiter can look again. Once a request
 * is finished or cancelled, later data and finishes are dropped.
 */
#include "avfoundation/AVAssetResourceLoader.h"

namespace AVFoundation {

// The data request keeps a raw pointer to this object. It stays valid as long as the request
// lives, since the mutex member rules out copying and moving.
AVAssetResourceLoadingRequest::AVAssetResourceLoadingRequest(Foundation::URLRequest request,
                                                             bool wantsContentInformation,
                                                             std::int64_t offset, std::int64_t length,
                                                             bool toEnd)
    : request_(std::move(request)), dataRequest_(offset, length, toEnd, this) {
    if (wantsContentInformation)
        contentInformation_.emplace();
}

// The data request built with zeros is only a filler; clearing the flag makes dataRequest() return
// null.
AVAssetResourceLoadingRequest::AVAssetResourceLoadingRequest(Foundation::URLRequest request)
    : AVAssetResourceLoadingRequest(std::move(request), true, 0, 0, false) {
    hasDataRequest_ = false;
}

std::int64_t AVAssetResourceLoadingDataRequest::currentOffset() const {
    std::lock_guard lock(owner_->mutex_);
    // With a requested offset of 1000 and 200 bytes received, this gives 1200.
    return requestedOffset_ + static_cast<std::int64_t>(owner_->received_.size());
}

void AVAssetResourceLoadingDataRequest::respond(const std::vector<std::uint8_t>& data) {
    owner_->append(data.data(), data.size());
}

void AVAssetResourceLoadingDataRequest::respond(const std::uint8_t* data, std::size_t size) {
    owner_->append(data, size);
}

void AVAssetResourceLoadingRequest::append(const std::uint8_t* data, std::size_t size) {
    {
        std::lock_guard lock(mutex_);
        if (finished_ || cancelled_)
            return;
        received_.insert(received_.end(), data, data + size);
        // Set even when size is 0, so an empty answer counts too.
        contentInformationAnswered_ = true;
    }
    changed_.notify_all();
}

void AVAssetResourceLoadingRequest::finishLoading() {
    {
        std::lock_guard lock(mutex_);
        if (finished_ || cancelled_)
            return;
        finished_ = true;
        contentInformationAnswered_ = true;
    }
    changed_.notify_all();
}

void AVAssetResourceLoadingRequest::finishLoading(const Foundation::NSError& error) {
    {
        std::lock_guard lock(mutex_);
        if (finished_ || cancelled_)
            return;
        finished_ = true;
        // Unlike the plain finish, this leaves contentInformationAnswered_ as it was; finished_
        // and error_ carry the failure.
        error_ = error;
    }
    changed_.notify_all();
}

bool AVAssetResourceLoadingRequest::isFinished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

std::optional<Foundation::NSError> AVAssetResourceLoadingRequest::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

bool AVAssetResourceLoadingRequest::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void AVAssetResourceLoadingRequest::cancel() {
    {
        std::lock_guard lock(mutex_);
        // Set even after a finish, so isFinished() and isCancelled() can both be true.
        cancelled_ = true;
    }
    changed_.notify_all();
}

}  // namespace AVFoundation

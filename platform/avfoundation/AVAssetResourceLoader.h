#pragma once
// The resource loader of an asset: for a URL of a scheme the player does not know, every read of the
// decoder becomes a loading request handed to the delegate on the main queue; the decoder waits until
// the delegate answers with data, finishes or fails the request. A request that is no longer needed
// (seek elsewhere, item freed) is cancelled and the delegate told.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NSError.h"
#include "foundation/RunLoop.h"
#include "foundation/URL.h"

namespace AVFoundation {

class AVAssetResourceLoader;

// Filled by the delegate for the first request of a resource.
struct AVAssetResourceLoadingContentInformationRequest {
    std::optional<std::string> contentType;
    std::int64_t contentLength = 0;
    bool isByteRangeAccessSupported = false;
};

class AVAssetResourceLoadingRequest;

class AVAssetResourceLoadingDataRequest {
  public:
    std::int64_t requestedOffset() const { return requestedOffset_; }
    std::int64_t requestedLength() const { return requestedLength_; }
    bool requestsAllDataToEndOfResource() const { return toEnd_; }
    std::int64_t currentOffset() const;
    // Appends bytes at currentOffset and moves it on (main thread).
    void respond(const std::vector<std::uint8_t>& data);
    void respond(const std::uint8_t* data, std::size_t size);

  private:
    friend class AVAssetResourceLoadingRequest;
    friend class ResourceLoaderByteSource;
    AVAssetResourceLoadingDataRequest(std::int64_t offset, std::int64_t length, bool toEnd,
                                      AVAssetResourceLoadingRequest* owner)
        : requestedOffset_(offset), requestedLength_(length), toEnd_(toEnd), owner_(owner) {}
    std::int64_t requestedOffset_;
    std::int64_t requestedLength_;
    bool toEnd_;
    AVAssetResourceLoadingRequest* owner_;
};

class AVAssetResourceLoadingRequest {
  public:
    AVAssetResourceLoadingRequest(Foundation::URLRequest request, bool wantsContentInformation,
                                  std::int64_t offset, std::int64_t length, bool toEnd);
    // A request for the content information alone, without a data request.
    explicit AVAssetResourceLoadingRequest(Foundation::URLRequest request);

    const Foundation::URLRequest& request() const { return request_; }
    AVAssetResourceLoadingContentInformationRequest* contentInformationRequest() {
        return contentInformation_ ? &*contentInformation_ : nullptr;
    }
    // None for a request of the content information alone.
    AVAssetResourceLoadingDataRequest* dataRequest() { return hasDataRequest_ ? &dataRequest_ : nullptr; }

    // Main thread.
    void finishLoading();
    void finishLoading(const Foundation::NSError& error);
    bool isFinished() const;
    bool isCancelled() const;
    // The error it was finished with, if any.
    std::optional<Foundation::NSError> error() const;

  private:
    friend class AVAssetResourceLoadingDataRequest;
    friend class ResourceLoaderByteSource;
    void append(const std::uint8_t* data, std::size_t size);
    void cancel();

    Foundation::URLRequest request_;
    std::optional<AVAssetResourceLoadingContentInformationRequest> contentInformation_;
    AVAssetResourceLoadingDataRequest dataRequest_;
    bool hasDataRequest_ = true;

    // Shared with the decoder's thread.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::uint8_t> received_;  // from requestedOffset on
    bool finished_ = false;
    bool cancelled_ = false;
    std::optional<Foundation::NSError> error_;
    bool contentInformationAnswered_ = false;
};

class AVAssetResourceLoaderDelegate {
  public:
    virtual ~AVAssetResourceLoaderDelegate() = default;
    // True when the delegate will answer the request (now or later).
    virtual bool shouldWaitForLoadingOfRequestedResource(
        AVAssetResourceLoader& loader, const std::shared_ptr<AVAssetResourceLoadingRequest>& request) = 0;
    virtual void didCancel(AVAssetResourceLoader& loader,
                           const std::shared_ptr<AVAssetResourceLoadingRequest>& request) {
        (void)loader;
        (void)request;
    }
};

class AVAssetResourceLoader : public std::enable_shared_from_this<AVAssetResourceLoader> {
  public:
    // The delegate is held weakly and called on the main queue (the only queue there is).
    void setDelegate(std::weak_ptr<AVAssetResourceLoaderDelegate> delegate,
                     Foundation::DispatchQueue queue = Foundation::DispatchQueue::main()) {
        (void)queue;
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<AVAssetResourceLoaderDelegate> delegate() const { return delegate_.lock(); }

  private:
    std::weak_ptr<AVAssetResourceLoaderDelegate> delegate_;
};

}  // namespace AVFoundation

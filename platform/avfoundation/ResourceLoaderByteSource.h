#pragma once
// Bytes of a custom-scheme URL, asked of the asset's resource-loader delegate: each read that the
// current loading request cannot serve issues a new request (the first one also asks for the content
// information) on the main queue and waits for the delegate's answers. Requests left behind by a move
// elsewhere, and the open request at cancel(), are cancelled and the delegate told.

#include <memory>
#include <mutex>

#include "avfoundation/AVAssetResourceLoader.h"
#include "avfoundation/ByteSource.h"

namespace AVFoundation {

class ResourceLoaderByteSource : public ByteSource {
  public:
    ResourceLoaderByteSource(std::shared_ptr<AVAssetResourceLoader> loader, Foundation::URL url);
    ~ResourceLoaderByteSource() override;

    int read(std::uint8_t* buffer, int size) override;
    bool seek(std::int64_t offset) override;
    std::int64_t size() override;
    void cancel() override;
    std::optional<Foundation::NSError> error() const override;

    // The largest range one request asks for when the length of the resource is unknown.
    static constexpr std::int64_t kRequestLength = 1 << 20;

  private:
    std::shared_ptr<AVAssetResourceLoadingRequest> issue(std::int64_t offset);
    void dropRequest();

    std::weak_ptr<AVAssetResourceLoader> loader_;
    Foundation::URL url_;
    mutable std::mutex mutex_;
    std::shared_ptr<AVAssetResourceLoadingRequest> request_;
    std::int64_t offset_ = 0;
    std::int64_t size_ = -1;
    bool askedContentInformation_ = false;
    bool cancelled_ = false;
    std::optional<Foundation::NSError> error_;
};

}  // namespace AVFoundation

#pragma once
// A player item that plays a remote URL while downloading the whole resource itself, so that the bytes
// can be handed to a delegate at the end. The asset is opened under a private scheme, so the player asks
// the item's resource-loader delegate for every byte range; the delegate fetches the real URL once, from
// start to end, and answers from the growing buffer. Everything runs on the main queue.
//
//   NSError error;
//   auto item = CachingPlayerItem::make(url, &error);  // none for a URL without a scheme
//   item->setDelegate(listener);
//   auto player = std::make_shared<AVPlayer>(item);
//
// The buffer holds the whole resource in memory, however large it is.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "avfoundation/AVAssetResourceLoader.h"
#include "avfoundation/AVPlayerItem.h"
#include "foundation/NSError.h"
#include "foundation/NotificationCenter.h"
#include "network/URLSession.h"

namespace lvt {

class CachingPlayerItem;

// Every operation is optional (does nothing by default).
class CachingPlayerItemDelegate {
  public:
    virtual ~CachingPlayerItemDelegate() = default;
    // The download completed: all its bytes.
    virtual void didFinishDownloadingData(CachingPlayerItem& item, const std::string& data) {
        (void)item, (void)data;
    }
    // After each chunk: bytes so far, bytes expected in all (negative when unknown).
    virtual void didDownloadBytesSoFar(CachingPlayerItem& item, std::int64_t bytesSoFar,
                                       std::int64_t expected) {
        (void)item, (void)bytesSoFar, (void)expected;
    }
    // After each change of the item's status.
    virtual void playerItemReadyToPlay(CachingPlayerItem& item) { (void)item; }
    virtual void playerItemPlaybackStalled(CachingPlayerItem& item) { (void)item; }
    virtual void downloadingFailedWith(CachingPlayerItem& item, const Foundation::NSError& error) {
        (void)item, (void)error;
    }
};

class CachingPlayerItem : public AVFoundation::AVPlayerItem {
  public:
    static constexpr const char* cachingPlayerItemScheme = "cachingPlayerItemScheme";
    static constexpr const char* noSchemeMessage = "Urls without a scheme are not supported";

    class ResourceLoaderDelegate : public AVFoundation::AVAssetResourceLoaderDelegate,
                                   public Foundation::URLSessionDelegate,
                                   public std::enable_shared_from_this<ResourceLoaderDelegate> {
      public:
        ~ResourceLoaderDelegate() override;

        bool shouldWaitForLoadingOfRequestedResource(
            AVFoundation::AVAssetResourceLoader& loader,
            const std::shared_ptr<AVFoundation::AVAssetResourceLoadingRequest>& request) override;
        void didCancel(AVFoundation::AVAssetResourceLoader& loader,
                       const std::shared_ptr<AVFoundation::AVAssetResourceLoadingRequest>& request) override;

        void didReceiveResponse(const std::shared_ptr<Foundation::URLSession>& session,
                                const std::shared_ptr<Foundation::URLSessionDataTask>& task,
                                const Foundation::HTTPURLResponse& response,
                                std::function<void(ResponseDisposition)> completionHandler) override;
        void didReceiveData(const std::shared_ptr<Foundation::URLSession>& session,
                            const std::shared_ptr<Foundation::URLSessionDataTask>& task,
                            const std::string& data) override;
        void didCompleteWithError(const std::shared_ptr<Foundation::URLSession>& session,
                                  const std::shared_ptr<Foundation::URLSessionTask>& task,
                                  const std::optional<Foundation::NSError>& error) override;

        // Fetches the real URL from its start, once.
        void beginDownload(const Foundation::URL& url);

        bool playingFromData = false;
        std::optional<std::string> mimeType;
        const std::shared_ptr<Foundation::URLSession>& session() const { return session_; }
        const std::optional<std::string>& mediaData() const { return mediaData_; }
        const std::optional<Foundation::HTTPURLResponse>& response() const { return response_; }
        std::size_t pendingRequestCount() const { return pendingRequests_.size(); }

      private:
        friend class CachingPlayerItem;
        void servePendingRequests();
        void answerContentInformation(AVFoundation::AVAssetResourceLoadingRequest& request) const;
        // True when the request has all it asked for.
        bool answerDataRequest(AVFoundation::AVAssetResourceLoadingRequest& request) const;
        void failPendingRequests(const Foundation::NSError& error);

        std::shared_ptr<Foundation::URLSession> session_;
        std::optional<std::string> mediaData_;
        std::optional<Foundation::HTTPURLResponse> response_;
        // The failure of a response that is not a success, reported when the task ends.
        std::optional<Foundation::NSError> responseFailure_;
        bool downloadComplete_ = false;
        std::vector<std::shared_ptr<AVFoundation::AVAssetResourceLoadingRequest>> pendingRequests_;
        std::weak_ptr<CachingPlayerItem> owner_;
    };

    // None, with `error` saying why, for a URL without a scheme.
    static std::shared_ptr<CachingPlayerItem> make(const Foundation::URL& url,
                                                   Foundation::NSError* error = nullptr);
    ~CachingPlayerItem() override;

    const Foundation::URL& url() const { return url_; }
    const std::optional<std::string>& initialScheme() const { return initialScheme_; }
    const std::shared_ptr<ResourceLoaderDelegate>& resourceLoaderDelegate() const {
        return resourceLoaderDelegate_;
    }
    std::shared_ptr<CachingPlayerItemDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CachingPlayerItemDelegate> delegate) { delegate_ = std::move(delegate); }

    // Begins the download before playback asks for data; nothing once it has begun.
    void startDownload();

  private:
    CachingPlayerItem(std::shared_ptr<ResourceLoaderDelegate> loaderDelegate, Foundation::URL url,
                      std::optional<std::string> initialScheme, std::shared_ptr<AVFoundation::AVAsset> asset);
    void observeSelf();

    std::shared_ptr<ResourceLoaderDelegate> resourceLoaderDelegate_;
    Foundation::URL url_;
    std::optional<std::string> initialScheme_;
    std::weak_ptr<CachingPlayerItemDelegate> delegate_;
    AVFoundation::KeyValueObservation statusObservation_;
    Foundation::NotificationCenter::Observer stallObserver_;
};

}  // namespace lvt

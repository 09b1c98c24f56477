#pragma once
// The pre-roll video ads of the audio player screen: each time the screen starts a song for a listener who
// is not signed in, the next link of the service's ad list (asked for once per run) is fetched as an ad
// document with a browser's header fields, its tag URLs are read and handed to the ads client, which plays
// the ad over the screen while the music goes on. A signed-in listener gets no ad and no request.
//
// The player screen owns one and calls exactly two things:
//   - at the very end of its viewDidLoad:         prerollAds->setupAds(screen);
//   - as the first step of playing the current song, before its URL is chosen:
//                                                  prerollAds->loadPrerollAds();
// The ad's view goes over the screen's root view; nothing else of the screen changes.
//
// The ad list and the rotation counter are process-wide (reset between tests). Links, documents and tag
// URLs must be http or https; only the first ad outcome of a document can lead to a retry; documents are
// fetched with at most 3 redirects and 1 MiB, and "Host" goes to the first address only. Console lines
// ("players") show links without their query and at most 200 characters of a document.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adsclient/AVPlayerContentPlayhead.h"
#include "adsclient/AdsLoader.h"
#include "adsclient/AdsManager.h"
#include "avkit/AVPlayerViewController.h"
#include "foundation/XMLParser.h"
#include "httpclient/HTTPTypes.h"
#include "uikit/UIViewController.h"

namespace lvt {

class PrerollAds : public AdsClient::AdsLoaderDelegate,
                   public AdsClient::AdsManagerDelegate,
                   public Foundation::XMLParserDelegate,
                   public std::enable_shared_from_this<PrerollAds> {
  public:
    static constexpr int kMaximumRedirects = 3;
    static constexpr std::int64_t kMaximumDocumentBytes = 1 << 20;
    static constexpr std::size_t kDocumentExcerpt = 200;

    static std::shared_ptr<PrerollAds> make() { return std::shared_ptr<PrerollAds>(new PrerollAds()); }

    // The loader (delegate: this), the silent content player in a child player view controller of
    // `screen` (its view never in the tree, never started) and the playhead over it.
    void setupAds(const std::shared_ptr<UIKit::UIViewController>& screen);
    // Asks for the next ad: nothing for a signed-in listener; the next held link; else the ad list.
    void loadPrerollAds();
    // Fetches one ad document and reads its tag URLs.
    void fetchAdXml(const std::string& link);
    // Asks the ads client for the ad behind a tag URL.
    void requestAds(const std::string& tagUrl);

    // The header fields an ad document is fetched with.
    static HTTPClient::HTTPHeaders adDocumentHeaders(const std::string& link);
    // `text` for the console: the query of every link in it left out (from its "?" up to the next blank,
    // quote or bracket), at most `limit` characters (whole UTF-8 characters).
    static std::string consoleText(const std::string& text, std::size_t limit = kDocumentExcerpt);
    // The ad links of the last good list reply (none before it), and the rotation counter.
    static const std::optional<std::vector<std::string>>& prerollAdLinks();
    static void setPrerollAdLinks(std::optional<std::vector<std::string>> links);
    static std::int64_t prerollAdIndex();
    static void setPrerollAdIndex(std::int64_t index);

    const std::shared_ptr<AdsClient::AVPlayerContentPlayhead>& contentPlayhead() const {
        return contentPlayhead_;
    }
    const std::shared_ptr<AVKit::AVPlayerViewController>& adsPlayer() const { return adsPlayer_; }
    const std::shared_ptr<AdsClient::AdsLoader>& adsLoader() const { return adsLoader_; }
    const std::shared_ptr<AdsClient::AdsManager>& adsManager() const { return adsManager_; }
    bool isParsingUriTag() const { return isParsingUriTag_; }

    // The ads client's reports.
    void adsLoaderAdsLoaded(AdsClient::AdsLoader& loader,
                            const std::shared_ptr<AdsClient::AdsManager>& manager) override;
    void adsLoaderFailedWithError(AdsClient::AdsLoader& loader, const AdsClient::AdError& error) override;
    void adsManagerDidReceiveAdEvent(AdsClient::AdsManager& manager,
                                     const AdsClient::AdEvent& event) override;
    void adsManagerDidReceiveAdError(AdsClient::AdsManager&, const AdsClient::AdError&) override {}
    void adsManagerDidRequestContentPause(AdsClient::AdsManager&) override {}
    void adsManagerDidRequestContentResume(AdsClient::AdsManager&) override {}

    // The XML reader's reports while a document is read.
    void didStartElement(Foundation::XMLParser& parser, const std::string& elementName,
                         const std::map<std::string, std::string>& attributes) override;
    void didEndElement(Foundation::XMLParser& parser, const std::string& elementName) override;
    void foundCharacters(Foundation::XMLParser& parser, const std::string& text) override;
    void foundCDATA(Foundation::XMLParser& parser, const std::string& bytes) override;

  private:
    PrerollAds() = default;
    void onAdListResponse(const std::optional<std::string>& text);
    void onAdXmlResponse(const std::string& link, const std::optional<std::string>& text,
                         const std::optional<Foundation::NSError>& error);
    // Fetches the held link at the counter (modulo the list's size) and moves the counter on.
    void fetchNextHeldLink();

    std::weak_ptr<UIKit::UIViewController> screen_;
    std::shared_ptr<AdsClient::AVPlayerContentPlayhead> contentPlayhead_;
    std::shared_ptr<AVKit::AVPlayerViewController> adsPlayer_;
    std::shared_ptr<AdsClient::AdsLoader> adsLoader_;
    std::shared_ptr<AdsClient::AdsManager> adsManager_;
    bool isParsingUriTag_ = false;
    std::string tagText_;
    // Set when a document is fetched; the first load or failure of its ads clears it.
    bool retryArmed_ = false;
};

}  // namespace lvt

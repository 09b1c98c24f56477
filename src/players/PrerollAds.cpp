#include "players/PrerollAds.h"

#include <utility>

#include "adsclient/AdDisplayContainer.h"
#include "adsclient/AdsRequest.h"
#include "foundation/BuildSettings.h"
#include "foundation/Log.h"
#include "foundation/ProcessReset.h"
#include "foundation/URL.h"
#include "httpclient/Session.h"
#include "service/ConstantsJson.h"
#include "service/GlobalEntity.h"
#include "service/JsonMapper.h"
#include "service/ServiceHttpClient.h"
#include "service/model/AdsEntity.h"
#include "service/model/UserEntity.h"

namespace lvt {

namespace {

constexpr const char* kCategory = "players";
constexpr const char* kUserAgent =
    "Mozilla/5.0 (Linux; Android 6.0; Nexus 5 Build/MRA58N) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/88.0.4324.96 Mobile Safari/537.36";

struct Shared {
    std::optional<std::vector<std::string>> links;
    std::int64_t index = 0;
};

Shared& shared() {
    static auto* state = [] {
        auto* made = new Shared();
        Foundation::ProcessReset::add("players.PrerollAds", [] { shared() = Shared{}; });
        return made;
    }();
    return *state;
}

std::string trimmed(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// A URL with the http or https scheme and a host.
std::optional<Foundation::URL> webURL(const std::string& text) {
    auto url = Foundation::URL::fromString(text);
    if (!url || !url->scheme() || !url->host() || url->host()->empty())
        return std::nullopt;
    std::string scheme = *url->scheme();
    for (auto& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    return url;
}

}  // namespace

const std::optional<std::vector<std::string>>& PrerollAds::prerollAdLinks() {
    return shared().links;
}

void PrerollAds::setPrerollAdLinks(std::optional<std::vector<std::string>> links) {
    shared().links = std::move(links);
}

std::int64_t PrerollAds::prerollAdIndex() {
    return shared().index;
}

void PrerollAds::setPrerollAdIndex(std::int64_t index) {
    shared().index = index;
}

std::string PrerollAds::consoleText(const std::string& text, std::size_t limit) {
    static const std::string delimiters = " \t\r\n<>\"'[]";
    std::string out;
    std::size_t characters = 0;
    bool inLink = false;   // the current run of text holds "://"
    bool inQuery = false;  // past the "?" of that link
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (delimiters.find(c) != std::string::npos)
            inLink = inQuery = false;
        else if (text.compare(i, 3, "://") == 0)
            inLink = true;
        else if (c == '?' && inLink)
            inQuery = true;
        if (inQuery)
            continue;
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            if (characters == limit)
                break;
            ++characters;
        }
        out += c;
    }
    return out;
}

HTTPClient::HTTPHeaders PrerollAds::adDocumentHeaders(const std::string& link) {
    std::string referer = Foundation::BuildSettings::shared().get("web_host");
    if (referer.empty() || referer.back() != '/')
        referer += '/';
    HTTPClient::HTTPHeaders headers = {
        {"User-Agent", kUserAgent},
        {"Referer", referer},
        {"Origin", referer.substr(0, referer.size() - 1)},
    };
    auto url = Foundation::URL::fromString(link);
    if (url && url->host() && !url->host()->empty())
        headers.emplace_back("Host", *url->host());
    return headers;
}

void PrerollAds::setupAds(const std::shared_ptr<UIKit::UIViewController>& screen) {
    screen_ = screen;
    adsLoader_ = std::make_shared<AdsClient::AdsLoader>();
    adsLoader_->setDelegate(weak_from_this());

    auto url = Foundation::URL::fromString(Foundation::BuildSettings::shared().get("ads_content_url"));
    auto player =
        url ? std::make_shared<AVFoundation::AVPlayer>(*url) : std::make_shared<AVFoundation::AVPlayer>();
    player->setVolume(0);
    adsPlayer_ = UIKit::make<AVKit::AVPlayerViewController>();
    adsPlayer_->setPlayer(player);
    if (screen) {
        screen->addChild(adsPlayer_);
        adsPlayer_->view()->setFrame(screen->view()->frame());
        adsPlayer_->didMoveToParent(screen);
    }
    contentPlayhead_ = std::make_shared<AdsClient::AVPlayerContentPlayhead>(player);
}

void PrerollAds::loadPrerollAds() {
    if (auto user = GlobalEntity::currentUser()) {
        user->refreshProfileIfNeeded();
        return;
    }
    if (prerollAdLinks()) {
        fetchNextHeldLink();
        return;
    }
    ServiceHttpClient::get(ConstantsJson::adsPrerollUrl())
        .task.continueWith([weak = weak_from_this()](const Tasks::Task<std::string>& task) {
            auto self = weak.lock();
            if (!self)
                return;
            self->onAdListResponse(task.isSucceeded() ? std::optional<std::string>(task.result())
                                                      : std::nullopt);
        });
}

void PrerollAds::fetchNextHeldLink() {
    const auto& links = *prerollAdLinks();
    // An empty list is held for the run: no document is ever fetched from it.
    if (links.empty())
        return;
    const std::int64_t index = prerollAdIndex();
    Foundation::Log::info(kCategory, "value: " + std::to_string(index));
    const auto count = static_cast<std::int64_t>(links.size());
    const std::string link = links[static_cast<std::size_t>(((index % count) + count) % count)];
    setPrerollAdIndex(index + 1);
    fetchAdXml(link);
}

void PrerollAds::onAdListResponse(const std::optional<std::string>& text) {
    if (!text)
        return;
    auto entity = JsonMapper::map<AdsEntity>(*text);
    if (!entity)
        return;
    std::vector<std::string> links;
    if (entity->data && entity->data->links)
        links = *entity->data->links;
    setPrerollAdLinks(std::move(links));
    fetchNextHeldLink();
}

void PrerollAds::fetchAdXml(const std::string& link) {
    if (!webURL(link)) {
        Foundation::Log::info(kCategory, "ad link refused: " + consoleText(link));
        return;
    }
    retryArmed_ = true;
    HTTPClient::Session::defaultSession()
        .request(link, HTTPClient::HTTPMethod::get, std::nullopt, adDocumentHeaders(link),
                 HTTPClient::RequestLimits{kMaximumRedirects, kMaximumDocumentBytes})
        ->responseString([weak = weak_from_this(), link](const HTTPClient::Result<std::string>& result) {
            auto self = weak.lock();
            if (!self)
                return;
            if (result.isFailure())
                return self->onAdXmlResponse(link, std::nullopt, result.error());
            self->onAdXmlResponse(link, result.value(), std::nullopt);
        });
}

void PrerollAds::onAdXmlResponse(const std::string& link, const std::optional<std::string>& text,
                                 const std::optional<Foundation::NSError>& error) {
    if (!text) {
        Foundation::Log::info(kCategory, consoleText(link) + " failed: " +
                                             (error ? error->localizedDescription : std::string("no reply")));
        return;
    }
    Foundation::Log::info(kCategory, consoleText(link) + " response value: " + consoleText(*text));
    isParsingUriTag_ = false;
    tagText_.clear();
    Foundation::XMLParser parser(*text);
    parser.setDelegate(weak_from_this());
    const bool ok = parser.parse();
    isParsingUriTag_ = false;
    tagText_.clear();
    Foundation::Log::info(kCategory, ok ? "parsed ok" : "parsed failed");
}

void PrerollAds::didStartElement(Foundation::XMLParser&, const std::string& elementName,
                                 const std::map<std::string, std::string>&) {
    isParsingUriTag_ = elementName == "VASTAdTagURI";
    tagText_.clear();
}

// The tag URL is the element's whole text, trimmed; white space after the end tag is not part of it.
void PrerollAds::didEndElement(Foundation::XMLParser&, const std::string& elementName) {
    if (elementName != "VASTAdTagURI" || !isParsingUriTag_)
        return;
    isParsingUriTag_ = false;
    const std::string tag = trimmed(tagText_);
    tagText_.clear();
    if (!tag.empty())
        requestAds(tag);
}

void PrerollAds::foundCharacters(Foundation::XMLParser&, const std::string& text) {
    Foundation::Log::debug(kCategory, "found character value: " + consoleText(text));
    if (isParsingUriTag_)
        tagText_ += text;
}

void PrerollAds::foundCDATA(Foundation::XMLParser&, const std::string& bytes) {
    Foundation::Log::debug(kCategory, "CDATABlock value: " + consoleText(bytes));
    if (isParsingUriTag_)
        tagText_ += bytes;
}

void PrerollAds::requestAds(const std::string& tagUrl) {
    if (!webURL(tagUrl)) {
        Foundation::Log::info(kCategory, "ad tag refused: " + consoleText(tagUrl));
        return;
    }
    auto screen = screen_.lock();
    if (!adsLoader_ || !screen)
        return;
    auto container = std::make_shared<AdsClient::AdDisplayContainer>(screen->view(), screen);
    adsLoader_->requestAds(AdsClient::AdsRequest(tagUrl, container, contentPlayhead_));
}

void PrerollAds::adsLoaderAdsLoaded(AdsClient::AdsLoader&,
                                    const std::shared_ptr<AdsClient::AdsManager>& manager) {
    retryArmed_ = false;
    adsManager_ = manager;
    adsManager_->setDelegate(weak_from_this());
    adsManager_->initialize();
}

void PrerollAds::adsLoaderFailedWithError(AdsClient::AdsLoader&, const AdsClient::AdError& error) {
    Foundation::Log::info(kCategory, "Error loading ads: " + error.message());
    // Only the first outcome of a document's ads moves the rotation: with two tag URLs failing, a retry
    // per failure would fetch documents for ever.
    if (!std::exchange(retryArmed_, false))
        return;
    const auto& links = prerollAdLinks();
    if (links && prerollAdIndex() < static_cast<std::int64_t>(links->size()))
        loadPrerollAds();
    else
        setPrerollAdIndex(0);
}

void PrerollAds::adsManagerDidReceiveAdEvent(AdsClient::AdsManager& manager,
                                             const AdsClient::AdEvent& event) {
    if (event.type() == AdsClient::AdEventType::LOADED)
        manager.start();
}

}  // namespace lvt

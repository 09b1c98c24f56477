/*
 * Downloads a picture for an image view and drops replies that have been overtaken. Each call
 * takes a new number from newCall, which records it as the view's latest; the reply carries that
 * number and is used only if isLatestCall still agrees. The view is held weakly while the request
 * runs, so loading does not keep a discarded view alive.
 */
#include "shell/UIImageViewExtension.h"

#include <cctype>
#include <cstdint>
#include <map>

#include "foundation/URL.h"
#include "network/URLSession.h"
#include "uikit/UIImage.h"

namespace lvt {

using namespace UIKit;

namespace {

bool isWebAddress(const Foundation::URL& url) {
    if (!url.scheme())
        return false;
    std::string scheme = *url.scheme();
    // Schemes are compared without regard to case, so "HTTPS" passes. The cast to unsigned char is
    // needed because tolower is undefined for negative values.
    for (auto& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "http" || scheme == "https";
}

// Each view's latest call: only its reply sets the picture.
std::map<std::weak_ptr<UIImageView>, std::uint64_t, std::owner_less<>>& latestCalls() {
    static std::map<std::weak_ptr<UIImageView>, std::uint64_t, std::owner_less<>> calls;
    return calls;
}

std::uint64_t newCall(const std::shared_ptr<UIImageView>& view) {
    static std::uint64_t count = 0;
    auto& calls = latestCalls();
    // Entries of destroyed views are dropped at each new call, which keeps the map from growing
    // with every view ever loaded.
    std::erase_if(calls, [](const auto& entry) { return entry.first.expired(); });
    calls[view] = ++count;
    return count;
}

bool isLatestCall(const std::shared_ptr<UIImageView>& view, std::uint64_t call) {
    auto& calls = latestCalls();
    auto at = calls.find(view);
    return at != calls.end() && at->second == call;
}

}  // namespace

void UIImageViewExtension::loadImage(const std::shared_ptr<UIImageView>& imageView,
                                     const std::string& urlString) {
    if (!imageView)
        return;
    // Numbered before the address is checked, so that a call with a blank or unusable address also
    // cancels the effect of an earlier request still running.
    const std::uint64_t call = newCall(imageView);
    imageView->setImage(nullptr);
    auto url = Foundation::URL::fromString(urlString);
    if (!url || !isWebAddress(*url))
        return;
    auto configuration = Foundation::URLSessionConfiguration::defaultConfiguration();
    configuration.timeoutIntervalForRequest = kTimeout;
    configuration.timeoutIntervalForResource = kTimeout;
    configuration.requestCachePolicy = Foundation::URLRequest::CachePolicy::reloadIgnoringLocalCacheData;
    auto session = Foundation::URLSession::make(configuration);
    std::weak_ptr<UIImageView> weakView = imageView;
    // The handler holds the session, so it lives until the reply; the session is then told to
    // finish.
    auto task = session->dataTask(
        *url, [weakView, session, call](std::optional<std::string> data,
                                        std::shared_ptr<const Foundation::HTTPURLResponse> response,
                                        std::optional<Foundation::NSError> error) {
            session->finishTasksAndInvalidate();
            if (error || !response || response->statusCode() < 200 || response->statusCode() > 299 || !data)
                return;
            auto image = UIImage::fromData(std::string_view(*data));
            auto view = weakView.lock();
            // Checked at the reply, since the view may have gone or been given another address
            // meanwhile.
            if (!image || !view || !isLatestCall(view, call))
                return;
            view->setImage(image);
            UIView::animate(kFadeDuration, [view] { view->setAlpha(1); });
        });
    task->resume();
}

}  // namespace lvt

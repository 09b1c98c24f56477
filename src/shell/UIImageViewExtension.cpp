#include "shell/UIImageViewExtension.h"

#include <cctype>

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
    for (auto& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "http" || scheme == "https";
}

}  // namespace

void UIImageViewExtension::loadImage(const std::shared_ptr<UIImageView>& imageView,
                                     const std::string& urlString) {
    auto url = Foundation::URL::fromString(urlString);
    if (!imageView || !url || !isWebAddress(*url))
        return;
    auto configuration = Foundation::URLSessionConfiguration::defaultConfiguration();
    configuration.timeoutIntervalForRequest = kTimeout;
    configuration.timeoutIntervalForResource = kTimeout;
    configuration.requestCachePolicy = Foundation::URLRequest::CachePolicy::reloadIgnoringLocalCacheData;
    auto session = Foundation::URLSession::make(configuration);
    std::weak_ptr<UIImageView> weakView = imageView;
    auto task = session->dataTask(
        *url, [weakView, session](std::optional<std::string> data,
                                  std::shared_ptr<const Foundation::HTTPURLResponse> response,
                                  std::optional<Foundation::NSError> error) {
            session->finishTasksAndInvalidate();
            if (error || !response || response->statusCode() < 200 || response->statusCode() > 299 || !data)
                return;
            auto image = UIImage::fromData(std::string_view(*data));
            auto view = weakView.lock();
            if (!image || !view)
                return;
            view->setImage(image);
            UIView::animate(kFadeDuration, [view] { view->setAlpha(1); });
        });
    task->resume();
}

}  // namespace lvt

#include "service/ServiceHttpClient.h"

#include "foundation/FileManager.h"
#include "httpclient/Session.h"

namespace lvt {

void ServiceHttpClient::cancelAll() {
    HTTPClient::Session::defaultSession().cancelAllRequests();
}

Foundation::NSError ServiceHttpClient::unreadableReplyError() {
    return Foundation::NSError{Foundation::NSCocoaErrorDomain, 3840,
                               "The data couldn't be read because it isn't in the correct format."};
}

ServiceHttpClient::Request ServiceHttpClient::request(HTTPClient::HTTPMethod method, const std::string& url,
                                                      const HTTPClient::Parameters& parameters) {
    return send(method, url, parameters, false);
}

ServiceHttpClient::Request ServiceHttpClient::postAction(const std::string& url) {
    return send(HTTPClient::HTTPMethod::post, url, {}, true);
}

ServiceHttpClient::Request ServiceHttpClient::send(HTTPClient::HTTPMethod method, const std::string& url,
                                                   const HTTPClient::Parameters& parameters,
                                                   bool onlySuccessStatus) {
    Tasks::TaskCompletionSource<std::string> source;
    auto request = HTTPClient::Session::defaultSession().request(
        url, method, parameters.empty() ? std::nullopt : std::optional(parameters));
    if (onlySuccessStatus)
        request->validate();
    request->responseString([source](const HTTPClient::Result<std::string>& result) mutable {
        if (result.isSuccess()) {
            source.trySetResult(result.value());
        } else {
            source.trySetError(result.error().value_or(Foundation::NSError{}));
        }
    });
    return Request{source.task(), request};
}

}  // namespace lvt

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

Foundation::NSError ServiceHttpClient::refusedReplyError(int status) {
    return Foundation::NSError{refusedDomain, status, "HTTP status " + std::to_string(status)};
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
    // The handler holds the request to read its status; it lets go once it has run.
    auto held = onlySuccessStatus ? request : nullptr;
    request->responseString([source, held](const HTTPClient::Result<std::string>& result) mutable {
        if (!result.isSuccess()) {
            source.trySetError(result.error().value_or(Foundation::NSError{}));
            return;
        }
        if (held) {
            const auto response = held->response();
            const int status = response ? response->statusCode() : 0;
            if (status < 200 || status > 299) {
                source.trySetError(refusedReplyError(status));
                return;
            }
        }
        source.trySetResult(result.value());
    });
    return Request{source.task(), request};
}

}  // namespace lvt

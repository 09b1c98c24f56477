#include "service/ServiceHttpClient.h"

#include "foundation/FileManager.h"
#include "foundation/ProcessReset.h"
#include "foundation/URLEncoding.h"
#include "network/URLError.h"

namespace lvt {

namespace {
std::shared_ptr<Foundation::URLSession>& sessionSlot() {
    static auto* slot = new std::shared_ptr<Foundation::URLSession>();
    return *slot;
}
}  // namespace

void ServiceHttpClient::Request::cancel() const {
    if (dataTask) {
        dataTask->cancel();
    }
}

std::shared_ptr<Foundation::URLSession> ServiceHttpClient::session() {
    static const bool resetRegistered = [] {
        Foundation::ProcessReset::add("lvt.ServiceHttpClient", [] { sessionSlot().reset(); });
        return true;
    }();
    (void)resetRegistered;
    auto& slot = sessionSlot();
    if (!slot) {
        slot = Foundation::URLSession::make(Foundation::URLSessionConfiguration::defaultConfiguration());
    }
    return slot;
}

void ServiceHttpClient::cancelAll() {
    session()->getAllTasks([](Foundation::URLSession::TaskList tasks) {
        for (const auto& task : tasks) {
            task->cancel();
        }
    });
}

std::string ServiceHttpClient::formBody(const Parameters& parameters) {
    std::string body;
    for (const auto& [name, value] : parameters) {
        if (!body.empty()) {
            body += '&';
        }
        body += Foundation::percentEncodeComponent(name) + "=" + Foundation::percentEncodeComponent(value);
    }
    return body;
}

Foundation::NSError ServiceHttpClient::unreadableReplyError() {
    return Foundation::NSError{Foundation::NSCocoaErrorDomain, 3840,
                               "The data couldn't be read because it isn't in the correct format."};
}

ServiceHttpClient::Request ServiceHttpClient::request(const std::string& method, const std::string& url,
                                                      const Parameters& parameters) {
    Tasks::TaskCompletionSource<std::string> source;
    Request request{source.task(), nullptr};
    const auto parsed = Foundation::URL::fromString(url);
    if (!parsed) {
        source.trySetError(Foundation::makeURLError(Foundation::NSURLErrorBadURL));
        return request;
    }
    Foundation::URLRequest urlRequest(*parsed);
    urlRequest.setHTTPMethod(method);
    if (!parameters.empty()) {
        urlRequest.setValue("application/x-www-form-urlencoded; charset=utf-8", "Content-Type");
        urlRequest.setHTTPBody(formBody(parameters));
    }
    request.dataTask = session()->dataTask(
        urlRequest,
        [source](std::optional<std::string> data, auto, std::optional<Foundation::NSError> error) mutable {
            if (error) {
                source.trySetError(*error);
            } else {
                source.trySetResult(data.value_or(std::string()));
            }
        });
    request.dataTask->resume();
    return request;
}

}  // namespace lvt

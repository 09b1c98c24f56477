/*
 * Sends GET and POST requests and turns each outcome into a task holding a JSON value, an error or
 * a cancellation. Both public calls go through send(), which builds the request and starts it on
 * the shared session; the session's callback then passes the outcome to handleResponse(), which
 * ends the task. A URL that cannot be parsed takes the same route without touching the network, so
 * it is logged like any other failure.
 */
#include "service/FlexHttpRequest.h"

#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "foundation/ProcessReset.h"
#include "foundation/URLEncoding.h"
#include "network/TransferLimits.h"
#include "network/URLError.h"
#include "service/ServiceHttpClient.h"
#include "service/StringUtils.h"

namespace lvt {

namespace {
// The slot is allocated once and not deleted, so a reset hook that runs late in the process still
// finds it; only the session inside is released.
std::shared_ptr<Foundation::URLSession>& managerSlot() {
    static auto* slot = new std::shared_ptr<Foundation::URLSession>();
    return *slot;
}
}  // namespace

std::shared_ptr<Foundation::URLSession> FlexHttpRequest::sharedManager() {
    // The static initialiser runs once, so the hook is registered a single time even though the
    // session may be built again after a reset.
    static const bool resetRegistered = [] {
        Foundation::ProcessReset::add("lvt.FlexHttpRequest", [] { managerSlot().reset(); });
        return true;
    }();
    (void)resetRegistered;
    auto& slot = managerSlot();
    if (!slot) {
        auto configuration = Foundation::URLSessionConfiguration::defaultConfiguration();
        configuration.timeoutIntervalForRequest = defaultTimeout;
        configuration.timeoutIntervalForResource = Foundation::kReplyLimits.deadline;
        slot = Foundation::URLSession::make(configuration);
    }
    return slot;
}

Tasks::Task<Json> FlexHttpRequest::get(const std::string& url, double timeout) const {
    return send("GET", url, std::nullopt, timeout);
}

Tasks::Task<Json> FlexHttpRequest::post(const std::string& url, const Json& parameters,
                                        double timeout) const {
    return send("POST", url, parameters, timeout);
}

Tasks::Task<Json> FlexHttpRequest::send(const std::string& method, const std::string& url,
                                        const std::optional<Json>& body, double timeout) {
    Tasks::TaskCompletionSource<Json> source;
    const std::string encoded =
        Foundation::percentEncodeKeepingEscapes(url, Foundation::CharacterSet::urlQueryAllowed());
    if (url.empty()) {
        source.trySetCancelled();
        return source.task();
    }
    const auto parsed = Foundation::URL::fromString(encoded);
    if (!parsed) {
        // With neither data nor response this ends the source at once, and the caller receives a
        // task that has already failed.
        handleResponse(source, std::nullopt, nullptr, Foundation::makeURLError(Foundation::NSURLErrorBadURL));
        return source.task();
    }
    Foundation::URLRequest request(*parsed, Foundation::URLRequest::CachePolicy::useProtocolCachePolicy,
                                   timeout);
    request.setHTTPMethod(method);
    // get() passes no body, so its requests carry no Content-Type. dump() throws on strings that
    // are not valid UTF-8, so the parameters must hold valid text.
    if (body) {
        request.setValue("application/json", "Content-Type");
        request.setHTTPBody(body->dump());
    }
    // The lambda keeps its own copy of the source because send() has returned by the time the
    // reply arrives.
    auto task = sharedManager()->dataTask(request, [source](auto data, auto response, auto error) {
        handleResponse(source, data, response, error);
    });
    task->resume();
    return source.task();
}

void FlexHttpRequest::handleResponse(Tasks::TaskCompletionSource<Json> source,
                                     const std::optional<std::string>& data,
                                     const std::shared_ptr<const Foundation::HTTPURLResponse>& response,
                                     const std::optional<Foundation::NSError>& error) {
    std::optional<Json> value;
    std::optional<Foundation::NSError> failure = error;
    // The body is judged before the status: a 404 with an HTML page ends as the unreadable-reply
    // error, while a 404 with a JSON or blank body reaches the status check and ends with code
    // 404.
    if (!failure) {
        const std::string body = data.value_or(std::string());
        if (StringUtils::isBlank(body)) {
            value = Json(std::string());  // no JSON value: the body as text
        } else {
            Json parsed = Json::parse(body, nullptr, false);
            if (parsed.is_discarded())
                failure = ServiceHttpClient::unreadableReplyError();
            else
                value = std::move(parsed);
        }
    }
    if (failure) {
        Foundation::Log::warning("service", "request fail");
        if (failure->code == Foundation::NSURLErrorTimedOut) {
            Foundation::Log::warning("service",
                                     "request timeout with statuscode:" +
                                         (response ? std::to_string(response->statusCode()) : std::string()));
            // A server's own status 500 yields the same domain and code; only the message differs.
            source.trySetError(Foundation::NSError{errorDomain, 500, "The request timed out."});
        } else {
            Foundation::Log::warning("service",
                                     "request fail cause: " + ServiceHttpClient::failureCause(*failure));
            source.trySetError(*failure);
        }
        return;
    }
    // A missing response counts as 200, and success means exactly 200, so 201 or 204 ends as an
    // error. The value is set here, since both paths above that leave no failure fill it.
    const int status = response ? response->statusCode() : 200;
    if (status == 200)
        source.trySetResult(std::move(*value));
    else
        source.trySetError(Foundation::NSError{errorDomain, status, "HTTP status " + std::to_string(status)});
}

}  // namespace lvt

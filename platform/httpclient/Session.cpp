/*
 * Builds URL requests and starts them as data or download requests on one URLSession. Both request
 * and download go through makeRequest, whose empty result for an unparsable URL is passed on to
 * start, which reports it as a bad-URL failure. Callers therefore get a request object in either
 * case.
 */
#include "httpclient/Session.h"

#include "foundation/ProcessReset.h"
#include "httpclient/ParameterEncoding.h"
#include "network/TransferLimits.h"

namespace HTTPClient {

namespace {
// The slot itself is allocated once and never freed, so it stays valid during static destruction;
// the reset empties only the session in it. The reset is registered once, on first use.
std::unique_ptr<Session>& slot() {
    static auto* s = [] {
        auto* made = new std::unique_ptr<Session>();
        Foundation::ProcessReset::add("HTTPClient.Session", [] { slot().reset(); });
        return made;
    }();
    return *s;
}
}  // namespace

// A reset destroys the session, so a reference must not be kept across one; the next call makes a
// new session.
Session& Session::defaultSession() {
    auto& s = slot();
    if (!s)
        s = std::make_unique<Session>(Foundation::kReplyLimits.configuration());
    return *s;
}

Session::Session(Foundation::URLSessionConfiguration configuration)
    : session_(Foundation::URLSession::make(std::move(configuration))) {}

std::optional<Foundation::URLRequest> Session::makeRequest(const std::string& url, HTTPMethod method,
                                                           const std::optional<Parameters>& parameters,
                                                           const std::optional<HTTPHeaders>& headers,
                                                           const RequestLimits& limits) const {
    const bool inURL = ParameterEncoding::encodesInURL(method);
    // Parameters for GET, HEAD and DELETE join the text before parsing, so the whole URL is
    // checked at once.
    const std::string text = parameters && inURL ? ParameterEncoding::urlWithQuery(url, *parameters) : url;
    auto parsed = Foundation::URL::fromString(text);
    if (!parsed)
        return std::nullopt;
    Foundation::URLRequest request(*parsed, Foundation::URLRequest::CachePolicy::useProtocolCachePolicy,
                                   session_->configuration().timeoutIntervalForRequest);
    request.setHTTPMethod(methodName(method));
    request.setMaximumRedirects(limits.redirects);
    request.setMaximumResponseLength(limits.replyBytes);
    // Applied before the body is set up, so that a Content-Type from the caller is found below and
    // kept.
    if (headers)
        for (const auto& [name, value] : *headers)
            request.setValue(value, name);
    // An empty parameter map still sets the form type and an empty body; only absent parameters
    // skip this.
    if (parameters && !inURL) {
        if (!request.value("Content-Type"))
            request.setValue(ParameterEncoding::formContentType, "Content-Type");
        request.setHTTPBody(ParameterEncoding::query(*parameters));
    }
    return request;
}

std::shared_ptr<DataRequest> Session::request(const std::string& url, HTTPMethod method,
                                              const std::optional<Parameters>& parameters,
                                              const std::optional<HTTPHeaders>& headers,
                                              const RequestLimits& limits) {
    // The constructor is private and open to this class as a friend, so make_shared cannot be
    // used. The shared_ptr must exist before start, which calls shared_from_this.
    std::shared_ptr<DataRequest> request(new DataRequest());
    request->start(session_, makeRequest(url, method, parameters, headers, limits));
    return request;
}

std::shared_ptr<DownloadRequest> Session::download(const std::string& url, DownloadDestination destination,
                                                   HTTPMethod method,
                                                   const std::optional<Parameters>& parameters,
                                                   const std::optional<HTTPHeaders>& headers) {
    std::shared_ptr<DownloadRequest> request(new DownloadRequest());
    // The parsed request and the destination travel together; the file is placed only once the
    // transfer ends.
    request->start(session_, makeRequest(url, method, parameters, headers), std::move(destination));
    return request;
}

void Session::cancelAllRequests() {
    // Acts on the tasks the session lists, not on request objects, so requests started later are
    // unaffected.
    session_->getAllTasks([](Foundation::URLSession::TaskList tasks) {
        for (const auto& task : tasks)
            task->cancel();
    });
}

}  // namespace HTTPClient

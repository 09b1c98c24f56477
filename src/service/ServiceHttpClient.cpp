/*
 * Sends requests through the HTTP client's default session and turns their outcomes into tasks of
 * text. request, signIn and postAction meet in send, which settles the task and logs failures
 * other than cancellations; signIn first asks signInRefusal and may end without sending.
 * postAction alone asks for status validation. cancelAll acts on the same session, so it reaches
 * requests started here.
 */
#include "service/ServiceHttpClient.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "foundation/BuildSettings.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/ProcessReset.h"
#include "httpclient/Session.h"
#include "network/URLError.h"

namespace lvt {

namespace {
constexpr const char* kLogCategory = "service";
}  // namespace

void ServiceHttpClient::cancelAll() {
    HTTPClient::Session::defaultSession().cancelAllRequests();
}

Foundation::NSError ServiceHttpClient::unreadableReplyError() {
    return Foundation::NSError{Foundation::NSCocoaErrorDomain, 3840,
                               "The data couldn't be read because it isn't in the correct format."};
}

std::string ServiceHttpClient::failureCause(const Foundation::NSError& error) {
    std::string cause = error.localizedDescription;
    if (error.domain == Foundation::NSURLErrorDomain) {
        // Codes are compared only inside the URL error domain, because another domain may use the
        // same number for something else.
        switch (error.code) {
            case Foundation::NSURLErrorSecureConnectionFailed:
            case Foundation::NSURLErrorServerCertificateHasBadDate:
            case Foundation::NSURLErrorServerCertificateUntrusted:
            case Foundation::NSURLErrorClientCertificateRequired:
                cause = "the secure connection failed the certificate check (" + cause + ")";
                break;
            case Foundation::NSURLErrorDataLengthExceedsMaximum:
                cause = "the reply was larger than the size limit of a reply";
                break;
            default:
                break;
        }
    }
    return cause + " [" + error.domain + " " + std::to_string(error.code) + "]";
}

void ServiceHttpClient::logFailure(const Foundation::NSError& error) {
    // A request given up by the app is no failure of the service.
    if (error.domain == Foundation::NSURLErrorDomain && error.code == Foundation::NSURLErrorCancelled)
        return;
    Foundation::Log::warning(kLogCategory, "A request failed: " + failureCause(error));
}

ServiceHttpClient::Request ServiceHttpClient::request(HTTPClient::HTTPMethod method, const std::string& url,
                                                      const HTTPClient::Parameters& parameters) {
    return send(method, url, parameters, false);
}

std::optional<Foundation::NSError> ServiceHttpClient::signInRefusal(const std::string& url) {
    const auto parsed = Foundation::URL::fromString(url);
    // A text that does not parse, or has no scheme, gives the empty scheme and is not refused
    // here.
    std::string scheme = parsed ? parsed->scheme().value_or("") : "";
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (scheme != "http")
        return std::nullopt;
    if (!Foundation::BuildSettings::shared().isOverridden("api_base_url")) {
        Foundation::Log::error(kLogCategory, "A sign-in to a plain http address was refused");
        return Foundation::makeURLError(Foundation::NSURLErrorAppTransportSecurityRequiresSecureConnection);
    }
    // The initializer runs once and registers a reset that puts told back to false, so the warning
    // can appear again after a process reset.
    static bool told = [] {
        Foundation::ProcessReset::add("lvt.ServiceHttpClient.plainSignIn", [] { told = false; });
        return false;
    }();
    // exchange returns the old value while setting true, so the first call warns and later ones
    // stay quiet.
    if (!std::exchange(told, true)) {
        Foundation::Log::warning(kLogCategory,
                                 "Signing in over plain http: the service address was set so on purpose");
    }
    return std::nullopt;
}

ServiceHttpClient::Request ServiceHttpClient::signIn(HTTPClient::HTTPMethod method, const std::string& url,
                                                     const HTTPClient::Parameters& parameters) {
    // A refused sign-in returns an already failed task and a null request pointer; Request::cancel
    // checks for null, so callers can treat it like a sent one.
    if (auto refusal = signInRefusal(url)) {
        Tasks::TaskCompletionSource<std::string> source;
        source.trySetError(*refusal);
        return Request{source.task(), nullptr};
    }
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
    // Without validation a reply with status 404 counts as a success and its text is delivered.
    if (onlySuccessStatus)
        request->validate();
    request->responseString([source](const HTTPClient::Result<std::string>& result) mutable {
        if (result.isSuccess()) {
            source.trySetResult(result.value());
            return;
        }
        // A failed result that carries no error still settles the task, with a default NSError, so
        // its continuations are not left waiting.
        const auto error = result.error().value_or(Foundation::NSError{});
        logFailure(error);
        source.trySetError(error);
    });
    return Request{source.task(), request};
}

}  // namespace lvt

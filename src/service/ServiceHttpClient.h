#pragma once
// The plain way of sending requests to the service, with tasks as results: the HTTP client's default
// request manager (its default settings, no extra header fields, POST parameters as a form body), the
// reply read as text. The URL text is used as given, never encoded again. A reply with any status is
// delivered as text; only a failed exchange (transport error, time-out, cancellation, a URL that does
// not parse) fails the task. A request whose reply is not read (a like, an unlike) goes through
// `postAction` instead, where a status outside 2xx is the service refusing it and fails the task too.
//
//   ServiceHttpClient::get(ConstantsJson::homeUrl()).task.continueWith([](const auto& t) { ... });
//   ServiceHttpClient::get(ConstantsJson::homeUrl()).deliverTo(screen, &Screen::handleHomeReply);

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/NSError.h"
#include "httpclient/DataRequest.h"
#include "httpclient/HTTPTypes.h"
#include "tasks/Task.h"

namespace lvt {

class ServiceHttpClient {
  public:
    // A request on its way: its reply text as a task, and the means to cancel it (the task then fails
    // with the cancelled error, -999).
    struct Request {
        Tasks::Task<std::string> task;
        std::shared_ptr<HTTPClient::DataRequest> request;
        void cancel() const {
            if (request)
                request->cancel();
        }
        // Hands the finished task to `handle(receiver, task)` while the receiver lives; a receiver gone by
        // then is not kept alive for it. `handle` is a member function of the receiver or a callable.
        template <class Receiver, class Handle>
        void deliverTo(const std::shared_ptr<Receiver>& receiver, Handle handle) const {
            task.continueWith(
                [weak = std::weak_ptr<Receiver>(receiver), handle](const Tasks::Task<std::string>& finished) {
                    if (auto alive = weak.lock())
                        std::invoke(handle, *alive, finished);
                });
        }
    };

    static Request request(HTTPClient::HTTPMethod method, const std::string& url,
                           const HTTPClient::Parameters& parameters = {});
    static Request get(const std::string& url) { return request(HTTPClient::HTTPMethod::get, url); }
    static Request post(const std::string& url, const HTTPClient::Parameters& parameters = {}) {
        return request(HTTPClient::HTTPMethod::post, url, parameters);
    }
    // A POST with no parameters whose reply text is delivered only under a 2xx status; any other status
    // fails the task with the client's validation error (HTTPClient::responseValidationFailed).
    static Request postAction(const std::string& url);

    // A sign-in request: its address or body carries a password, a code or a token. Over plain http it
    // goes only when the service address was set on purpose (the configuration file, the environment,
    // the command line, the local service), which the log says once; otherwise nothing is sent and the
    // task fails with "a secure connection is required" (-1022).
    static Request signIn(HTTPClient::HTTPMethod method, const std::string& url,
                          const HTTPClient::Parameters& parameters = {});
    // The error a sign-in request to `url` fails with, or none when it may go.
    static std::optional<Foundation::NSError> signInRefusal(const std::string& url);

    // Cancels every request of the default manager that is running now.
    static void cancelAll();

    // The error of a reply text that cannot be read as the JSON the request expects.
    static Foundation::NSError unreadableReplyError();

    // What made a request fail, for the log (never the address): the certificate check and the size
    // limit by name, else the error's description, with its domain and code.
    static std::string failureCause(const Foundation::NSError& error);

  private:
    // A failed request's line in the log (none for one the app cancelled).
    static void logFailure(const Foundation::NSError& error);
    static Request send(HTTPClient::HTTPMethod method, const std::string& url,
                        const HTTPClient::Parameters& parameters, bool onlySuccessStatus);
};

}  // namespace lvt

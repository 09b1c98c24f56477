#pragma once
// The plain way of sending requests to the service: one session with the default settings, no extra
// header fields, the parameters of a POST sent as a form, and the reply read as text. The URL text is
// used as given, never encoded again. A reply with any status is delivered as text; only a failed
// exchange (transport error, time-out, cancellation, a URL that does not parse) fails the task.
//
//   ServiceHttpClient::get(ConstantsJson::homeUrl()).task.continueWith([](const auto& t) { ... });

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/NSError.h"
#include "network/URLSession.h"
#include "tasks/Task.h"

namespace lvt {

class ServiceHttpClient {
  public:
    using Parameters = std::vector<std::pair<std::string, std::string>>;

    // A request on its way: its reply text as a task, and the means to cancel it (the task then fails
    // with the cancelled error, -999).
    struct Request {
        Tasks::Task<std::string> task;
        std::shared_ptr<Foundation::URLSessionDataTask> dataTask;  // none when the URL did not parse
        void cancel() const;
    };

    // `parameters` go into a form body ("application/x-www-form-urlencoded"); without any the
    // request has no body.
    static Request request(const std::string& method, const std::string& url,
                           const Parameters& parameters = {});
    static Request get(const std::string& url) { return request("GET", url); }
    static Request post(const std::string& url, const Parameters& parameters = {}) {
        return request("POST", url, parameters);
    }

    // The session the requests run on (created on first use; the process reset makes a new one).
    static std::shared_ptr<Foundation::URLSession> session();
    // Cancels every request of the session that has not ended yet.
    static void cancelAll();

    // The form text of the parameters: each name and value per-cent encoded, joined with "=" and "&".
    static std::string formBody(const Parameters& parameters);
    // The error of a reply text that cannot be read as the JSON the request expects.
    static Foundation::NSError unreadableReplyError();
};

}  // namespace lvt

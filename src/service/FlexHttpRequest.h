#pragma once
// The request layer whose replies come as parsed JSON values: the playlist edits, the version check,
// the Facebook sign-in and the sign-out use it. All its requests share one session whose request and
// resource time-outs are 30 seconds.
//
// The URL text is made safe for the wire without encoding it twice: characters outside the URL-query
// set become escapes, existing escapes stay (the builders have already encoded every inserted value).
//
// The task ends on the main thread:
//   - empty URL text: cancelled, nothing is sent;
//   - status 200: the JSON value (any value, "true" included); an empty body gives the empty text;
//   - another status with a JSON body: error of domain "FlexHttpRequest.get" with the status as code;
//   - a time-out: error of that domain with code 500;
//   - any other failure (transport, a body that is not JSON): that error, unchanged.
// A failure prints "request fail" (and, for a time-out, "request timeout with statuscode:" and the
// status) and nothing else: never the URL.

#include <memory>
#include <optional>
#include <string>

#include "network/HTTPURLResponse.h"
#include "network/URLSession.h"
#include "service/Mappable.h"
#include "tasks/Task.h"

namespace lvt {

class FlexHttpRequest {
  public:
    static constexpr const char* errorDomain = "FlexHttpRequest.get";
    static constexpr double defaultTimeout = 30;

    // The shared session, created on first use.
    static std::shared_ptr<Foundation::URLSession> sharedManager();

    Tasks::Task<Json> get(const std::string& url, double timeout) const;
    // Sends `parameters` as a JSON object body.
    Tasks::Task<Json> post(const std::string& url, const Json& parameters, double timeout) const;

    // Ends `source` by the outcome of an exchange (see above).
    static void handleResponse(Tasks::TaskCompletionSource<Json> source,
                               const std::optional<std::string>& data,
                               const std::shared_ptr<const Foundation::HTTPURLResponse>& response,
                               const std::optional<Foundation::NSError>& error);

  private:
    static Tasks::Task<Json> send(const std::string& method, const std::string& url,
                                  const std::optional<Json>& body, double timeout);
};

}  // namespace lvt

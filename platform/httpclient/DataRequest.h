#pragma once
// One request of the client, started when it is made. Its reply is read as text: responseString
// handlers run once each, on the main queue, also when added after the request ended. Any HTTP status
// counts as a success here unless the request is validated; the body is decoded by the charset of its
// Content-Type, else as UTF-8.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "httpclient/HTTPTypes.h"
#include "httpclient/ResponseHandlers.h"
#include "network/URLSession.h"

namespace HTTPClient {

class DataRequest : public std::enable_shared_from_this<DataRequest> {
  public:
    using StringHandler = std::function<void(const Result<std::string>& result)>;

    // Returns this request, to chain.
    DataRequest& responseString(StringHandler handler);
    // A reply whose HTTP status is outside 200-299 then fails the request (responseValidationFailed, the
    // status in its message). Called at once after the request is made, before the reply can come.
    DataRequest& validate();
    // The transfer ends with the cancelled error (-999); the handlers still run.
    void cancel();

    // None when the URL text could not be parsed (the request then fails with "bad URL").
    std::shared_ptr<Foundation::URLSessionDataTask> task() const { return task_; }
    // Present once the reply has come.
    std::shared_ptr<const Foundation::HTTPURLResponse> response() const { return response_; }

    // The text of a body in `charset` (lower case; none: UTF-8); none when the bytes are not that text.
    static std::optional<std::string> decodeText(const std::string& body,
                                                 const std::optional<std::string>& charset);

  private:
    friend class Session;
    DataRequest() = default;
    void start(const std::shared_ptr<Foundation::URLSession>& session,
               std::optional<Foundation::URLRequest> request);
    void finish(Result<std::string> result) { handlers_.deliver(std::move(result)); }

    std::shared_ptr<Foundation::URLSessionDataTask> task_;
    std::shared_ptr<const Foundation::HTTPURLResponse> response_;
    std::atomic<bool> validated_ = false;
    ResponseHandlers<Result<std::string>> handlers_;
};

}  // namespace HTTPClient

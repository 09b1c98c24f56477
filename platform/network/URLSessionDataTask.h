#pragma once
// A task that receives the response body in memory: whole, through its completion handler, or piece by
// piece through the session delegate (didReceiveResponse, didReceiveData, didCompleteWithError).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "network/URLSessionTask.h"

namespace Foundation {

class URLSessionDataTask : public URLSessionTask {
  public:
    // Data is none when the task failed (also with a response); the body, possibly empty, otherwise.
    using CompletionHandler =
        std::function<void(std::optional<std::string> data, std::shared_ptr<const HTTPURLResponse> response,
                           std::optional<NSError> error)>;

  private:
    friend class URLSession;
    URLSessionDataTask(const std::shared_ptr<URLSession>& session, std::uint64_t identifier,
                       URLRequest request, CompletionHandler completion);

    void prepare(TransferSpec& spec) override;
    void didReceiveResponse(const TransferEvent& event) override;
    void didReceiveBytes(const TransferEvent& event) override;
    void complete(const std::optional<NSError>& error) override;
    void releaseHandlers() override;

    std::shared_ptr<URLSessionDataTask> self();

    CompletionHandler completion_;
    std::string body_;
};

}  // namespace Foundation

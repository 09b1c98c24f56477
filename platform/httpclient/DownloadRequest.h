#pragma once
// A download of the client to a destination file, started when it is made. On success the file is
// moved to the destination (options: remove a file already there, create missing folders).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "httpclient/HTTPTypes.h"
#include "httpclient/ResponseHandlers.h"
#include "network/URLSession.h"

namespace HTTPClient {

struct DownloadDestination {
    std::filesystem::path path;
    bool removePreviousFile = false;
    bool createIntermediateDirectories = false;
};

struct DownloadResponse {
    // The destination, when the file is there.
    std::optional<Foundation::URL> destinationURL;
    std::shared_ptr<const Foundation::HTTPURLResponse> response;
    std::optional<Foundation::NSError> error;
};

class DownloadRequest : public std::enable_shared_from_this<DownloadRequest> {
  public:
    using Handler = std::function<void(const DownloadResponse& response)>;

    // Runs once, on the main queue, also when added after the download ended.
    DownloadRequest& response(Handler handler);
    void cancel();
    std::shared_ptr<Foundation::URLSessionDownloadTask> task() const { return task_; }

  private:
    friend class Session;
    DownloadRequest() = default;
    void start(const std::shared_ptr<Foundation::URLSession>& session,
               std::optional<Foundation::URLRequest> request, DownloadDestination destination);
    void finish(DownloadResponse response) { handlers_.deliver(std::move(response)); }

    std::shared_ptr<Foundation::URLSessionDownloadTask> task_;
    ResponseHandlers<DownloadResponse> handlers_;
};

}  // namespace HTTPClient

#pragma once
// Bytes of an http(s) resource, fetched with the URL session from start to end. A read far from what has
// arrived (a seek) restarts the transfer there with a byte range. A transfer that ends early or fails is
// taken up again where it stopped, a few times in a row, before the reads fail; meanwhile the reader
// waits (the player stalls and recovers). A reply that is not a success, or a web page, fails at once;
// so does a transfer that timed out (the media stream's limits: a wait for bytes, a deadline).
//
// Session callbacks and progress run on the main thread; reads on the decoder's worker.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "avfoundation/ByteSource.h"
#include "foundation/URL.h"
#include "network/URLSession.h"

namespace AVFoundation {

class HTTPByteSource : public ByteSource,
                       public Foundation::URLSessionDelegate,
                       public std::enable_shared_from_this<HTTPByteSource> {
  public:
    // `progress` gets the received span as fractions of the whole (start, end) and whether all arrived.
    using Progress = std::function<void(double start, double end, bool complete)>;
    // `failure` hears the error once the transfer failed for good, whether a read is waiting or not.
    using Failure = std::function<void(const Foundation::NSError& error)>;

    explicit HTTPByteSource(Foundation::URL url);
    ~HTTPByteSource() override;

    // Main thread.
    void start(Progress progress, Failure failure = nullptr);

    int read(std::uint8_t* buffer, int size) override;
    bool seek(std::int64_t offset) override;
    std::int64_t size() override;
    void cancel() override;
    std::optional<Foundation::NSError> error() const override;

    // Transfers taken up again in a row before the reads fail.
    static constexpr int kMaxResumes = 3;
    // A read this far beyond the received bytes restarts the transfer instead of waiting.
    static constexpr std::int64_t kSeekWindow = 4096;

    void didReceiveResponse(const std::shared_ptr<Foundation::URLSession>& session,
                            const std::shared_ptr<Foundation::URLSessionDataTask>& task,
                            const Foundation::HTTPURLResponse& response,
                            std::function<void(ResponseDisposition)> completionHandler) override;
    void didReceiveData(const std::shared_ptr<Foundation::URLSession>& session,
                        const std::shared_ptr<Foundation::URLSessionDataTask>& task,
                        const std::string& data) override;
    void didCompleteWithError(const std::shared_ptr<Foundation::URLSession>& session,
                              const std::shared_ptr<Foundation::URLSessionTask>& task,
                              const std::optional<Foundation::NSError>& error) override;

  private:
    void request(std::int64_t from);  // main thread
    void fail(const Foundation::NSError& error);
    void reportProgress();

    Foundation::URL url_;
    Progress progress_;
    Failure failure_;
    std::shared_ptr<Foundation::URLSession> session_;
    std::shared_ptr<Foundation::URLSessionDataTask> task_;
    std::int64_t requestStart_ = 0;
    std::int64_t skip_ = 0;  // bytes of the reply before the asked start (a server without ranges)
    int resumes_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t bufferStart_ = 0;
    std::string buffer_;
    std::int64_t previousStart_ = 0;  // the bytes received before the last jump
    std::string previous_;
    std::int64_t total_ = -1;
    bool complete_ = false;
    bool cancelled_ = false;
    std::optional<Foundation::NSError> error_;
    std::int64_t offset_ = 0;
    std::optional<std::int64_t> restartAt_;
};

}  // namespace AVFoundation

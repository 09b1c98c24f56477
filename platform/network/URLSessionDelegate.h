#pragma once
// What a session tells its delegate about tasks made without a completion handler. Every call comes on
// the main thread; the default of each does nothing (didReceiveResponse allows the task to go on).
// A session holds its delegate weakly: its owner keeps it alive.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/NSError.h"
#include "foundation/URL.h"
#include "network/HTTPURLResponse.h"

namespace Foundation {

class URLSession;
class URLSessionTask;
class URLSessionDataTask;
class URLSessionDownloadTask;

class URLSessionDelegate {
  public:
    enum class ResponseDisposition { cancel, allow };

    virtual ~URLSessionDelegate() = default;

    // Data tasks: the response has come. Data is held back until `completionHandler` is called (at once
    // or later); cancel ends the task with the cancelled error.
    virtual void didReceiveResponse(const std::shared_ptr<URLSession>& session,
                                    const std::shared_ptr<URLSessionDataTask>& task,
                                    const HTTPURLResponse& response,
                                    std::function<void(ResponseDisposition)> completionHandler) {
        (void)session, (void)task, (void)response;
        completionHandler(ResponseDisposition::allow);
    }
    // Data tasks: the next bytes of the body, in order.
    virtual void didReceiveData(const std::shared_ptr<URLSession>&,
                                const std::shared_ptr<URLSessionDataTask>&, const std::string& data) {
        (void)data;
    }
    // Download tasks: after each write to the file. The expected total is NSURLResponseUnknownLength when
    // the server gave no length.
    virtual void didWriteData(const std::shared_ptr<URLSession>&,
                              const std::shared_ptr<URLSessionDownloadTask>&, std::int64_t bytesWritten,
                              std::int64_t totalBytesWritten, std::int64_t totalBytesExpectedToWrite) {
        (void)bytesWritten, (void)totalBytesWritten, (void)totalBytesExpectedToWrite;
    }
    // Download tasks made from resume data: where the transfer went on (0 when the server sent the whole
    // file again).
    virtual void didResumeAtOffset(const std::shared_ptr<URLSession>&,
                                   const std::shared_ptr<URLSessionDownloadTask>&, std::int64_t fileOffset,
                                   std::int64_t expectedTotalBytes) {
        (void)fileOffset, (void)expectedTotalBytes;
    }
    // Download tasks: the whole file is at `location`, a temporary file removed after this call (move or
    // copy it to keep it).
    virtual void didFinishDownloadingTo(const std::shared_ptr<URLSession>&,
                                        const std::shared_ptr<URLSessionDownloadTask>&, const URL& location) {
        (void)location;
    }
    // Every task, once, last: no error on success.
    virtual void didCompleteWithError(const std::shared_ptr<URLSession>&,
                                      const std::shared_ptr<URLSessionTask>&,
                                      const std::optional<NSError>& error) {
        (void)error;
    }
    // After invalidation, once the last task has ended.
    virtual void didBecomeInvalidWithError(const std::shared_ptr<URLSession>&,
                                           const std::optional<NSError>& error) {
        (void)error;
    }
};

}  // namespace Foundation

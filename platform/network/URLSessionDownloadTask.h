#pragma once
// A task that writes the response body to a temporary file, reporting progress. It can stop and leave
// resume data, from which the session makes a task that asks the server for the rest (an HTTP range)
// and appends it to the same file. The request carries the file's validator (its first reply's ETag,
// else Last-Modified) as "If-Range"; only a 206 whose "Content-Range" starts where the file ends and runs
// to the end of a whole of the length the first reply told (and that names no other validator) goes on
// the file; a 200 starts the file again with its body, and any other part (or a 416) makes the task ask
// for the whole file again, from its start. A part whose body runs past its range is written up to the
// range's end and fails the task (NSURLErrorBadServerResponse).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "network/URLSessionTask.h"

namespace Foundation {

class URLSessionDownloadTask : public URLSessionTask {
  public:
    // Location is the temporary file (removed after the call) when the transfer succeeded.
    using CompletionHandler =
        std::function<void(std::optional<URL> location, std::shared_ptr<const HTTPURLResponse> response,
                           std::optional<NSError> error)>;

    // Stops the transfer and ends the task cancelled; `handler` gets resume data first (none when the
    // transfer cannot go on later, e.g. it never started or nothing was written).
    void cancelByProducingResumeData(std::function<void(std::optional<std::string> resumeData)> handler);

    // After a transfer failure that left part of the file: resume data for it; none otherwise.
    const std::optional<std::string>& resumeDataAfterFailure() const { return failureResumeData_; }

    // Removes the partial file that resume data keeps, when no task will go on from it.
    static void discardResumeData(const std::string& resumeData);
    // Removes the partial files in the temporary folder that no download of this process wrote: those
    // of a run that ended without finishing its transfers (killed). Returns how many went.
    static std::size_t removeAbandonedPartialFiles();

  private:
    friend class URLSession;
    struct Partial {
        std::string path;
        std::int64_t offset = 0;
        std::string validator;
        std::int64_t length = -1;  // of the whole file, as its first reply told it; -1: not told
    };
    URLSessionDownloadTask(const std::shared_ptr<URLSession>& session, std::uint64_t identifier,
                           URLRequest request, CompletionHandler completion, std::optional<Partial> partial);
    // The request and partial file that resume data describes, or none when it is not resume data.
    static std::optional<std::pair<URLRequest, Partial>> decodeResumeData(const std::string& data);
    std::string encodeResumeData(std::int64_t offset) const;

    void prepare(TransferSpec& spec) override;
    void didReceiveResponse(const TransferEvent& event) override;
    void didReceiveBytes(const TransferEvent& event) override;
    void complete(const std::optional<NSError>& error) override;
    void didStopForResume(const TransferEvent& event) override;
    void transferEnded(const TransferEvent& event) override;
    void releaseHandlers() override;
    void removeFile() const;

    std::shared_ptr<URLSessionDownloadTask> self();

    CompletionHandler completion_;
    std::string path_;
    std::optional<Partial> partial_;
    std::string validator_;
    std::int64_t written_ = 0;
    std::function<void(std::optional<std::string>)> resumeHandler_;
    std::optional<std::string> failureResumeData_;
    bool badResumeData_ = false;
    bool keepFile_ = false;
};

}  // namespace Foundation

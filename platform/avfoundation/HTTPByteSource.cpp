/*
 * Feeds a blocking reader from a transfer that is driven on the main thread. The session callbacks
 * append bytes to buffer_ and notify changed_; read() copies from buffer_ or from previous_, and
 * waits on changed_ when its offset is in neither. A read that is out of reach posts request() to
 * the main thread, which starts a new transfer at that offset. The mutex guards what both sides
 * use, while task_, skip_ and resumes_ are handled on the main thread without it.
 */
#include "avfoundation/HTTPByteSource.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "avfoundation/MediaReader.h"
#include "foundation/RunLoop.h"
#include "network/TransferLimits.h"
#include "network/URLError.h"

namespace AVFoundation {

namespace {

// The total length from "Content-Range: bytes a-b/total", or -1.
std::int64_t totalFromContentRange(const std::string& value) {
    const auto slash = value.rfind('/');
    if (slash == std::string::npos)
        return -1;
    // A server that does not know the length sends "*" here, for which stoll throws; the result is
    // then -1 and the caller keeps the total it has.
    try {
        return std::stoll(value.substr(slash + 1));
    } catch (...) {
        return -1;
    }
}

}  // namespace

HTTPByteSource::HTTPByteSource(Foundation::URL url) : url_(std::move(url)) {}

HTTPByteSource::~HTTPByteSource() {
    // The last owner may let go on another thread. The session is then handed to the main thread,
    // and the block owns it until it is invalidated there.
    if (session_) {
        auto session = std::move(session_);
        if (Foundation::RunLoop::main().isMainThread())
            session->invalidateAndCancel();
        else
            Foundation::RunLoop::main().async([session] { session->invalidateAndCancel(); });
    }
}

void HTTPByteSource::start(Progress progress, Failure failure) {
    progress_ = std::move(progress);
    failure_ = std::move(failure);
    auto configuration = Foundation::kMediaStreamLimits.configuration();
    configuration.requestCachePolicy =
        Foundation::URLRequest::CachePolicy::reloadIgnoringLocalAndRemoteCacheData;
    session_ = Foundation::URLSession::make(configuration, weak_from_this());
    request(0);
}

// Starts a transfer at `from`. When `from` is the end of buffer_, the new bytes continue it;
// otherwise buffer_ starts over there. Late callbacks of the old task no longer match task_ and
// are ignored.
void HTTPByteSource::request(std::int64_t from) {
    if (task_)
        task_->cancel();
    task_.reset();
    {
        std::lock_guard lock(mutex_);
        if (cancelled_ || error_)
            return;
        if (from != bufferStart_ + static_cast<std::int64_t>(buffer_.size())) {
            // What arrived so far stays readable while the transfer goes on elsewhere.
            if (buffer_.size() > previous_.size() || from < previousStart_ ||
                from > previousStart_ + static_cast<std::int64_t>(previous_.size())) {
                // Not reached when previous_ is at least as long and `from` lies in it or at its
                // end. With 0-999 in previous_ and 100 bytes from 5000 in buffer_, a restart at
                // 1000 drops the 100 bytes and keeps the 1000.
                previousStart_ = bufferStart_;
                previous_ = std::move(buffer_);
            }
            bufferStart_ = from;
            buffer_.clear();
            complete_ = false;
        }
        restartAt_.reset();
    }
    requestStart_ = from;
    skip_ = 0;
    Foundation::URLRequest request(url_);
    if (from > 0)
        request.setValue("bytes=" + std::to_string(from) + "-", "Range");
    task_ = session_->dataTask(request);
    task_->resume();
}

void HTTPByteSource::fail(const Foundation::NSError& error) {
    bool report = false;
    {
        std::lock_guard lock(mutex_);
        // The first error stays; a later one neither replaces it nor is reported. After a cancel
        // the error is kept but not passed on.
        if (!error_) {
            error_ = error;
            report = !cancelled_;
        }
    }
    changed_.notify_all();
    if (task_)
        task_->cancel();
    task_.reset();
    if (report && failure_)
        failure_(error);
}

void HTTPByteSource::reportProgress() {
    if (!progress_)
        return;
    double start = 0, end = 0;
    bool complete = false;
    {
        std::lock_guard lock(mutex_);
        if (total_ <= 0)
            return;
        start = static_cast<double>(bufferStart_) / total_;
        end = static_cast<double>(bufferStart_ + static_cast<std::int64_t>(buffer_.size())) / total_;
        // Only the span in buffer_ counts: 2000 bytes from 3000 of 10000 give 0.3 to 0.5. A span
        // that begins past 0 is not reported as complete, even when it reaches the end of the
        // resource.
        complete = complete_ && bufferStart_ == 0;
    }
    progress_(start, std::min(end, 1.0), complete);
}

void HTTPByteSource::didReceiveResponse(const std::shared_ptr<Foundation::URLSession>&,
                                        const std::shared_ptr<Foundation::URLSessionDataTask>& task,
                                        const Foundation::HTTPURLResponse& response,
                                        std::function<void(ResponseDisposition)> completionHandler) {
    if (task != task_) {
        completionHandler(ResponseDisposition::cancel);
        return;
    }
    const int status = response.statusCode();

    const std::string type = response.mimeType().value_or("");
    if (status < 200 || status >= 300) {
        completionHandler(ResponseDisposition::cancel);
        fail({AVFoundationErrorDomain, AVErrorContentIsUnavailable,
              "The server answered with status " + std::to_string(status)});
        return;
    }
    if (type == "text/html") {
        completionHandler(ResponseDisposition::cancel);
        fail({AVFoundationErrorDomain, AVErrorFileFormatNotRecognized,
              "The server sent a web page, not media"});
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (status == 206) {
            const std::int64_t total = totalFromContentRange(response.value("Content-Range").value_or(""));
            if (total > 0)
                total_ = total;
        } else {
            const std::int64_t length = response.expectedContentLength();
            // Asked from 3000 of 10000, a length of 7000 is taken as the range and a length of
            // 10000 as the whole, whose first 3000 bytes are then skipped.
            if (requestStart_ > 0 && total_ > 0 && length == total_ - requestStart_) {
                // Some servers send the asked range with a plain success status.
            } else {
                // The whole resource from its start, whatever was asked.
                skip_ = requestStart_;
                if (length > 0)
                    total_ = length;
            }
        }
    }
    changed_.notify_all();
    completionHandler(ResponseDisposition::allow);
}

void HTTPByteSource::didReceiveData(const std::shared_ptr<Foundation::URLSession>&,
                                    const std::shared_ptr<Foundation::URLSessionDataTask>& task,
                                    const std::string& data) {
    if (task != task_)
        return;
    std::size_t from = 0;
    if (skip_ > 0) {
        from =
            static_cast<std::size_t>(std::min<std::int64_t>(skip_, static_cast<std::int64_t>(data.size())));
        skip_ -= static_cast<std::int64_t>(from);
    }
    {
        std::lock_guard lock(mutex_);
        buffer_.append(data, from, std::string::npos);
    }
    // Any data clears the count, so kMaxResumes limits the transfers in a row that brought
    // nothing.
    resumes_ = 0;
    changed_.notify_all();
    reportProgress();
}

void HTTPByteSource::didCompleteWithError(const std::shared_ptr<Foundation::URLSession>&,
                                          const std::shared_ptr<Foundation::URLSessionTask>& task,
                                          const std::optional<Foundation::NSError>& error) {
    if (task != task_)
        return;
    task_.reset();
    std::int64_t received;
    bool whole;
    {
        std::lock_guard lock(mutex_);
        received = bufferStart_ + static_cast<std::int64_t>(buffer_.size());
        // While no length is known, an end without error is taken as the real end and fixes
        // total_. Once one is known, a clean end short of it counts as cut short.
        whole = !error && (total_ < 0 || received >= total_);
        if (whole) {
            complete_ = true;
            if (total_ < 0)
                total_ = received;
        }
    }
    if (whole) {
        changed_.notify_all();
        reportProgress();
        return;
    }
    // Cut short: take it up again where it stopped. A transfer that timed out (no bytes for long, or
    // bytes so slow that it ran past its deadline) is not: the stream fails.
    const bool timedOut = error && error->code == Foundation::NSURLErrorTimedOut;
    if (timedOut || ++resumes_ > kMaxResumes) {
        fail(error.value_or(
            Foundation::NSError{"NSURLErrorDomain", -1005, "The network connection was lost."}));
        return;
    }
    request(received);
}

// Blocks until bytes for the offset are there and may return fewer than `size`. Returns 0 at the
// end of the resource and -1 once cancelled or failed, even if bytes for the offset are still
// held.
int HTTPByteSource::read(std::uint8_t* out, int size) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (cancelled_ || error_)
            return -1;
        if (total_ >= 0 && offset_ >= total_)
            return 0;
        const std::int64_t previousEnd = previousStart_ + static_cast<std::int64_t>(previous_.size());
        if (offset_ >= previousStart_ && offset_ < previousEnd) {
            const auto n = static_cast<int>(std::min<std::int64_t>(previousEnd - offset_, size));
            std::memcpy(out, previous_.data() + (offset_ - previousStart_), static_cast<std::size_t>(n));
            offset_ += n;
            return n;
        }
        const std::int64_t end = bufferStart_ + static_cast<std::int64_t>(buffer_.size());
        if (offset_ >= bufferStart_ && offset_ < end) {
            const auto n = static_cast<int>(std::min<std::int64_t>(end - offset_, size));
            std::memcpy(out, buffer_.data() + (offset_ - bufferStart_), static_cast<std::size_t>(n));
            offset_ += n;
            return n;
        }
        if (complete_ && bufferStart_ == 0 && offset_ >= end)
            return 0;
        // With bytes up to 10000, a read at 14096 waits for the running transfer and one at 14097
        // restarts it.
        const bool far = offset_ < bufferStart_ || offset_ > end + kSeekWindow;
        // restartAt_ keeps the loop from posting the same restart on every pass; request() clears
        // it once the buffer begins at the new offset.
        if (far && restartAt_ != offset_) {
            restartAt_ = offset_;
            const std::int64_t at = offset_;
            std::weak_ptr<HTTPByteSource> weak = weak_from_this();
            Foundation::RunLoop::main().async([weak, at] {
                if (auto self = weak.lock()) {
                    self->resumes_ = 0;
                    self->request(at);
                    self->reportProgress();
                }
            });
        }
        changed_.wait_for(lock, std::chrono::milliseconds(50));
    }
}

// Moves only the offset; the next read() decides whether the transfer must restart. The very end
// of a known length is allowed and makes that read return 0.
bool HTTPByteSource::seek(std::int64_t offset) {
    std::lock_guard lock(mutex_);

    if (offset < 0 || cancelled_ || (total_ >= 0 && offset > total_))
        return false;
    offset_ = offset;
    return true;
}

std::int64_t HTTPByteSource::size() {
    std::unique_lock lock(mutex_);
    // The length is known once the first reply came; wait for it briefly so the reader can seek.
    changed_.wait_for(lock, std::chrono::seconds(5),
                      [&] { return total_ >= 0 || error_ || cancelled_ || complete_; });
    // Still -1 when no length came in time, or when the transfer failed or was cancelled before
    // one did.
    return total_;
}

void HTTPByteSource::cancel() {
    {
        std::lock_guard lock(mutex_);
        // From here on a waiting read() returns -1, and request() returns before it uses session_,
        // which may be null by then.
        cancelled_ = true;
    }
    changed_.notify_all();
    // On the main thread the transfer ends now, so that a decoder closing late has nothing to end.
    if (session_ && Foundation::RunLoop::main().isMainThread()) {
        // Cleared first, so that callbacks of the ending transfer match no task.
        task_.reset();
        std::exchange(session_, nullptr)->invalidateAndCancel();
    }
}

std::optional<Foundation::NSError> HTTPByteSource::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

}  // namespace AVFoundation

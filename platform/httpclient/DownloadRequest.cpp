/*
 * Runs one download task and puts the file at its destination before reporting. The callback moves
 * the file with moveInPlace, then passes one DownloadResponse, holding the transfer's response and
 * any error, to the handlers. The HTTP status is not examined here.
 */
#include "httpclient/DownloadRequest.h"

#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "network/URLError.h"

namespace HTTPClient {

namespace {
std::optional<Foundation::NSError> moveInPlace(const std::filesystem::path& from,
                                               const DownloadDestination& to) {
    std::error_code ec;
    // Errors of these two steps are not checked on the spot: a file that stayed is caught by the
    // exists test, a missing folder by the rename and copy.
    if (to.createIntermediateDirectories)
        std::filesystem::create_directories(to.path.parent_path(), ec);
    if (to.removePreviousFile)
        std::filesystem::remove(to.path, ec);
    // Tested first because a POSIX rename would silently replace the file.
    if (std::filesystem::exists(to.path, ec)) {
        return Foundation::NSError{HTTPClientErrorDomain, downloadedFileMoveFailed,
                                   "A file is already there."};
    }
    std::filesystem::rename(from, to.path, ec);
    if (ec) {
        // Another file system: copy, then drop the temporary file.
        std::error_code copyError;
        std::filesystem::copy_file(from, to.path, copyError);
        if (copyError)
            return Foundation::NSError{HTTPClientErrorDomain, downloadedFileMoveFailed, copyError.message()};
    }
    return std::nullopt;
}
}  // namespace

void DownloadRequest::start(const std::shared_ptr<Foundation::URLSession>& session,
                            std::optional<Foundation::URLRequest> request, DownloadDestination destination) {
    if (!request) {
        finish(
            DownloadResponse{std::nullopt, nullptr, Foundation::makeURLError(Foundation::NSURLErrorBadURL)});
        return;
    }
    // The destination is captured by value, since the callback can run after start has returned.
    task_ = session->downloadTask(
        *request, [self = shared_from_this(), destination](auto location, auto response, auto error) {
            DownloadResponse outcome{std::nullopt, response, error};
            if (!error && location) {
                // A failed move becomes the outcome's error, and destinationURL stays empty.
                outcome.error = moveInPlace(location->path(), destination);
                if (!outcome.error)
                    outcome.destinationURL = Foundation::URL::fileURLWithPath(destination.path.string());
            }
            self->finish(std::move(outcome));
        });
    task_->resume();
}

DownloadRequest& DownloadRequest::response(Handler handler) {
    handlers_.add(std::move(handler));
    return *this;
}

void DownloadRequest::cancel() {
    if (task_)
        task_->cancel();
}

}  // namespace HTTPClient

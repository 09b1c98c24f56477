/*
 * Has a transfer write to a temporary file, hands that file over on success, and can save enough
 * state to go on later. prepare() chooses a new path or the one in partial_, and the events keep
 * the counts current. When a transfer stops or fails midway, encodeResumeData() puts the request,
 * path, offset and validator into JSON, which decodeResumeData() later checks and turns back into
 * a request and a Partial. complete() deletes the file unless keepFile_ says that resume data
 * refers to it.
 */
#include "network/URLSessionDownloadTask.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>

#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "foundation/URLEncoding.h"
#include "network/TransferEngine.h"
#include "network/URLError.h"
#include "network/URLSession.h"

namespace Foundation {

namespace {
constexpr const char* kFilePrefix = "CFNetworkDownload_";

std::filesystem::path downloadsFolder() {
    return FileManager::defaultManager().temporaryDirectory();
}

// Resume data may come back from outside: its file must be one of ours in the temporary folder.
bool isOurPartialFile(const std::string& path) {
    const std::filesystem::path p(path);
    // A path must equal its own normal form, so one with .. segments is refused. The parent must
    // then be the folder itself: if that is /tmp, /tmp/CFNetworkDownload_1.tmp passes and
    // /tmp/a/CFNetworkDownload_1.tmp does not. Only the text is compared, so the file need not
    // exist.
    if (!p.is_absolute() || p.lexically_normal() != p)
        return false;
    const auto name = p.filename().string();
    return p.parent_path() == downloadsFolder() && name.starts_with(kFilePrefix) && name.ends_with(".tmp");
}

// The partial files this process made (main thread only).
std::set<std::string>& partialFilesOfThisRun() {
    static auto* files = new std::set<std::string>();
    return *files;
}
}  // namespace

void URLSessionDownloadTask::discardResumeData(const std::string& resumeData) {
    // With exceptions turned off, unreadable text gives a discarded value, which is not an object
    // and so returns below.
    auto data = nlohmann::json::parse(resumeData, nullptr, false);
    if (!data.is_object() || !data.contains("path") || !data["path"].is_string())
        return;
    const auto path = data["path"].get<std::string>();
    if (!isOurPartialFile(path))
        return;
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// Resume data saved by an earlier run loses its file here and no longer decodes afterwards, so
// whatever is to be continued must be resumed before this sweep. Files made in this run are left
// alone, and only real removals are counted.
std::size_t URLSessionDownloadTask::removeAbandonedPartialFiles() {
    std::error_code ec;
    std::size_t removed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(downloadsFolder(), ec)) {
        const auto path = entry.path().string();
        if (!isOurPartialFile(path) || partialFilesOfThisRun().contains(path))
            continue;
        if (std::filesystem::remove(path, ec))
            ++removed;
    }
    return removed;
}

URLSessionDownloadTask::URLSessionDownloadTask(const std::shared_ptr<URLSession>& session,
                                               std::uint64_t identifier, URLRequest request,
                                               CompletionHandler completion, std::optional<Partial> partial)
    : URLSessionTask(Kind::download, session, identifier, std::move(request)),
      completion_(std::move(completion)),
      partial_(std::move(partial)) {}

std::shared_ptr<URLSessionDownloadTask> URLSessionDownloadTask::self() {
    return std::static_pointer_cast<URLSessionDownloadTask>(shared_from_this());
}

// The offset is the number of bytes in the file, given by the caller. Callers set validator_ from
// the same event first, since it is read from the member.
std::string URLSessionDownloadTask::encodeResumeData(std::int64_t offset) const {
    nlohmann::json headers = nlohmann::json::array();
    for (const auto& [name, value] : originalRequest().allHTTPHeaderFields())
        headers.push_back({name, value});
    nlohmann::json data = {
        {"kind", "download-resume"},
        {"url", originalRequest().url().absoluteString()},
        {"method", originalRequest().httpMethod()},
        {"headers", headers},
        {"timeout", originalRequest().timeoutInterval()},
        {"path", path_},
        {"offset", offset},
        {"validator", validator_},
        {"length", bytesExpected_},
    };
    return data.dump();
}

std::optional<std::pair<URLRequest, URLSessionDownloadTask::Partial>>
URLSessionDownloadTask::decodeResumeData(const std::string& text) {
    auto data = nlohmann::json::parse(text, nullptr, false);
    if (!data.is_object() || data.value("kind", "") != "download-resume")
        return std::nullopt;
    // at() and get() throw on a missing field or a wrong type, and the catch below turns that into
    // none. Only length may be absent, which gives -1.
    try {
        auto url = URL::fromString(data.at("url").get<std::string>());
        if (!url)
            return std::nullopt;
        URLRequest request(*url);
        request.setHTTPMethod(data.at("method").get<std::string>());
        request.setTimeoutInterval(data.at("timeout").get<double>());
        for (const auto& field : data.at("headers"))
            request.setValue(field.at(1).get<std::string>(), field.at(0).get<std::string>());
        Partial partial{data.at("path").get<std::string>(), data.at("offset").get<std::int64_t>(),
                        data.at("validator").get<std::string>(), data.value("length", std::int64_t{-1})};
        if (partial.offset <= 0 || !isOurPartialFile(partial.path))
            return std::nullopt;
        std::error_code ec;
        const auto size = std::filesystem::file_size(partial.path, ec);
        // The file must still hold every byte the offset counts: for offset 1000, a file of 900
        // bytes is refused.
        if (ec || static_cast<std::int64_t>(size) < partial.offset)
            return std::nullopt;
        return std::make_pair(std::move(request), std::move(partial));
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

void URLSessionDownloadTask::prepare(TransferSpec& spec) {
    // Leaves path_ empty, so removeFile() later has nothing to delete.
    if (badResumeData_)
        return finishSoon(makeURLError(NSURLErrorCannotOpenFile));
    if (partial_) {
        path_ = partial_->path;
        spec.resumeOffset = partial_->offset;
        // By HTTP's If-Range rule, the server sends just the rest if the validator still matches,
        // and the whole file otherwise.
        spec.ifRange = partial_->validator;
        spec.resumeLength = partial_->length;
        validator_ = partial_->validator;
        // Known from the resume data, so new resume data made before any response still carries
        // the length.
        bytesExpected_ = partial_->length;
    } else {
        std::error_code ec;
        std::filesystem::create_directories(downloadsFolder(), ec);
        path_ = (downloadsFolder() / (kFilePrefix + UUID::uuidString() + ".tmp")).string();
        // Recorded before the transfer starts, so that removeAbandonedPartialFiles() passes the
        // file over.
        partialFilesOfThisRun().insert(path_);
    }
    spec.downloadPath = path_;
}

void URLSessionDownloadTask::didReceiveResponse(const TransferEvent& event) {
    auto url = URL::fromString(event.effectiveUrl).value_or(originalRequest().url());
    setResponse(std::make_shared<HTTPURLResponse>(std::move(url), event.status, event.headers));
    validator_ = event.validator;
    // Counting starts where the server really went on, not at the offset asked for: if 500 was
    // asked and the whole file comes again, this is 0.
    written_ = event.offset;
    bytesReceived_ = event.offset;
    bytesExpected_ = event.expected;
    if (!partial_ || completion_)
        return;
    if (auto delegate = this->delegate())
        delegate->didResumeAtOffset(session(), self(), event.offset, event.expected);
}

void URLSessionDownloadTask::didReceiveBytes(const TransferEvent& event) {
    // Assigned, not added, because event.total is already a running total; event.written is the
    // size of this write alone.
    written_ = event.total;
    bytesReceived_ = event.total;
    bytesExpected_ = event.expected;
    if (completion_)
        return;
    if (auto delegate = this->delegate())
        delegate->didWriteData(session(), self(), event.written, event.total, event.expected);
}

void URLSessionDownloadTask::transferEnded(const TransferEvent& event) {
    // With any other status the bytes may be an error page and not part of the file, so they are
    // no base to go on from.
    const bool resumable = response() && (response()->statusCode() == 200 || response()->statusCode() == 206);
    // A file that could not be written is not kept to go on from: what was written goes with the task.
    if (event.result != 0 && event.total > 0 && resumable && event.fileError == 0) {
        validator_ = event.validator;
        failureResumeData_ = encodeResumeData(event.total);
        // Must be set before the base class goes on to end the task, because complete() deletes
        // the file while this is false.
        keepFile_ = true;
    }
    URLSessionTask::transferEnded(event);
}

void URLSessionDownloadTask::cancelByProducingResumeData(
    std::function<void(std::optional<std::string>)> handler) {
    // With nothing running to stop, the handler gets none, queued so that it is not called from
    // inside this function. Otherwise it waits in resumeHandler_ until didStopForResume().
    if (state() == State::completed || state() == State::canceling || transferIsIdle()) {
        RunLoop::main().async([handler = std::move(handler)] { handler(std::nullopt); });
        cancel();
        return;
    }
    resumeHandler_ = std::move(handler);
    stopTransferForResume();
}

void URLSessionDownloadTask::didStopForResume(const TransferEvent& event) {
    std::optional<std::string> data;
    if (event.total > 0) {
        validator_ = event.validator;
        data = encodeResumeData(event.total);
        keepFile_ = true;
    }
    // The handler gets its data before the task ends with the cancelled error. If nothing was
    // written it gets none, and keepFile_ stays false so that the file goes.
    if (auto handler = std::move(resumeHandler_))
        handler(std::move(data));
    finish(makeURLError(NSURLErrorCancelled));
}

void URLSessionDownloadTask::complete(const std::optional<NSError>& error) {
    // Chosen once, before completion_ is nulled below. Looked up later, a delegate would also be
    // told of a success that the handler had already received.
    auto delegate = completion_ ? nullptr : this->delegate();
    if (!error) {
        const URL location = URL::fileURLWithPath(path_);
        if (completion_) {
            auto completion = std::move(completion_);
            completion_ = nullptr;
            completion(location, response(), std::nullopt);
        } else if (delegate) {
            delegate->didFinishDownloadingTo(session(), self(), location);
        }
        // Runs as soon as the handler or delegate returns, so they must move or copy the file
        // within their call.
        removeFile();
    } else if (!keepFile_) {
        removeFile();
    }
    if (completion_) {
        auto completion = std::move(completion_);
        completion_ = nullptr;
        completion(std::nullopt, response(), error);
    } else if (delegate) {
        delegate->didCompleteWithError(session(), shared_from_this(), error);
    }
}

void URLSessionDownloadTask::removeFile() const {
    if (path_.empty())
        return;
    // Errors are dropped on purpose: the file may already have been moved away by its receiver.
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

void URLSessionDownloadTask::releaseHandlers() {
    // Both handlers are let go uncalled, along with whatever they captured.
    completion_ = nullptr;
    resumeHandler_ = nullptr;
}

}  // namespace Foundation

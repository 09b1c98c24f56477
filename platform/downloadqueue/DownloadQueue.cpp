/*
 * Runs downloads through one background URL session and mirrors them in tasks_. startTransfer
 * gives a task its session transfer; the session's reports return through SessionDelegate, and
 * taskFor matches them to a task by the transfer's address. finishedDownloading places the file or
 * records what went wrong, and completed then settles whether the task finished or failed.
 * Delegate events other than the restored list and a missing destination go through deliver, which
 * looks up the index again at delivery. Removals happen there too, so the list shrinks only on a
 * later run loop turn.
 */
#include "downloadqueue/DownloadQueue.h"

#include <algorithm>
#include <filesystem>

#include "downloadqueue/TaskList.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "network/TransferLimits.h"
#include "network/URLError.h"

namespace DownloadQueue {

using Foundation::NSError;
using Foundation::URLSession;
using Foundation::URLSessionDownloadTask;
using Foundation::URLSessionTask;

namespace {

constexpr const char* kLogCategory = "platform.downloadqueue";

// The name is joined to the destination folder in finishedDownloading, so a slash or ".." could
// lead out of that folder, and a NUL would cut the path short in system calls.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::optional<Foundation::URL> transferURL(const std::string& text) {
    auto url = Foundation::URL::fromString(text);
    if (!url || (url->scheme() != "http" && url->scheme() != "https"))
        return std::nullopt;
    return url;
}

// Moves the finished file into place, replacing a file of that name; copies across file systems.
std::optional<NSError> placeFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    if (!ec)
        return std::nullopt;
    // Kept apart from ec, which the clean-up below overwrites, so that the returned error still
    // tells why the copy failed.
    std::error_code copyError;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, copyError);
    if (!copyError)
        return std::nullopt;
    std::filesystem::remove(to, ec);
    return NSError{Foundation::NSURLErrorDomain, Foundation::NSURLErrorCannotWriteToFile,
                   copyError.message()};
}

}  // namespace

// Receives the session's reports and hands them to the queue while it lives.
class DownloadQueue::SessionDelegate : public Foundation::URLSessionDelegate {
  public:
    explicit SessionDelegate(DownloadQueue* owner) : owner(owner) {}

    void didWriteData(const std::shared_ptr<URLSession>&, const std::shared_ptr<URLSessionDownloadTask>& task,
                      std::int64_t, std::int64_t total, std::int64_t expected) override {
        if (owner)
            owner->wroteData(*task, total, expected);
    }
    void didFinishDownloadingTo(const std::shared_ptr<URLSession>&,
                                const std::shared_ptr<URLSessionDownloadTask>& task,
                                const Foundation::URL& location) override {
        if (owner)
            owner->finishedDownloading(*task, location.path());
    }
    void didCompleteWithError(const std::shared_ptr<URLSession>&, const std::shared_ptr<URLSessionTask>& task,
                              const std::optional<NSError>& error) override {
        if (owner)
            owner->completed(*task, error);
    }

    DownloadQueue* owner;  // not owned: the queue clears it when it goes
};

DownloadQueue::DownloadQueue(std::string sessionIdentifier, std::weak_ptr<DownloadQueueDelegate> delegate,
                             CompletionHandler completionHandler)
    : identifier_(std::move(sessionIdentifier)),
      delegate_(std::move(delegate)),
      completionHandler_(std::move(completionHandler)),
      sessionDelegate_(std::make_shared<SessionDelegate>(this)) {
    auto configuration = Foundation::URLSessionConfiguration::background(identifier_);
    Foundation::kDownloadLimits.applyTo(configuration);
    session_ = URLSession::make(configuration, sessionDelegate_);
    // A run that ended without finishing its transfers (killed) left their partial files: none of them
    // goes on, so they go.
    if (const auto removed = URLSessionDownloadTask::removeAbandonedPartialFiles()) {
        Foundation::Log::info(kLogCategory,
                              "Removed " + std::to_string(removed) + " partial files left by an earlier run");
    }
    listFile_ = TaskList::fileFor(identifier_);
    // Read before the first keepTaskList, which writes to the same file and would replace what the
    // earlier run left.
    TaskList::Contents left = TaskList::read(listFile_);
    lost_ = std::move(left.lost);
    const std::vector<Seed>& restored = left.tasks;
    if (restored.empty()) {
        keepTaskList();
        return;
    }
    for (const auto& seed : restored) {
        auto task = makeTask(seed);
        tasks_.push_back(task);
        startTransfer(task);
    }
    keepTaskList();
    Foundation::Log::info(kLogCategory, "Restored " + std::to_string(tasks_.size()) + " tasks");
    std::weak_ptr<SessionDelegate> relay = sessionDelegate_;
    // A copy, so the delegate gets the tasks restored here even if others are added before this
    // turn ends. The call is deferred until the constructor has returned, and the weak relay drops
    // it if the queue is gone by then.
    auto snapshot = tasks_;
    Foundation::RunLoop::main().async([relay, snapshot] {
        auto r = relay.lock();
        if (!r || !r->owner)
            return;
        if (auto d = r->owner->delegate_.lock())
            d->tasksRestored(snapshot);
    });
}

DownloadQueue::~DownloadQueue() {
    // Cleared before the session is cancelled: reports caused by the cancelling, and blocks
    // already waiting on the run loop, then find no owner and do nothing.
    sessionDelegate_->owner = nullptr;
    session_->invalidateAndCancel();
    // The list stays for the next run, which starts its tasks afresh: the partial files of paused and
    // failed tasks go now.
    for (const auto& task : tasks_)
        if (task->resumeData_)
            URLSessionDownloadTask::discardResumeData(*task->resumeData_);
}

void DownloadQueue::seedTasksForTesting(const std::string& identifier, std::vector<Seed> list) {
    TaskList::write(TaskList::fileFor(identifier), list);
}

// Neither status nor progress is stored, so paused and failed tasks also come back as plain
// downloads in the next run.
void DownloadQueue::keepTaskList() const {
    std::vector<Seed> list;
    for (const auto& task : tasks_)
        if (task->fileName)
            list.push_back({*task->fileName, task->urlText, task->destinationPath, task->taskDescription});
    TaskList::write(listFile_, list);
}

TaskPtr DownloadQueue::makeTask(const Seed& seed) {
    auto task = std::make_shared<DownloadTaskModel>();
    task->fileName = seed.fileName;
    task->urlText = seed.urlText;
    task->destinationPath = seed.destinationFolderPath;
    task->taskDescription = seed.taskDescription;
    return task;
}

void DownloadQueue::addDownloadTask(const std::string& fileName, const std::string& urlText,
                                    const std::string& destinationFolderPath,
                                    const std::string& taskDescription) {
    auto task = makeTask({fileName, urlText, destinationFolderPath, taskDescription});
    tasks_.push_back(task);
    keepTaskList();
    // Posted before startTransfer, which can fail at once on a bad name or URL and post
    // taskFailed; the delegate thus hears of the start first.
    post(task, [task](DownloadQueueDelegate& d, std::size_t i) { d.taskStarted(task, i); });
    startTransfer(task);
}

// Used for new, restored and resumed tasks alike. The name and URL are checked each time, so
// resuming a task that failed on either of them fails again in the same way.
void DownloadQueue::startTransfer(const TaskPtr& task) {
    task->status = TaskStatus::downloading;
    if (!task->fileName || !isPlainFileName(*task->fileName)) {
        fail(task, NSError{Foundation::NSURLErrorDomain, Foundation::NSURLErrorCannotCreateFile,
                           "The file name is not a plain name."});
        return;
    }
    auto url = transferURL(task->urlText);
    if (!url) {
        fail(task, Foundation::makeURLError(Foundation::NSURLErrorUnsupportedURL));
        return;
    }
    if (task->resumeData_) {
        task->task_ = session_->downloadTaskWithResumeData(*task->resumeData_);
        // Resume data serves one transfer. If that one fails too, fail asks it for new data.
        task->resumeData_.reset();
    } else {
        task->task_ = session_->downloadTask(*url);
    }
    task->task_->resume();
}

std::optional<std::size_t> DownloadQueue::indexOf(const DownloadTaskModel* task) const {
    for (std::size_t i = 0; i < tasks_.size(); ++i)
        if (tasks_[i].get() == task)
            return i;
    return std::nullopt;
}

// Matches only the transfer a task holds now. Pausing, cancelling or settling a task empties
// task_, so late reports from its old transfer find nothing and are ignored.
TaskPtr DownloadQueue::taskFor(const URLSessionTask& transfer) const {
    for (const auto& task : tasks_)
        if (task->task_.get() == &transfer)
            return task;
    return nullptr;
}

void DownloadQueue::post(const TaskPtr& task, Event event) {
    deliver(task, false, std::move(event));
}

void DownloadQueue::postRemoval(const TaskPtr& task, Event event) {
    deliver(task, true, std::move(event));
}

// The common path of post and postRemoval. The block holds the task itself but the queue only
// weakly, so a pending event does not keep the queue alive.
void DownloadQueue::deliver(const TaskPtr& task, bool removing, Event event) {
    std::weak_ptr<SessionDelegate> relay = sessionDelegate_;
    Foundation::RunLoop::main().async([relay, task, removing, event = std::move(event)] {
        auto r = relay.lock();
        if (!r || !r->owner)
            return;
        DownloadQueue& queue = *r->owner;
        // Looked up now, as earlier blocks may have shortened the list: with tasks A and B, once
        // A's removal has run, an event posted while B stood at 1 arrives with index 0. A task
        // that has already left gets no further events.
        auto index = queue.indexOf(task.get());
        if (!index)
            return;
        if (removing) {
            // Erased before the event, so the delegate sees the list without the task, while the
            // index still tells where it stood.
            queue.tasks_.erase(queue.tasks_.begin() + static_cast<std::ptrdiff_t>(*index));
            queue.keepTaskList();
        }
        if (auto d = queue.delegate_.lock())
            event(*d, *index);
    });
}

void DownloadQueue::fail(const TaskPtr& task, const NSError& error) {
    task->status = TaskStatus::failed;
    // The resume data must be taken before the transfer is let go; it lets resumeTaskAtIndex go on
    // from the partial file. A task that failed before it got a transfer has none to ask.
    if (task->task_)
        task->resumeData_ = task->task_->resumeDataAfterFailure();
    task->task_.reset();
    Foundation::Log::info(kLogCategory, "Task failed: " + error.domain + " " + std::to_string(error.code));
    post(task, [task, error](DownloadQueueDelegate& d, std::size_t i) { d.taskFailed(error, task, i); });
}

void DownloadQueue::pauseTaskAtIndex(std::size_t index) {
    if (index >= tasks_.size())
        return;
    auto task = tasks_[index];
    if (task->status != TaskStatus::downloading)
        return;
    task->status = TaskStatus::paused;
    // Moving the transfer out empties task_, so the completion report that the cancelling brings
    // matches no task and does not turn the pause into a failure.
    if (auto transfer = std::move(task->task_)) {
        task->awaitingResumeData_ = true;
        std::weak_ptr<DownloadTaskModel> weakTask = task;
        std::weak_ptr<SessionDelegate> relay = sessionDelegate_;
        transfer->cancelByProducingResumeData([weakTask, relay](std::optional<std::string> data) {
            auto t = weakTask.lock();
            if (!t)
                return;
            t->awaitingResumeData_ = false;
            // cancelTaskAtIndex ran before this data existed and could not discard it, so it is
            // discarded here.
            if (t->status == TaskStatus::cancelled) {
                // Cancelled while it stopped: nothing will go on from its file.
                if (data)
                    URLSessionDownloadTask::discardResumeData(*data);
                return;
            }
            t->resumeData_ = std::move(data);
            auto r = relay.lock();
            // Carries out a resume asked for while the data was still on its way, provided the
            // queue lives and still lists the task.
            if (t->resumeWhenStopped_ && r && r->owner && r->owner->indexOf(t.get())) {
                t->resumeWhenStopped_ = false;
                r->owner->startTransfer(t);
            }
        });
    }
    post(task, [task](DownloadQueueDelegate& d, std::size_t i) { d.taskPaused(task, i); });
}

void DownloadQueue::resumeTaskAtIndex(std::size_t index) {
    if (index >= tasks_.size())
        return;
    auto task = tasks_[index];
    if (task->status != TaskStatus::paused && task->status != TaskStatus::failed)
        return;
    // Set here because startTransfer, which also sets it, may not run until the resume data has
    // come.
    task->status = TaskStatus::downloading;
    if (task->awaitingResumeData_)
        task->resumeWhenStopped_ = true;
    else
        startTransfer(task);
    post(task, [task](DownloadQueueDelegate& d, std::size_t i) { d.taskResumed(task, i); });
}

void DownloadQueue::cancelTaskAtIndex(std::size_t index) {
    if (index >= tasks_.size())
        return;
    auto task = tasks_[index];
    // A cancelled or finished task stays listed until its posted removal runs; returning here
    // keeps a second removal from being posted.
    if (task->status == TaskStatus::cancelled || task->status == TaskStatus::finished)
        return;
    task->status = TaskStatus::cancelled;
    task->resumeWhenStopped_ = false;
    if (auto transfer = std::move(task->task_))
        transfer->cancel();
    // The exchange empties the optional, which a plain move would leave engaged, so the destructor
    // does not discard the same data again while the removal is pending.
    if (auto data = std::exchange(task->resumeData_, std::nullopt))
        URLSessionDownloadTask::discardResumeData(*data);
    postRemoval(task, [task](DownloadQueueDelegate& d, std::size_t i) { d.taskCancelled(task, i); });
}

void DownloadQueue::wroteData(const URLSessionDownloadTask& transfer, std::int64_t total,
                              std::int64_t expected) {
    auto task = taskFor(transfer);
    if (!task)
        return;
    task->downloadedSize = SizeValue::fromBytes(total);
    if (expected > 0) {
        task->totalSize = SizeValue::fromBytes(expected);
        // 512 of 2048 bytes gives 0.25; the cap holds when more bytes arrive than were announced.
        task->progress =
            std::min(1.0f, static_cast<float>(static_cast<double>(total) / static_cast<double>(expected)));
    } else {
        task->totalSize.reset();
        task->progress = 0;
    }
    const double now = Foundation::RunLoop::main().now();
    const bool last = expected > 0 && total >= expected;
    // The sizes above are updated even when the event is skipped. After a report at 5.00, one at
    // 5.04 is dropped and one at 5.12 goes out. The initial -1 lets the first through, and the
    // last byte passes regardless of the gap.
    if (!last && task->lastProgressReport_ >= 0 && now - task->lastProgressReport_ < kProgressInterval)
        return;
    task->lastProgressReport_ = now;
    post(task, [task](DownloadQueueDelegate& d, std::size_t i) { d.taskProgressed(task, i); });
}

void DownloadQueue::finishedDownloading(const URLSessionDownloadTask& transfer, const std::string& location) {
    auto task = taskFor(transfer);
    if (!task)
        return;
    const auto response = transfer.response();
    const int status = response ? response->statusCode() : 0;
    if (status < 200 || status > 299) {
        // Only noted here, since completed still follows for this transfer and does the failing. A
        // missing response counts as status 0 and ends up here too.
        endings_.emplace_back(task.get(),
                              NSError{Foundation::NSURLErrorDomain, Foundation::NSURLErrorBadServerResponse,
                                      "The server answered " + std::to_string(status) + "."});
        return;
    }
    const std::filesystem::path folder(task->destinationPath);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        missingDestination_.push_back(task.get());
        if (auto d = delegate_.lock()) {
            // Called directly rather than posted, because the file at location is gone once this
            // report returns.
            if (auto index = indexOf(task.get()))
                d->destinationMissing(task, *index, location);
        }
        return;
    }
    if (auto error = placeFile(location, folder / *task->fileName))
        endings_.emplace_back(task.get(), *error);
}

void DownloadQueue::completed(const URLSessionTask& transfer, const std::optional<NSError>& error) {
    auto task = taskFor(transfer);
    if (!task)
        return;
    // The transfer's own error wins over a noted one. The note is erased either way, as it is
    // keyed by the task's address and must not affect a later attempt.
    std::optional<NSError> ending = error;
    for (auto it = endings_.begin(); it != endings_.end(); ++it) {
        if (it->first == task.get()) {
            if (!ending)
                ending = it->second;
            endings_.erase(it);
            break;
        }
    }
    // The delegate was already told through destinationMissing, so the task becomes failed without
    // a taskFailed event. No resume data is kept, and a resume downloads the file from the start.
    auto missing = std::find(missingDestination_.begin(), missingDestination_.end(), task.get());
    if (missing != missingDestination_.end()) {
        missingDestination_.erase(missing);
        task->status = TaskStatus::failed;
        task->task_.reset();
        return;
    }
    if (ending) {
        fail(task, *ending);
        return;
    }
    task->status = TaskStatus::finished;
    task->progress = 1;
    task->task_.reset();
    std::weak_ptr<SessionDelegate> relay = sessionDelegate_;
    postRemoval(task, [task, relay](DownloadQueueDelegate& d, std::size_t i) {
        d.taskFinished(task, i);
        // Looked up again because the delegate may have released the queue during taskFinished. A
        // paused or failed task still listed, or one added in that call, holds the completion
        // handler back.
        auto r = relay.lock();
        if (r && r->owner && r->owner->tasks_.empty() && r->owner->completionHandler_)
            r->owner->completionHandler_();
    });
}

}  // namespace DownloadQueue

/*
 * Makes tasks for a session, tracks them weakly, and tells the delegate once when an invalidated
 * session has no live task left. The task factories end in adopt(), which numbers a task and
 * records it in tasks_; taskEnded() takes finished ones out and, after invalidation, leads to
 * announceInvalidIfDone(). Of the sessions, only the shared one is held strongly here. Apart from
 * the atomic time-out limit, this is main-thread state without a lock, and ProcessReset hooks
 * clear it.
 */
#include "network/URLSession.h"

#include <atomic>

#include <algorithm>
#include <mutex>

#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"

namespace Foundation {

namespace {
struct Sessions {
    std::vector<std::weak_ptr<URLSession>> live;
    std::shared_ptr<URLSession> shared;
};
// Main thread only, like every session.
Sessions& sessions() {
    static auto* s = new Sessions();
    return *s;
}
}  // namespace

namespace {
// Atomic, so it may be read off the main thread without a lock. 0 stands for no limit.
std::atomic<double> timeoutLimit{0};
// Main thread only, like every task's start.
URLSession::TimeScale& timeScale() {
    static URLSession::TimeScale scale;
    return scale;
}
}  // namespace

void URLSession::setTimeScaleForTesting(TimeScale scale) {
    // The static's initialiser runs once, so the reset hook is registered a single time however
    // often a scale is set.
    static const bool resetRegistered = [] {
        ProcessReset::add("Foundation.URLSession.timeScale", [] { timeScale() = {}; });
        return true;
    }();
    (void)resetRegistered;
    timeScale() = scale;
}

URLSession::TimeScale URLSession::timeScaleForTesting() {
    return timeScale();
}

void URLSession::setTimeoutLimitForTesting(double seconds) {
    static const bool resetRegistered = [] {
        ProcessReset::add("Foundation.URLSession.timeoutLimit", [] { timeoutLimit = 0; });
        return true;
    }();
    (void)resetRegistered;
    timeoutLimit = seconds;
}

double URLSession::timeoutLimitForTesting() {
    return timeoutLimit;
}

std::shared_ptr<URLSession> URLSession::shared() {
    auto& all = sessions();
    if (!all.shared)
        all.shared = make();
    return all.shared;
}

std::shared_ptr<URLSession> URLSession::make(URLSessionConfiguration configuration,
                                             std::weak_ptr<URLSessionDelegate> delegate) {
    static const bool resetRegistered = [] {
        ProcessReset::add("Foundation.URLSession", [] {
            auto& all = sessions();
            // The list is moved out first, so that whatever abandoning a session sets off can
            // change all.live without upsetting this walk.
            auto live = std::move(all.live);
            all.live.clear();
            all.shared.reset();
            for (const auto& weak : live)
                if (auto session = weak.lock())
                    session->abandonAll();
        });
        return true;
    }();
    (void)resetRegistered;
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<URLSession> session(new URLSession(std::move(configuration), std::move(delegate)));
    auto& all = sessions();
    std::erase_if(all.live, [](const auto& w) { return w.expired(); });
    all.live.push_back(session);
    return session;
}

URLSession::URLSession(URLSessionConfiguration configuration, std::weak_ptr<URLSessionDelegate> delegate)
    : configuration_(std::move(configuration)), delegate_(std::move(delegate)) {}

URLSession::~URLSession() = default;

// Needs a session already owned by a shared_ptr, which make() ensures, because shared_from_this()
// is handed to the task. Identifiers start at 1 and are not reused within a session. Dead entries
// are pruned here, so tasks_ does not grow with every task ever made.
template <class T, class... Args>
std::shared_ptr<T> URLSession::adopt(Args&&... args) {
    std::shared_ptr<T> task(new T(shared_from_this(), nextIdentifier_++, std::forward<Args>(args)...));
    std::erase_if(tasks_, [](const auto& w) { return w.expired(); });
    tasks_.push_back(task);
    return task;
}

URLRequest URLSession::requestFor(const URL& url) const {
    return URLRequest(url, configuration_.requestCachePolicy, configuration_.timeoutIntervalForRequest);
}

std::shared_ptr<URLSessionDataTask> URLSession::dataTask(const URLRequest& request,
                                                         URLSessionDataTask::CompletionHandler completion) {
    return adopt<URLSessionDataTask>(request, std::move(completion));
}

std::shared_ptr<URLSessionDataTask> URLSession::dataTask(const URL& url,
                                                         URLSessionDataTask::CompletionHandler completion) {
    return dataTask(requestFor(url), std::move(completion));
}

std::shared_ptr<URLSessionDownloadTask> URLSession::downloadTask(
    const URLRequest& request, URLSessionDownloadTask::CompletionHandler completion) {
    return adopt<URLSessionDownloadTask>(request, std::move(completion), std::nullopt);
}

std::shared_ptr<URLSessionDownloadTask> URLSession::downloadTask(
    const URL& url, URLSessionDownloadTask::CompletionHandler completion) {
    return downloadTask(requestFor(url), std::move(completion));
}

std::shared_ptr<URLSessionDownloadTask> URLSession::downloadTaskWithResumeData(
    const std::string& resumeData, URLSessionDownloadTask::CompletionHandler completion) {
    auto decoded = URLSessionDownloadTask::decodeResumeData(resumeData);
    if (!decoded) {
        // The caller still gets a task, not null. Its about:blank request is only a filler:
        // badResumeData_ makes prepare() finish the task with an error instead of setting up a
        // download.
        auto task = adopt<URLSessionDownloadTask>(URLRequest(*URL::fromString("about:blank")),
                                                  std::move(completion), std::nullopt);
        task->badResumeData_ = true;
        return task;
    }
    return adopt<URLSessionDownloadTask>(std::move(decoded->first), std::move(completion),
                                         std::move(decoded->second));
}

// Returns strong references in a list of its own, so callers can cancel or abandon tasks while
// walking it even though taskEnded() edits tasks_ meanwhile.
URLSession::TaskList URLSession::liveTasks() const {
    TaskList list;
    for (const auto& weak : tasks_) {
        auto task = weak.lock();
        if (task && task->state() != URLSessionTask::State::completed)
            list.push_back(std::move(task));
    }
    return list;
}

void URLSession::getAllTasks(std::function<void(TaskList)> completion) {
    RunLoop::main().async(
        [completion = std::move(completion), snapshot = liveTasks()] { completion(snapshot); });
}

void URLSession::getTasksWithCompletionHandler(
    std::function<void(TaskList dataTasks, TaskList uploadTasks, TaskList downloadTasks)> completion) {
    TaskList data, downloads;
    for (auto& task : liveTasks())
        (task->kind() == URLSessionTask::Kind::data ? data : downloads).push_back(std::move(task));
    RunLoop::main().async([completion = std::move(completion), data = std::move(data),
                           downloads = std::move(downloads)] { completion(data, {}, downloads); });
}

void URLSession::invalidateAndCancel() {
    // Set before the cancels, so that a task ending during the loop can already lead to the
    // announcement. The call after the loop covers a session that had no live tasks.
    invalidated_ = true;
    for (const auto& task : liveTasks())
        task->cancel();
    announceInvalidIfDone();
}

void URLSession::finishTasksAndInvalidate() {
    invalidated_ = true;
    announceInvalidIfDone();
}

// The ended task is found by its state, not through the argument, so it must already read
// completed; otherwise it stays listed and holds the announcement back.
void URLSession::taskEnded(const URLSessionTask&) {
    std::erase_if(tasks_, [](const auto& w) {
        auto task = w.lock();
        return !task || task->state() == URLSessionTask::State::completed;
    });
    if (invalidated_)
        announceInvalidIfDone();
}

void URLSession::announceInvalidIfDone() {
    if (invalidAnnounced_ || !liveTasks().empty())
        return;
    // Set when the call is queued, not when it runs, so a second caller in between queues nothing.
    // The block holds the session weakly and does not prolong its life.
    invalidAnnounced_ = true;
    RunLoop::main().async([weak = weak_from_this()] {
        auto session = weak.lock();
        if (!session)
            return;
        if (auto delegate = session->delegate())
            delegate->didBecomeInvalidWithError(session, std::nullopt);
    });
}

void URLSession::abandonAll() {
    // Both flags go up before the tasks are dropped, so none of them can set off the delegate's
    // invalidation call.
    invalidated_ = true;
    invalidAnnounced_ = true;
    for (const auto& task : liveTasks())
        task->abandon();
    tasks_.clear();
}

}  // namespace Foundation

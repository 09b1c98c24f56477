#pragma once
// A session runs HTTP(S) transfers for its tasks: all sessions share one worker thread, and everything
// a task reports comes on the main thread. Certificates and host names are always verified; redirects
// are followed, never from https to plain http (-1022); only http and https are served. Nothing about a
// request (URL, headers, body) is logged.
//
//   auto task = URLSession::shared()->dataTask(*URL::fromString(url),
//       [](std::optional<std::string> data, auto response, std::optional<NSError> error) { ... });
//   task->resume();
//
// While the process's reachability provider is a simulated one that reads "not reachable", a task
// fails at once with "not connected" (-1009). A running task keeps its session alive.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/URL.h"
#include "network/URLError.h"
#include "network/URLSessionConfiguration.h"
#include "network/URLSessionDataTask.h"
#include "network/URLSessionDelegate.h"
#include "network/URLSessionDownloadTask.h"

namespace Foundation {

class URLSession : public std::enable_shared_from_this<URLSession> {
  public:
    using TaskList = std::vector<std::shared_ptr<URLSessionTask>>;

    // The shared session with the default configuration and no delegate (remade by the process reset).
    static std::shared_ptr<URLSession> shared();
    static std::shared_ptr<URLSession> make(URLSessionConfiguration configuration = {},
                                            std::weak_ptr<URLSessionDelegate> delegate = {});
    ~URLSession();

    const URLSessionConfiguration& configuration() const { return configuration_; }
    std::shared_ptr<URLSessionDelegate> delegate() const { return delegate_.lock(); }

    // A task made with a URL takes the configuration's time-out and cache policy. Without a completion
    // handler it reports to the delegate.
    std::shared_ptr<URLSessionDataTask> dataTask(const URLRequest& request,
                                                 URLSessionDataTask::CompletionHandler completion = {});
    std::shared_ptr<URLSessionDataTask> dataTask(const URL& url,
                                                 URLSessionDataTask::CompletionHandler completion = {});
    std::shared_ptr<URLSessionDownloadTask> downloadTask(
        const URLRequest& request, URLSessionDownloadTask::CompletionHandler completion = {});
    std::shared_ptr<URLSessionDownloadTask> downloadTask(
        const URL& url, URLSessionDownloadTask::CompletionHandler completion = {});
    // A task that goes on from resume data. Resume data that cannot be read gives a task that fails when
    // resumed (cannot open file, -3001).
    std::shared_ptr<URLSessionDownloadTask> downloadTaskWithResumeData(
        const std::string& resumeData, URLSessionDownloadTask::CompletionHandler completion = {});

    // The tasks not yet ended at the time of the call, delivered later on the main queue.
    void getAllTasks(std::function<void(TaskList)> completion);
    // The same, by kind (upload tasks are never made here, so that list is empty).
    void getTasksWithCompletionHandler(
        std::function<void(TaskList dataTasks, TaskList uploadTasks, TaskList downloadTasks)> completion);

    // The longest reply body a task with a completion handler holds in memory; a longer one ends the task
    // with NSURLErrorDataLengthExceedsMaximum (-1103), at its headers when it says its length, whether the
    // main thread is free or not. A reply without a body (to a HEAD, a 204, a 304) comes whatever length
    // its headers tell. Streams to a delegate and downloads have no limit.
    static constexpr std::int64_t maximumReplyBytes = 16 * 1024 * 1024;

    // For tests: every time-out of every task (the wait for the next bytes and the whole transfer) is at
    // most `seconds`; 0 lifts the limit (also done by the process reset).
    static void setTimeoutLimitForTesting(double seconds);
    static double timeoutLimitForTesting();
    // For tests: every task's wait for its next bytes is multiplied by `idle`, the time its whole transfer
    // may take by `deadline`, so that a test keeps each kind's limits in proportion and quick (1 and 1:
    // as set, also after the process reset). Applied before the limit above.
    struct TimeScale {
        double idle = 1;
        double deadline = 1;
    };
    static void setTimeScaleForTesting(TimeScale scale);
    static TimeScale timeScaleForTesting();

    // Cancels every task; the session makes no new ones (their resume fails with -999).
    void invalidateAndCancel();
    // Lets the running tasks end; the session makes no new ones.
    void finishTasksAndInvalidate();
    bool isInvalidated() const { return invalidated_; }

  private:
    friend class URLSessionTask;
    URLSession(URLSessionConfiguration configuration, std::weak_ptr<URLSessionDelegate> delegate);
    template <class T, class... Args>
    std::shared_ptr<T> adopt(Args&&... args);
    URLRequest requestFor(const URL& url) const;
    TaskList liveTasks() const;
    void taskEnded(const URLSessionTask& task);
    void announceInvalidIfDone();
    // Drops every task without delivering anything (the process reset).
    void abandonAll();

    URLSessionConfiguration configuration_;
    std::weak_ptr<URLSessionDelegate> delegate_;
    std::uint64_t nextIdentifier_ = 1;
    std::vector<std::weak_ptr<URLSessionTask>> tasks_;
    bool invalidated_ = false;
    bool invalidAnnounced_ = false;
};

}  // namespace Foundation

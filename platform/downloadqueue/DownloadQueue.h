#pragma once
// The background download queue: named file transfers over one URL session (http and https, several
// at once), listed in the order they were added. A transfer that ends writes its file under the given
// name into the given folder. Pause and resume change a task's status at once; a resumed transfer asks
// for the rest of its partial file and appends it where the reply goes on from the file's end (it starts
// over when the server sends the whole file again, or a part that does not go on from there). A
// cancelled or finished task leaves the list on a later turn, just before its event, so indices read
// in one turn stay valid for that turn. Everything runs on the main thread; events come on the main
// queue.
//
//   auto queue = std::make_shared<DownloadQueue::DownloadQueue>("vn.example.downloads", delegate, nullptr);
//   queue->addDownloadTask("A1B2.mp3", "https://media.example.vn/a.mp3", "/home/u/Documents/mp3");
//   queue->pauseTaskAtIndex(0);
//
// The tasks not finished are kept across runs, as the system keeps a background session's: the list is
// written at each change (`Library/DownloadSessions/<identifier>.json` in the data folder), so a run that
// ends with tasks unfinished, killed or not, leaves them to the next queue made with the same identifier,
// which lists them as restored and starts them again from the beginning (their partial files do not
// outlive the run that wrote them), each with its description. Tasks of a list that cannot be read whole
// are not started again; the queue tells what could be read of them (`lostTasks`).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "downloadqueue/DownloadQueueDelegate.h"
#include "downloadqueue/DownloadTaskModel.h"
#include "network/URLSession.h"

namespace DownloadQueue {

class DownloadQueue {
  public:
    using CompletionHandler = std::function<void()>;

    // The completion handler, when given, runs once the list has emptied after a transfer finished.
    DownloadQueue(std::string sessionIdentifier, std::weak_ptr<DownloadQueueDelegate> delegate,
                  CompletionHandler completionHandler);
    ~DownloadQueue();
    DownloadQueue(const DownloadQueue&) = delete;
    DownloadQueue& operator=(const DownloadQueue&) = delete;

    const std::string& sessionIdentifier() const { return identifier_; }
    const std::vector<TaskPtr>& downloadingArray() const { return tasks_; }

    // A name with a folder in it, or a URL that is not http(s), gives a task that fails at once. The
    // description is the owner's (the task's `taskDescription`), kept with the task across runs.
    void addDownloadTask(const std::string& fileName, const std::string& urlText,
                         const std::string& destinationFolderPath, const std::string& taskDescription = "");
    // A downloading task only.
    void pauseTaskAtIndex(std::size_t index);
    // A paused or failed task.
    void resumeTaskAtIndex(std::size_t index);
    void cancelTaskAtIndex(std::size_t index);

    // Longest gap between progress events of one task: none more often than this.
    static constexpr double kProgressInterval = 0.1;

    struct Seed {
        std::string fileName;
        std::string urlText;
        std::string destinationFolderPath;
        std::string taskDescription;
    };
    // The tasks of an earlier run that the list left to this queue held but that could not be read from
    // it whole: how many (none when not even that can be told) and the descriptions that could be read.
    struct LostTasks {
        std::optional<std::size_t> count = 0;
        std::vector<std::string> descriptions;
        bool any() const { return !count || *count > 0; }
    };
    const LostTasks& lostTasks() const { return lost_; }
    // For tests: tasks that the next queue made with `identifier` finds as left from an earlier run
    // (they start downloading again), written where a run leaves them.
    static void seedTasksForTesting(const std::string& identifier, std::vector<Seed> seeds);

  private:
    class SessionDelegate;
    friend class SessionDelegate;

    TaskPtr makeTask(const Seed& seed);
    void startTransfer(const TaskPtr& task);
    std::optional<std::size_t> indexOf(const DownloadTaskModel* task) const;
    TaskPtr taskFor(const Foundation::URLSessionTask& transfer) const;
    using Event = std::function<void(DownloadQueueDelegate&, std::size_t)>;
    // Posts `event` with the task's index at delivery; nothing when the task has left the list.
    void post(const TaskPtr& task, Event event);
    // Posts the task's removal from the list and then `event` with the index it had.
    void postRemoval(const TaskPtr& task, Event event);
    void deliver(const TaskPtr& task, bool removing, Event event);
    void fail(const TaskPtr& task, const Foundation::NSError& error);
    // Writes the list of tasks for the next run.
    void keepTaskList() const;

    void wroteData(const Foundation::URLSessionDownloadTask& transfer, std::int64_t total,
                   std::int64_t expected);
    void finishedDownloading(const Foundation::URLSessionDownloadTask& transfer, const std::string& location);
    void completed(const Foundation::URLSessionTask& transfer,
                   const std::optional<Foundation::NSError>& error);

    std::string identifier_;
    std::filesystem::path listFile_;
    std::weak_ptr<DownloadQueueDelegate> delegate_;
    CompletionHandler completionHandler_;
    std::shared_ptr<SessionDelegate> sessionDelegate_;
    std::shared_ptr<Foundation::URLSession> session_;
    std::vector<TaskPtr> tasks_;
    LostTasks lost_;
    // Why a transfer that delivered its file still failed (a bad status, the file not placed), by task.
    std::vector<std::pair<const DownloadTaskModel*, Foundation::NSError>> endings_;
    std::vector<const DownloadTaskModel*> missingDestination_;
};

}  // namespace DownloadQueue

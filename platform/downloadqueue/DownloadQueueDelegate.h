#pragma once
// What the download queue tells its owner, always on the main queue. Indices are positions in the
// queue's list at the time of the event. Every method does nothing by default.

#include <memory>
#include <string>
#include <vector>

#include "downloadqueue/DownloadTaskModel.h"
#include "foundation/NSError.h"

namespace DownloadQueue {

using TaskPtr = std::shared_ptr<DownloadTaskModel>;

class DownloadQueueDelegate {
  public:
    virtual ~DownloadQueueDelegate() = default;

    virtual void taskStarted(const TaskPtr& task, std::size_t index) { (void)task, (void)index; }
    // Tasks left from an earlier run, listed when the queue is made.
    virtual void tasksRestored(const std::vector<TaskPtr>& tasks) { (void)tasks; }
    // At most ten times a second per task, and once when the last byte is in.
    virtual void taskProgressed(const TaskPtr& task, std::size_t index) { (void)task, (void)index; }
    virtual void taskPaused(const TaskPtr& task, std::size_t index) { (void)task, (void)index; }
    virtual void taskResumed(const TaskPtr& task, std::size_t index) { (void)task, (void)index; }
    // The task has left the list; `index` is where it was.
    virtual void taskCancelled(const TaskPtr& task, std::size_t index) { (void)task, (void)index; }
    // The file is in its folder and the task has left the list; `index` is where it was.
    virtual void taskFinished(const TaskPtr& task, std::size_t index) { (void)task, (void)index; }
    virtual void taskFailed(const Foundation::NSError& error, const TaskPtr& task, std::size_t index) {
        (void)error, (void)task, (void)index;
    }
    // The transfer ended but the destination folder is gone: the file at `location` is dropped after
    // the call and the task stays, failed.
    virtual void destinationMissing(const TaskPtr& task, std::size_t index, const std::string& location) {
        (void)task, (void)index, (void)location;
    }
};

}  // namespace DownloadQueue

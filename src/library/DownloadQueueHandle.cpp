/*
 * Forwards each of the shell's questions to the shared queue and keeps no list of its own, so an
 * index is good only for the queue's present order.
 */
#include "library/DownloadQueueHandle.h"

namespace lvt {

std::vector<std::shared_ptr<const void>> DownloadQueueHandle::downloadingArray() const {
    std::vector<std::shared_ptr<const void>> list;
    for (const auto& task : queue_->downloadingArray())
        list.push_back(task);
    return list;
}

void DownloadQueueHandle::cancelTaskAtIndex(std::size_t index) {
    queue_->cancelTaskAtIndex(index);
}

std::string DownloadQueueHandle::taskDescription(std::size_t index) const {
    const auto& tasks = queue_->downloadingArray();
    // An index past the end gives an empty text, not a read outside the list.
    return index < tasks.size() ? tasks[index]->taskDescription : std::string();
}

DownloadManagerBase::LostTransfers DownloadQueueHandle::lostTransfers() const {
    const auto& lost = queue_->lostTasks();
    return {lost.count, lost.descriptions};
}

}  // namespace lvt

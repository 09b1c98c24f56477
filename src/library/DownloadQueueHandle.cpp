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

}  // namespace lvt

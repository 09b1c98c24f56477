#pragma once
// The downloads screen's queue as the shell sees it: the listed transfers by identity, their
// descriptions and cancelling one by index, and the transfers its damaged list could not give back. The sheet
// and the screen reach the queue itself through `queue`.

#include <memory>

#include "downloadqueue/DownloadQueue.h"
#include "shell/DownloadManagerBase.h"

namespace lvt {

class DownloadQueueHandle : public DownloadManagerBase {
  public:
    explicit DownloadQueueHandle(std::shared_ptr<DownloadQueue::DownloadQueue> queue)
        : queue_(std::move(queue)) {}

    std::vector<std::shared_ptr<const void>> downloadingArray() const override;
    void cancelTaskAtIndex(std::size_t index) override;
    std::string taskDescription(std::size_t index) const override;
    LostTransfers lostTransfers() const override;

    const std::shared_ptr<DownloadQueue::DownloadQueue>& queue() const { return queue_; }

  private:
    std::shared_ptr<DownloadQueue::DownloadQueue> queue_;
};

}  // namespace lvt

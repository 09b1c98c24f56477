#pragma once
// A player over a list of items: the first is current, the next one follows when an item ends (unless
// actionAtItemEnd says otherwise).

#include <memory>
#include <vector>

#include "avfoundation/AVPlayer.h"

namespace AVFoundation {

class AVQueuePlayer : public AVPlayer {
  public:
    AVQueuePlayer();
    explicit AVQueuePlayer(std::vector<std::shared_ptr<AVPlayerItem>> items);

    // The current item and those after it.
    std::vector<std::shared_ptr<AVPlayerItem>> items() const;
    void advanceToNextItem();
    // Inserts after `afterItem`, or at the end when it is none or not in the queue.
    void insert(std::shared_ptr<AVPlayerItem> item, const std::shared_ptr<AVPlayerItem>& afterItem);
    void remove(const std::shared_ptr<AVPlayerItem>& item);
    void removeAllItems();
    void replaceCurrentItem(std::shared_ptr<AVPlayerItem> item) override;

  protected:
    void didPlayItemToEnd(AVPlayerItem& item) override;

  private:
    std::vector<std::shared_ptr<AVPlayerItem>> upNext_;
};

}  // namespace AVFoundation

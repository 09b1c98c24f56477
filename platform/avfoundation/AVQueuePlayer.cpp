/*
 * Keeps the waiting items in upNext_, while the base player holds the current one. When an item
 * ends, didPlayItemToEnd either moves the front waiting item up or leaves the end to the base
 * class, depending on actionAtItemEnd. Both constructors choose advancing.
 */
#include "avfoundation/AVQueuePlayer.h"

#include <algorithm>

namespace AVFoundation {

AVQueuePlayer::AVQueuePlayer() {
    setActionAtItemEnd(AVPlayerActionAtItemEnd::advance);
}

AVQueuePlayer::AVQueuePlayer(std::vector<std::shared_ptr<AVPlayerItem>> items)
    : AVPlayer(items.empty() ? nullptr : items.front()) {
    setActionAtItemEnd(AVPlayerActionAtItemEnd::advance);
    // The front item went to the base class already; an empty list has no begin() + 1.
    if (!items.empty())
        upNext_.assign(items.begin() + 1, items.end());
}

std::vector<std::shared_ptr<AVPlayerItem>> AVQueuePlayer::items() const {
    std::vector<std::shared_ptr<AVPlayerItem>> all;
    if (currentItem())
        all.push_back(currentItem());
    all.insert(all.end(), upNext_.begin(), upNext_.end());
    return all;
}

void AVQueuePlayer::advanceToNextItem() {
    std::shared_ptr<AVPlayerItem> next;
    if (!upNext_.empty()) {
        next = upNext_.front();
        upNext_.erase(upNext_.begin());
    }
    // With nothing waiting, next is null and the player is left without a current item.
    AVPlayer::replaceCurrentItem(next);
}

void AVQueuePlayer::insert(std::shared_ptr<AVPlayerItem> item,
                           const std::shared_ptr<AVPlayerItem>& afterItem) {
    if (!item)
        return;
    if (!currentItem()) {
        AVPlayer::replaceCurrentItem(std::move(item));
        return;
    }
    // With A current and B, C waiting, inserting D after A gives D, B, C, and after B gives B, D,
    // C.
    auto it = std::find(upNext_.begin(), upNext_.end(), afterItem);
    if (afterItem == currentItem())
        upNext_.insert(upNext_.begin(), std::move(item));
    else if (it != upNext_.end())
        upNext_.insert(it + 1, std::move(item));
    else
        upNext_.push_back(std::move(item));
}

void AVQueuePlayer::remove(const std::shared_ptr<AVPlayerItem>& item) {
    // The null check matters when nothing is current, as null would then match and advance the
    // queue. Removing the current item leaves later duplicates of it waiting.
    if (item && item == currentItem()) {
        advanceToNextItem();
        return;
    }
    upNext_.erase(std::remove(upNext_.begin(), upNext_.end(), item), upNext_.end());
}

void AVQueuePlayer::removeAllItems() {
    upNext_.clear();
    AVPlayer::replaceCurrentItem(nullptr);
}

void AVQueuePlayer::replaceCurrentItem(std::shared_ptr<AVPlayerItem> item) {
    // The waiting items stay queued behind the new one.
    AVPlayer::replaceCurrentItem(std::move(item));
}

void AVQueuePlayer::didPlayItemToEnd(AVPlayerItem& item) {
    if (actionAtItemEnd() == AVPlayerActionAtItemEnd::advance) {
        advanceToNextItem();
        return;
    }
    AVPlayer::didPlayItemToEnd(item);
}

}  // namespace AVFoundation

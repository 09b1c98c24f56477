/*
 * Keeps images in a list ordered by last use, with a hash map from key to list position so that
 * lookup, reordering and removal need no search. Entry costs sum up to a running total, which
 * storing and lowering the limit bring down by dropping entries from the back of the list.
 */
#include "imageloader/MemoryImageCache.h"

namespace ImageLoader {

std::size_t MemoryImageCache::costOf(const UIKit::UIImage& image) {
    if (auto cg = image.cgImage())
        return static_cast<std::size_t>(cg->width()) * static_cast<std::size_t>(cg->height()) * 4 * 2;
    return 16;
}

std::shared_ptr<UIKit::UIImage> MemoryImageCache::image(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end())
        return nullptr;
    // Splicing relinks the node without copying it, so the iterator held in the index stays valid.
    entries_.splice(entries_.begin(), entries_, it->second);
    return it->second->image;
}

void MemoryImageCache::store(const std::string& key, std::shared_ptr<UIKit::UIImage> image) {
    if (!image)
        return;
    // The old entry goes first, so its cost is not counted twice; it is gone even if the new image
    // proves too large.
    remove(key);
    std::size_t cost = costOf(*image);
    if (cost > costLimit_)
        return;
    evictToFit(costLimit_ - cost);
    entries_.push_front(Entry{key, std::move(image), cost});
    index_[key] = entries_.begin();
    totalCost_ += cost;
}

void MemoryImageCache::remove(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end())
        return;
    totalCost_ -= it->second->cost;
    entries_.erase(it->second);
    index_.erase(it);
}

void MemoryImageCache::removeAll() {
    entries_.clear();
    index_.clear();
    totalCost_ = 0;
}

void MemoryImageCache::setCostLimit(std::size_t limit) {
    costLimit_ = limit;
    evictToFit(limit);
}

void MemoryImageCache::evictToFit(std::size_t limit) {
    while (totalCost_ > limit && !entries_.empty()) {
        const Entry& last = entries_.back();
        totalCost_ -= last.cost;
        index_.erase(last.key);
        entries_.pop_back();
    }
}

}  // namespace ImageLoader

#pragma once
// Decoded images kept in memory, bounded by their total cost (bytes of pixels); the least recently used
// go first when a new one does not fit. Main thread only.

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "uikit/UIImage.h"

namespace ImageLoader {

class MemoryImageCache {
  public:
    explicit MemoryImageCache(std::size_t costLimit) : costLimit_(costLimit) {}

    // The image under `key`, now the most recently used; null when absent.
    std::shared_ptr<UIKit::UIImage> image(const std::string& key);
    // An image larger than the whole limit is not kept.
    void store(const std::string& key, std::shared_ptr<UIKit::UIImage> image);
    void remove(const std::string& key);
    void removeAll();

    bool contains(const std::string& key) const { return index_.count(key) != 0; }
    std::size_t count() const { return entries_.size(); }
    std::size_t totalCost() const { return totalCost_; }
    std::size_t costLimit() const { return costLimit_; }
    void setCostLimit(std::size_t limit);

    // Bytes of pixels, twice: an image kept to be drawn holds its bitmap and, once drawn, the drawing's
    // premultiplied copy of it. A few bytes for an image without a bitmap.
    static std::size_t costOf(const UIKit::UIImage& image);

  private:
    struct Entry {
        std::string key;
        std::shared_ptr<UIKit::UIImage> image;
        std::size_t cost;
    };
    void evictToFit(std::size_t limit);

    std::size_t costLimit_;
    std::size_t totalCost_ = 0;
    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace ImageLoader

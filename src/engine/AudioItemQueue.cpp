/*
 * Keeps a list of tracks in its given order (items_) beside the order they are played in (queue_),
 * and hands them out forwards or backwards. nextPosition_ lies between two items of the play
 * order: going forward takes the one after it, going back the one before it. Each item handed out
 * is added to historic_, whose last entry tells a mode change which item was taken last. Changes
 * of the list go to both orders, so that leaving shuffled mode can restore the given one.
 */
#include "engine/AudioItemQueue.h"

#include <algorithm>
#include <random>

namespace lvt {

namespace {

constexpr std::size_t kInsertionRunLength = 16;

std::uint32_t defaultRandom() {
    // One generator per thread, seeded on the thread's first call, so no lock is needed.
    static thread_local std::mt19937 generator{std::random_device{}()};
    return static_cast<std::uint32_t>(generator());
}

long indexOf(const AudioItemQueue::Items& items, const std::shared_ptr<AudioItem>& item) {
    // Compares pointers, so only the same object matches; where it is listed twice, the first
    // place is given.
    auto it = std::find(items.begin(), items.end(), item);
    return it == items.end() ? -1 : static_cast<long>(it - items.begin());
}

}  // namespace

AudioItemQueue::AudioItemQueue(Items items, AudioPlayerMode mode, RandomSource random)
    : items_(std::move(items)),
      mode_(mode),
      random_(random ? std::move(random) : RandomSource(defaultRandom)) {
    queue_ = mode_.contains(AudioPlayerMode::shuffled) ? shuffled(items_) : items_;
}

bool AudioItemQueue::accepts(const std::shared_ptr<AudioItem>& item) {
    // The delegate is held weakly: once it is gone, or if none was set, every item is accepted.
    auto delegate = delegate_.lock();
    return !delegate || delegate->acceptsItem(*this, item);
}

std::shared_ptr<AudioItem> AudioItemQueue::takeNext() {
    const long count = static_cast<long>(queue_.size());
    if (count == 0)
        return nullptr;
    if (mode_.contains(AudioPlayerMode::repeatOne)) {
        // Neither moves the position nor asks the delegate, so repeated calls give the same item.
        // At the end of the queue the clamp picks the last item: of 3 items, position 3 gives
        // index 2.
        auto item = queue_[std::clamp(nextPosition_, 0L, count - 1)];
        historic_.push_back(item);
        return item;
    }
    if (mode_.contains(AudioPlayerMode::repeatQueue) && nextPosition_ >= count)
        nextPosition_ = 0;
    // The position moves on before the delegate is asked, so a refused item is passed over for
    // good. The count was read once above, so the delegate must not change the queue while it
    // answers.
    while (nextPosition_ >= 0 && nextPosition_ < count) {
        auto item = queue_[nextPosition_];
        ++nextPosition_;
        if (accepts(item)) {
            historic_.push_back(item);
            return item;
        }
    }
    // Reached when everything up to the end was refused. The scan stops here rather than wrapping,
    // so it ends even if the delegate refuses all items; the next call begins at the front.
    if (mode_.contains(AudioPlayerMode::repeatQueue))
        nextPosition_ = 0;
    return nullptr;
}

std::shared_ptr<AudioItem> AudioItemQueue::takePrevious() {
    const long count = static_cast<long>(queue_.size());
    if (count == 0)
        return nullptr;
    if (mode_.contains(AudioPlayerMode::repeatOne)) {
        auto item = queue_[std::clamp(nextPosition_ - 1, 0L, count - 1)];
        historic_.push_back(item);
        return item;
    }
    // From the front of 3 items the position becomes 3, and the loop steps back to index 2, the
    // last one.
    if (mode_.contains(AudioPlayerMode::repeatQueue) && nextPosition_ == 0)
        nextPosition_ = count;
    while (nextPosition_ > 0 && nextPosition_ <= count) {
        --nextPosition_;
        auto item = queue_[nextPosition_];
        if (accepts(item)) {
            historic_.push_back(item);
            return item;
        }
    }
    if (mode_.contains(AudioPlayerMode::repeatQueue))
        nextPosition_ = count;
    return nullptr;
}

bool AudioItemQueue::canTakeNext() const {
    if (queue_.empty())
        return false;
    // The delegate is not asked here, so takeNext may still return none after this says true.
    return nextPosition_ < static_cast<long>(queue_.size()) || mode_.contains(AudioPlayerMode::repeatOne) ||
           mode_.contains(AudioPlayerMode::repeatQueue);
}

bool AudioItemQueue::canTakePrevious() const {
    if (queue_.empty())
        return false;
    return nextPosition_ > 0 || mode_.contains(AudioPlayerMode::repeatOne) ||
           mode_.contains(AudioPlayerMode::repeatQueue);
}

void AudioItemQueue::setMode(AudioPlayerMode mode) {
    const auto old = mode_;
    // Stored first, because modeChanged compares mode_ with the old mode to find which flags were
    // added or removed.
    mode_ = mode;
    modeChanged(old);
}

void AudioItemQueue::modeChanged(AudioPlayerMode oldMode) {
    // Also keeps the remainder below from dividing by zero.
    if (queue_.empty())
        return;
    const long count = static_cast<long>(queue_.size());
    auto added = [&](AudioPlayerMode m) { return mode_.contains(m) && !oldMode.contains(m); };
    auto removed = [&](AudioPlayerMode m) { return oldMode.contains(m) && !mode_.contains(m); };

    // Brings the position into the queue: of 3 items, position 3 becomes 0 and -1 becomes 2.
    if (added(AudioPlayerMode::repeatQueue))
        nextPosition_ = ((nextPosition_ % count) + count) % count;

    // Repeating one item leaves the position on it. Stepping past it here keeps the next takeNext
    // from giving it once more.
    if (removed(AudioPlayerMode::repeatOne)) {
        if (!historic_.empty() && nextPosition_ >= 0 && nextPosition_ < count &&
            historic_.back() == queue_[nextPosition_])
            ++nextPosition_;
    } else if (added(AudioPlayerMode::repeatOne)) {
        if (nextPosition_ == count)
            --nextPosition_;
    }

    if (removed(AudioPlayerMode::shuffled)) {
        queue_ = items_;
        // The position counted in the shuffled order, so it is found anew: after B was taken last
        // from A, B, C it becomes 2, just past B. If that item is no longer listed, the position
        // stays.
        if (!historic_.empty()) {
            const long position = indexOf(queue_, historic_.back());
            if (position >= 0)
                nextPosition_ = position + 1;
        }
    } else if (added(AudioPlayerMode::shuffled)) {
        // The two sides of the position are shuffled apart, so nothing before it moves behind it
        // and the position itself stays valid. At position 2 of A to E, A and B trade places only
        // with each other. Both halves are copied before queue_ is replaced, which invalidates
        // split.
        const auto split = queue_.begin() + std::clamp(nextPosition_, 0L, count);
        Items played = shuffled(Items(queue_.begin(), split));
        Items unplayed = shuffled(Items(split, queue_.end()));
        queue_ = std::move(played);
        queue_.insert(queue_.end(), unplayed.begin(), unplayed.end());
    }
}

void AudioItemQueue::append(const Items& items) {
    items_.insert(items_.end(), items.begin(), items.end());
    // New items go to the end of the play order in shuffled mode too.
    queue_.insert(queue_.end(), items.begin(), items.end());
}

void AudioItemQueue::removeFromQueue(std::size_t index) {
    if (index >= queue_.size())
        return;
    // The index counts in the play order, so the item is kept to find it in items_, where the
    // first match is erased.
    auto item = queue_[index];
    queue_.erase(queue_.begin() + static_cast<long>(index));
    // The next position stays on the item it pointed at.
    if (static_cast<long>(index) < nextPosition_)
        --nextPosition_;
    if (auto it = std::find(items_.begin(), items_.end(), item); it != items_.end())
        items_.erase(it);
}

AudioItemQueue::Items AudioItemQueue::shuffle(Items items, const RandomSource& random) {
    if (items.size() < 2)
        return items;
    // The comparison contradicts itself from call to call, so the sort only ever moves items within the
    // list: insertion-sorted runs, then merges of neighbouring runs.
    auto before = [&random] { return random() % 2 == 0; };
    // Stopping at the run's start bounds the swaps even if every draw is even. Draws 0 and 1 turn
    // A, B, C into B, A, C.
    for (std::size_t start = 0; start < items.size(); start += kInsertionRunLength) {
        const std::size_t end = std::min(items.size(), start + kInsertionRunLength);
        for (std::size_t i = start + 1; i < end; ++i)
            for (std::size_t j = i; j > start && before(); --j)
                std::swap(items[j], items[j - 1]);
    }
    // With 40 items the runs are 16, 16 and 8 long: width 16 merges the first two and copies the
    // third, width 32 merges the rest, and 64 ends the loop.
    for (std::size_t width = kInsertionRunLength; width < items.size(); width *= 2) {
        Items merged;
        merged.reserve(items.size());
        for (std::size_t left = 0; left < items.size(); left += 2 * width) {
            const std::size_t middle = std::min(items.size(), left + width);
            const std::size_t right = std::min(items.size(), left + 2 * width);
            std::size_t a = left, b = middle;
            while (a < middle && b < right)
                merged.push_back(before() ? items[b++] : items[a++]);
            while (a < middle)
                merged.push_back(items[a++]);
            while (b < right)
                merged.push_back(items[b++]);
        }
        items = std::move(merged);
    }
    return items;
}

}  // namespace lvt

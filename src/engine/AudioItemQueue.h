#pragma once
// The audio player's own play order over a list of items, shaped by the play modes. `queue` is the play
// order: the list itself, or a shuffled copy under the shuffled mode. `historic` records every item handed
// out. `nextPosition` is where the search for the next item starts. A delegate may refuse items; without
// one every item is accepted. Items are compared by identity.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/AudioItem.h"
#include "engine/AudioPlayerMode.h"

namespace lvt {

class AudioItemQueue;

class AudioItemQueueDelegate {
  public:
    virtual ~AudioItemQueueDelegate() = default;
    virtual bool acceptsItem(AudioItemQueue& queue, const std::shared_ptr<AudioItem>& item) = 0;
};

class AudioItemQueue {
  public:
    using Items = std::vector<std::shared_ptr<AudioItem>>;
    // A uniform source of 32-bit random numbers for the shuffle.
    using RandomSource = std::function<std::uint32_t()>;

    // The play order is shuffled when the mode contains shuffled. Without a random source a
    // process-wide generator is used.
    AudioItemQueue(Items items, AudioPlayerMode mode, RandomSource random = {});

    const Items& items() const { return items_; }
    const Items& queue() const { return queue_; }
    const Items& historic() const { return historic_; }

    // From 0 to the length of the play order.
    long nextPosition() const { return nextPosition_; }
    void setNextPosition(long position) { nextPosition_ = position; }

    AudioPlayerMode mode() const { return mode_; }
    // Reshapes the queue for the change from the mode in force.
    void setMode(AudioPlayerMode mode);

    std::shared_ptr<AudioItemQueueDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AudioItemQueueDelegate> delegate) { delegate_ = std::move(delegate); }

    // The next (previous) accepted item, recorded in historic; none at the end (start) or when every
    // remaining item is refused. Repeat-one yields the item at the current position without asking.
    std::shared_ptr<AudioItem> takeNext();
    std::shared_ptr<AudioItem> takePrevious();
    bool canTakeNext() const;
    bool canTakePrevious() const;

    // Appends items to both the given order and the play order.
    void append(const Items& items);
    // Removes the entry at `index` of the play order, and the same object at its first place in the given
    // order. The index must lie within the play order. The next position stays on the same item.
    void removeFromQueue(std::size_t index);

    // Reorders a list at random by a stable sort whose comparison ignores the items and answers "before"
    // for an even random number: items tend to stay near their places.
    static Items shuffle(Items items, const RandomSource& random);

  private:
    bool accepts(const std::shared_ptr<AudioItem>& item);
    void modeChanged(AudioPlayerMode oldMode);
    Items shuffled(Items items) const { return shuffle(std::move(items), random_); }

    Items items_;
    Items queue_;
    Items historic_;
    long nextPosition_ = 0;
    AudioPlayerMode mode_;
    std::weak_ptr<AudioItemQueueDelegate> delegate_;
    RandomSource random_;
};

}  // namespace lvt

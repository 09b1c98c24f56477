/*
 * Blocks posted with async wait in a deque behind one mutex; a single thread, started by the
 * constructor, takes them from the front and runs each with the mutex free. That thread holds its
 * own reference to the State, so the State outlives a queue destroyed by one of its own blocks.
 * The destructor sets stopping, empties the deque and wakes the thread, which then returns.
 */
#include "systemconfiguration/DispatchSerialQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace SystemConfiguration {

struct DispatchSerialQueue::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Block> blocks;
    bool stopping = false;
    std::thread thread;
    std::thread::id threadId;

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stopping || !blocks.empty(); });
            if (stopping)
                return;
            Block block = std::move(blocks.front());
            blocks.pop_front();
            lock.unlock();
            // Run without the mutex, because a block may itself call async or isCurrent, which
            // lock it.
            block();
            block = nullptr;  // captures go before the lock is taken again
            lock.lock();
        }
    }
};

std::shared_ptr<DispatchSerialQueue> DispatchSerialQueue::make(std::string label) {
    return std::shared_ptr<DispatchSerialQueue>(new DispatchSerialQueue(std::move(label)));
}

DispatchSerialQueue::DispatchSerialQueue(std::string label)
    : label_(std::move(label)), state_(std::make_shared<State>()) {
    // Held until threadId is written: run locks the same mutex first, so no block can ask
    // isCurrent before the id is there.
    std::lock_guard lock(state_->mutex);
    state_->thread = std::thread([state = state_] { state->run(); });
    state_->threadId = state_->thread.get_id();
}

DispatchSerialQueue::~DispatchSerialQueue() {
    std::deque<Block> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        // Swapped out so that the captures of dropped blocks are destroyed after the mutex is
        // released.
        dropped.swap(state_->blocks);
    }
    state_->wake.notify_all();
    // A thread cannot join itself, so a queue destroyed from its own block lets the thread go
    // instead.
    if (isCurrent())
        state_->thread.detach();
    else
        state_->thread.join();
}

void DispatchSerialQueue::async(Block block) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping)
            return;
        state_->blocks.push_back(std::move(block));
    }
    state_->wake.notify_one();
}

bool DispatchSerialQueue::isCurrent() const {
    std::lock_guard lock(state_->mutex);
    return std::this_thread::get_id() == state_->threadId;
}

}  // namespace SystemConfiguration

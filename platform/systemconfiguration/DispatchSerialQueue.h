#pragma once
// A private serial queue: one thread of its own runs the blocks posted to it, one at a time, in the
// order of posting. Destroying the queue drops the blocks that have not started and waits for the
// running one (unless it is destroyed from a block of its own, which then finishes by itself).

#include <functional>
#include <memory>
#include <string>

namespace SystemConfiguration {

class DispatchSerialQueue {
  public:
    using Block = std::function<void()>;

    static std::shared_ptr<DispatchSerialQueue> make(std::string label);
    ~DispatchSerialQueue();
    DispatchSerialQueue(const DispatchSerialQueue&) = delete;
    DispatchSerialQueue& operator=(const DispatchSerialQueue&) = delete;

    const std::string& label() const { return label_; }
    // Any thread.
    void async(Block block);
    // True on the queue's own thread.
    bool isCurrent() const;

  private:
    struct State;
    explicit DispatchSerialQueue(std::string label);
    std::string label_;
    std::shared_ptr<State> state_;
};

}  // namespace SystemConfiguration

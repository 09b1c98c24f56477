#pragma once
// The notification centre: observers by name (and optionally by sender), posts delivered synchronously on
// the posting thread in the order of registration. An observation ends when its token is destroyed.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Foundation {

using UserInfo = std::map<std::string, std::any>;

struct Notification {
    std::string name;
    // The sender, compared by identity only.
    const void* object = nullptr;
    UserInfo userInfo;

    // The user-info value under `key` when it holds a T, else null.
    template <class T>
    const T* value(const std::string& key) const {
        auto it = userInfo.find(key);
        return it == userInfo.end() ? nullptr : std::any_cast<T>(&it->second);
    }
};

class NotificationCenter {
  public:
    using Callback = std::function<void(const Notification&)>;

    // Ends its observation when destroyed or reset. Move-only.
    class Observer {
      public:
        Observer() = default;
        Observer(Observer&& other) noexcept;
        Observer& operator=(Observer&& other) noexcept;
        Observer(const Observer&) = delete;
        Observer& operator=(const Observer&) = delete;
        ~Observer();
        void remove();
        bool isActive() const;

      private:
        friend class NotificationCenter;
        struct Entry;
        explicit Observer(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
        std::shared_ptr<Entry> entry_;
    };

    static NotificationCenter& defaultCenter();

    // Observes posts of `name` (every name when empty) from `object` (every sender when null).
    [[nodiscard]] Observer addObserver(const std::string& name, const void* object, Callback callback);

    void post(const Notification& notification);
    void post(const std::string& name, const void* object = nullptr, UserInfo userInfo = {});

    std::size_t observerCount(const std::string& name) const;
    // Ends every observation (tests).
    void removeAllObservers();

  private:
    NotificationCenter() = default;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Observer::Entry>> entries_;
    friend class Observer;
};

// Owns a set of observations that end together, for objects that stop observing all at once.
class ObserverBag {
  public:
    void add(NotificationCenter::Observer observer) { observers_.push_back(std::move(observer)); }
    void removeAll() { observers_.clear(); }
    bool empty() const { return observers_.empty(); }

  private:
    std::vector<NotificationCenter::Observer> observers_;
};

}  // namespace Foundation

/*
 * Keeps observers as shared entries in registration order and calls the matching ones on the
 * posting thread. The centre's list and the `Observer` token share an entry; ending an observation
 * clears its `active` flag and takes it off the list. A post gathers references to the matching
 * entries under the mutex and calls them after releasing it, so a callback may itself post, add or
 * remove observers.
 */
#include "foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>

namespace Foundation {

struct NotificationCenter::Observer::Entry {
    std::string name;
    const void* object = nullptr;
    Callback callback;
    std::atomic<bool> active{true};
};

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

NotificationCenter::Observer NotificationCenter::addObserver(const std::string& name, const void* object,
                                                             Callback callback) {
    auto entry = std::make_shared<Observer::Entry>();
    entry->name = name;
    entry->object = object;
    entry->callback = std::move(callback);
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
    return Observer(entry);
}

void NotificationCenter::post(const std::string& name, const void* object, UserInfo userInfo) {
    post(Notification{name, object, std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
    // An observer added by a callback of this post is not in the snapshot and first hears the next
    // post.
    std::vector<std::shared_ptr<Observer::Entry>> snapshot;
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_) {
            if (!e->name.empty() && e->name != notification.name)
                continue;
            if (e->object != nullptr && e->object != notification.object)
                continue;
            snapshot.push_back(e);
        }
    }
    // An observer removed by an earlier callback of this same post is skipped.
    for (const auto& e : snapshot)
        if (e->active)
            e->callback(notification);
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return std::count_if(entries_.begin(), entries_.end(),
                         [&](const auto& e) { return e->active && (e->name == name || name.empty()); });
}

void NotificationCenter::removeAllObservers() {
    // Declared outside the lock's scope so that callbacks are destroyed once the mutex is free:
    // their captures may hold tokens whose own removal locks it.
    std::vector<std::shared_ptr<Observer::Entry>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(entries_);
    }
    for (auto& e : dropped)
        e->active = false;
}

NotificationCenter::Observer::Observer(Observer&& other) noexcept : entry_(std::move(other.entry_)) {}

NotificationCenter::Observer& NotificationCenter::Observer::operator=(Observer&& other) noexcept {
    if (this != &other) {
        remove();
        entry_ = std::move(other.entry_);
    }
    return *this;
}

NotificationCenter::Observer::~Observer() {
    remove();
}

void NotificationCenter::Observer::remove() {
    if (!entry_)
        return;
    // Cleared before the lock is taken, so a post already past its snapshot skips this entry. A
    // callback running on another thread is not waited for.
    entry_->active = false;
    auto entry = std::move(entry_);
    // Dropped from the centre at once so that the callback's captures are released; a post that is
    // delivering to it right now holds its own reference until the callback returns.
    auto& center = NotificationCenter::defaultCenter();
    std::shared_ptr<Entry> last;
    {
        std::lock_guard lock(center.mutex_);
        auto it = std::find(center.entries_.begin(), center.entries_.end(), entry);
        // Not found after `removeAllObservers`, which has already emptied the list.
        if (it != center.entries_.end()) {
            last = std::move(*it);
            center.entries_.erase(it);
        }
    }
}

bool NotificationCenter::Observer::isActive() const {
    return entry_ && entry_->active;
}

}  // namespace Foundation

/*
 * Keeps the observations of an object's key paths in a registry and calls them when a value
 * changes. An observation is either a handler tied to a returned token or a registered object
 * found again by address, key path and context. The observable owns the registry and tokens point
 * to it weakly, so a token may outlive the observable. The registry has no lock, so calls on one
 * observable must not overlap across threads.
 */
#include "avfoundation/KeyValueObservable.h"

#include <atomic>

#include "foundation/Log.h"

namespace AVFoundation {

namespace {
std::atomic<std::size_t> gUnmatchedRemovals{0};
}

struct KeyValueObservation::Registry {
    struct Entry {
        std::uint64_t id;
        std::string keyPath;
        unsigned options;
        KeyValueObservable::Handler handler;       // the token form
        std::weak_ptr<KeyValueObserver> observer;  // the registered-object form
        // Kept beside the weak pointer because that yields nothing once the observer is gone, for
        // instance in its own destructor, while removal must still find the entry.
        const KeyValueObserver* observerAddress = nullptr;
        void* context = nullptr;
        // Turned off on removal, since a delivery in progress may still hold the entry after it
        // left the list.
        bool active = true;
    };
    std::vector<std::shared_ptr<Entry>> entries;
    // Ids start at 1, so the 0 of an emptied token matches no entry.
    std::uint64_t nextId = 1;

    void remove(std::uint64_t id) {
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->active = false;
                entries.erase(it);
                return;
            }
        }
    }
};

KeyValueObservation::KeyValueObservation(KeyValueObservation&& other) noexcept
    : registry_(std::move(other.registry_)), id_(other.id_) {
    other.id_ = 0;
}

KeyValueObservation& KeyValueObservation::operator=(KeyValueObservation&& other) noexcept {
    if (this != &other) {
        // The observation held so far ends before the new one is taken over.
        invalidate();
        registry_ = std::move(other.registry_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

KeyValueObservation::~KeyValueObservation() {
    invalidate();
}

void KeyValueObservation::invalidate() {
    if (auto registry = registry_.lock())
        registry->remove(id_);
    registry_.reset();
    id_ = 0;
}

bool KeyValueObservation::isActive() const {
    auto registry = registry_.lock();
    if (!registry)
        return false;
    for (const auto& e : registry->entries)
        if (e->id == id_)
            return true;
    return false;
}

KeyValueObservable::KeyValueObservable() : registry_(std::make_shared<KeyValueObservation::Registry>()) {}

KeyValueObservable::~KeyValueObservable() = default;

// The returned token carries the observation: dropping it ends the observation at once through its
// destructor.
KeyValueObservation KeyValueObservable::observe(const std::string& keyPath, unsigned options,
                                                Handler handler) {
    auto entry = std::make_shared<KeyValueObservation::Registry::Entry>();
    entry->id = registry_->nextId++;
    entry->keyPath = keyPath;
    entry->options = options;
    entry->handler = std::move(handler);
    registry_->entries.push_back(entry);
    return KeyValueObservation(registry_, entry->id);
}

// Repeated registrations are not merged: an observer added twice is called twice per change and
// takes two removals.
void KeyValueObservable::addObserver(const std::shared_ptr<KeyValueObserver>& observer,
                                     const std::string& keyPath, unsigned options, void* context) {
    if (!observer)
        return;
    auto entry = std::make_shared<KeyValueObservation::Registry::Entry>();
    entry->id = registry_->nextId++;
    entry->keyPath = keyPath;
    entry->options = options;
    entry->observer = observer;
    entry->observerAddress = observer.get();
    entry->context = context;
    registry_->entries.push_back(entry);
}

bool KeyValueObservable::removeObserver(const KeyValueObserver* observer, const std::string& keyPath,
                                        void* context) {
    auto& entries = registry_->entries;
    // The most recent matching registration goes first, as the platform does.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const auto& e = *it;
        if (e->observerAddress && e->observerAddress == observer && e->keyPath == keyPath &&
            e->context == context) {
            e->active = false;
            // A reverse iterator's base() is one element further on. For the last of three entries
            // base() is the end, and base() of the next iterator points at that last entry.
            entries.erase(std::next(it).base());
            return true;
        }
    }
    ++gUnmatchedRemovals;
    Foundation::Log::warning("platform.avfoundation", "Cannot remove an observer for the key path \"" +
                                                          keyPath +
                                                          "\" because it is not registered as an observer.");
    return false;
}

std::size_t KeyValueObservable::observationCount(const std::string& keyPath) const {
    std::size_t n = 0;
    for (const auto& e : registry_->entries)
        if (e->keyPath == keyPath)
            ++n;
    return n;
}

std::size_t KeyValueObservable::unmatchedRemovalCount() {
    return gUnmatchedRemovals.load();
}

void KeyValueObservable::didChangeValue(const std::string& keyPath, const std::any& oldValue,
                                        const std::any& newValue) {
    // A snapshot: handlers may add or remove observations, or release this object's last owner.
    auto registry = registry_;
    std::vector<std::shared_ptr<KeyValueObservation::Registry::Entry>> matching;
    for (const auto& e : registry->entries)
        if (e->keyPath == keyPath)
            matching.push_back(e);
    // Calls run in the order of registration. An observation added meanwhile waits for the next
    // change; one removed meanwhile is skipped through `active`.
    for (const auto& e : matching) {
        if (!e->active)
            continue;
        KeyValueChange change;
        if (e->options & NSKeyValueObservingOptionNew)
            change.newValue = newValue;
        if (e->options & NSKeyValueObservingOptionOld)
            change.oldValue = oldValue;
        // An observer that is gone is passed over, but its entry stays and is counted until
        // removeObserver() takes it out.
        if (e->handler) {
            auto handler = e->handler;  // the handler may end its own observation
            handler(change);
        } else if (auto observer = e->observer.lock()) {
            observer->observeValue(keyPath, this, change, e->context);
        }
    }
}

}  // namespace AVFoundation

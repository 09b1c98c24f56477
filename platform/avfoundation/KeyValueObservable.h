#pragma once
// Observation of named properties ("key paths") as explicit change callbacks, in the two forms the
// platform offers:
//
//   // A handler owned by a token; the observation ends with the token.
//   auto token = player->observe("currentItem.status", NSKeyValueObservingOptionNew,
//                                [](const KeyValueChange&) { ... });
//
//   // A registered observer object with a context; removed explicitly. Observers are held weakly.
//   player->addObserver(view, "rate", NSKeyValueObservingOptionNew, &rateContext);
//   player->removeObserver(view.get(), "rate", &rateContext);
//
// Observers are told synchronously, on the thread that changed the value (the main thread), after the
// value has been stored, and never at registration.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace AVFoundation {

enum NSKeyValueObservingOptions : unsigned {
    NSKeyValueObservingOptionNew = 0x01,
    NSKeyValueObservingOptionOld = 0x02,
};

struct KeyValueChange {
    // Present when the observation asked for it.
    std::optional<std::any> newValue;
    std::optional<std::any> oldValue;

    // The new (old) value when it is present and holds a T, else null.
    template <class T>
    const T* newAs() const {
        return newValue ? std::any_cast<T>(&*newValue) : nullptr;
    }
    template <class T>
    const T* oldAs() const {
        return oldValue ? std::any_cast<T>(&*oldValue) : nullptr;
    }
};

class KeyValueObservable;

// An object registered with addObserver.
class KeyValueObserver {
  public:
    virtual ~KeyValueObserver() = default;
    virtual void observeValue(const std::string& keyPath, const KeyValueObservable* object,
                              const KeyValueChange& change, void* context) = 0;
};

// Ends its observation when destroyed or invalidated. Move-only.
class KeyValueObservation {
  public:
    KeyValueObservation() = default;
    KeyValueObservation(KeyValueObservation&& other) noexcept;
    KeyValueObservation& operator=(KeyValueObservation&& other) noexcept;
    KeyValueObservation(const KeyValueObservation&) = delete;
    KeyValueObservation& operator=(const KeyValueObservation&) = delete;
    ~KeyValueObservation();
    void invalidate();
    bool isActive() const;

  private:
    friend class KeyValueObservable;
    struct Registry;
    KeyValueObservation(std::weak_ptr<Registry> registry, std::uint64_t id)
        : registry_(std::move(registry)), id_(id) {}
    std::weak_ptr<Registry> registry_;
    std::uint64_t id_ = 0;
};

class KeyValueObservable {
  public:
    using Handler = std::function<void(const KeyValueChange&)>;

    KeyValueObservable();
    virtual ~KeyValueObservable();
    KeyValueObservable(const KeyValueObservable&) = delete;
    KeyValueObservable& operator=(const KeyValueObservable&) = delete;

    [[nodiscard]] KeyValueObservation observe(const std::string& keyPath, unsigned options, Handler handler);

    void addObserver(const std::shared_ptr<KeyValueObserver>& observer, const std::string& keyPath,
                     unsigned options, void* context);
    // Removes one registration of (observer, keyPath, context). A registration that does not exist is
    // reported on the console and counted; the result says whether one was removed.
    bool removeObserver(const KeyValueObserver* observer, const std::string& keyPath,
                        void* context = nullptr);

    // Live registrations of both forms for `keyPath`.
    std::size_t observationCount(const std::string& keyPath) const;
    // Removals of registrations that did not exist, since the start of the process (tests read deltas).
    static std::size_t unmatchedRemovalCount();

  protected:
    // Tells the observers of `keyPath` that its value changed from `oldValue` to `newValue`.
    void didChangeValue(const std::string& keyPath, const std::any& oldValue, const std::any& newValue);

  private:
    std::shared_ptr<KeyValueObservation::Registry> registry_;
};

}  // namespace AVFoundation

/*
 * Keeps named reset callbacks in one mutex-guarded list, where a replaced callback keeps its old
 * place in the order.
 */
#include "foundation/ProcessReset.h"

#include <mutex>
#include <utility>
#include <vector>

namespace Foundation {

namespace {
struct Registry {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::function<void()>>> resets;
};
Registry& registry() {
    // Never deleted, so it can still be used while other statics are being destroyed.
    static auto* r = new Registry();
    return *r;
}
}  // namespace

void ProcessReset::add(const std::string& name, std::function<void()> reset) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    for (auto& [n, f] : r.resets) {
        if (n == name) {
            f = std::move(reset);
            return;
        }
    }
    r.resets.emplace_back(name, std::move(reset));
}

void ProcessReset::resetAll() {
    std::vector<std::function<void()>> copy;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        for (auto it = r.resets.rbegin(); it != r.resets.rend(); ++it)
            copy.push_back(it->second);
    }
    // The resets run from the copy with the mutex free, since a reset may itself call add().
    for (auto& f : copy)
        f();
}

}  // namespace Foundation

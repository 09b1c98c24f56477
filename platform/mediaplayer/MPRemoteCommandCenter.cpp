/*
 * Keeps a list of handlers per remote command and calls them in the order they were added. Each
 * command owns its list, and the tokens it hands out refer to it weakly by ID, so either side may
 * be destroyed first. Invoking works on a copy of the list but checks the live one before each
 * call, which lets handlers change the targets meanwhile.
 */
#include "mediaplayer/MPRemoteCommandCenter.h"

#include <algorithm>
#include <utility>

#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"

namespace MediaPlayer {

struct MPRemoteCommand::Target::Registry {
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Entry> entries;
    // Starts at 1 because 0 marks an empty token, and is not rewound when the entries are cleared,
    // so an old token cannot remove a newer target.
    std::uint64_t nextId = 1;
};

MPRemoteCommand::Target& MPRemoteCommand::Target::operator=(Target&& other) noexcept {
    if (this != &other) {
        // The target this token already holds has to go first; overwriting the ID would leave its
        // handler registered with no token to remove it.
        remove();
        registry_ = std::move(other.registry_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void MPRemoteCommand::Target::remove() {
    if (auto registry = registry_.lock())
        std::erase_if(registry->entries, [this](const Registry::Entry& e) { return e.id == id_; });
    registry_.reset();
    id_ = 0;
}

MPRemoteCommand::MPRemoteCommand() : registry_(std::make_shared<Target::Registry>()) {}

MPRemoteCommand::Target MPRemoteCommand::addTarget(Handler handler) {
    const auto id = registry_->nextId++;
    // The handler sits behind a shared pointer so that the copy made in invoke() keeps it alive
    // even if it removes its own target while running.
    registry_->entries.push_back({id, std::make_shared<Handler>(std::move(handler))});
    return Target(registry_, id);
}

void MPRemoteCommand::removeAllTargets() {
    registry_->entries.clear();
}

std::size_t MPRemoteCommand::targetCount() const {
    return registry_->entries.size();
}

MPRemoteCommandHandlerStatus MPRemoteCommand::invoke(std::optional<MPSeekCommandEventType> seekType) const {
    if (!enabled_ || registry_->entries.empty())
        return MPRemoteCommandHandlerStatus::commandFailed;
    const MPRemoteCommandEvent event{this, Foundation::RunLoop::main().now(), seekType};
    // A handler may add or remove targets; those removed before their turn are skipped.
    const auto snapshot = registry_->entries;
    auto answer = MPRemoteCommandHandlerStatus::success;
    for (const auto& entry : snapshot) {
        const bool stillThere = std::any_of(registry_->entries.begin(), registry_->entries.end(),
                                            [&](const auto& e) { return e.id == entry.id; });
        if (!stillThere || !*entry.handler)
            continue;
        const auto status = (*entry.handler)(event);
        // The first failure sticks, yet later handlers still run: success, noSuchContent,
        // commandFailed answers noSuchContent.
        if (answer == MPRemoteCommandHandlerStatus::success)
            answer = status;
    }
    return answer;
}

MPRemoteCommandCenter& MPRemoteCommandCenter::shared() {
    static MPRemoteCommandCenter* center = [] {
        auto* created = new MPRemoteCommandCenter();
        // Clears the commands in place rather than replacing them, so references to them and their
        // ID counters carry on.
        Foundation::ProcessReset::add("MediaPlayer.MPRemoteCommandCenter", [created] { created->reset(); });
        return created;
    }();
    return *center;
}

void MPRemoteCommandCenter::reset() {
    for (auto* command : {&play_, &pause_, &toggle_, &next_, &previous_, &seekForward_, &seekBackward_}) {
        command->removeAllTargets();
        command->setEnabled(true);
    }
}

}  // namespace MediaPlayer

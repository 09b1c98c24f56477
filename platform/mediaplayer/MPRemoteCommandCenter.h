#pragma once
// Remote commands of the lock screen and of headphones: play, pause, toggle, next, previous and the two
// seek commands. Handlers are added as targets; a target ends when its token is destroyed. Nothing sends
// commands on this machine: tests invoke them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace MediaPlayer {

enum class MPRemoteCommandHandlerStatus { success, noSuchContent, noActionableNowPlayingItem, commandFailed };
enum class MPSeekCommandEventType { beginSeeking, endSeeking };

class MPRemoteCommand;

struct MPRemoteCommandEvent {
    const MPRemoteCommand* command = nullptr;
    double timestamp = 0;
    // Set for the seek commands.
    std::optional<MPSeekCommandEventType> seekType;
};

class MPRemoteCommand {
  public:
    using Handler = std::function<MPRemoteCommandHandlerStatus(const MPRemoteCommandEvent&)>;

    // Removes its target when destroyed. Move-only.
    class Target {
      public:
        Target() = default;
        Target(Target&&) noexcept = default;
        Target& operator=(Target&& other) noexcept;
        Target(const Target&) = delete;
        Target& operator=(const Target&) = delete;
        ~Target() { remove(); }
        void remove();

      private:
        friend class MPRemoteCommand;
        struct Registry;
        Target(std::weak_ptr<Registry> registry, std::uint64_t id)
            : registry_(std::move(registry)), id_(id) {}
        std::weak_ptr<Registry> registry_;
        std::uint64_t id_ = 0;
    };

    MPRemoteCommand();

    [[nodiscard]] Target addTarget(Handler handler);
    void removeAllTargets();
    std::size_t targetCount() const;

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // Test hook: sends the command to every target in the order they were added. A disabled command or
    // one without targets fails; otherwise the first status other than success is the answer.
    MPRemoteCommandHandlerStatus invoke(std::optional<MPSeekCommandEventType> seekType = std::nullopt) const;

  private:
    std::shared_ptr<Target::Registry> registry_;
    bool enabled_ = true;
};

class MPRemoteCommandCenter {
  public:
    static MPRemoteCommandCenter& shared();

    MPRemoteCommand& playCommand() { return play_; }
    MPRemoteCommand& pauseCommand() { return pause_; }
    MPRemoteCommand& togglePlayPauseCommand() { return toggle_; }
    MPRemoteCommand& nextTrackCommand() { return next_; }
    MPRemoteCommand& previousTrackCommand() { return previous_; }
    MPRemoteCommand& seekForwardCommand() { return seekForward_; }
    MPRemoteCommand& seekBackwardCommand() { return seekBackward_; }

  private:
    MPRemoteCommandCenter() = default;
    void reset();
    MPRemoteCommand play_, pause_, toggle_, next_, previous_, seekForward_, seekBackward_;
};

}  // namespace MediaPlayer

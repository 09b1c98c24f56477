#pragma once
// Watches the platform player, its current item and the audio session, and turns what it sees into
// player events (PlayerEvent in engine/Event.h): buffering, readiness, loaded ranges, duration and metadata,
// progress every half second of playback, the end of the item (or its failure, also short of its end), audio
// interruptions, route changes and a reset of the media services. The owner sets the player only while the
// producer is stopped.

#include <memory>
#include <vector>

#include "avfoundation/AVPlayer.h"
#include "engine/EventProducer.h"
#include "foundation/NotificationCenter.h"

namespace lvt {

class PlayerEventProducer : public EventProducer {
  public:
    PlayerEventProducer() = default;
    ~PlayerEventProducer() override;

    const std::shared_ptr<AVFoundation::AVPlayer>& player() const { return player_; }
    void setPlayer(std::shared_ptr<AVFoundation::AVPlayer> player) { player_ = std::move(player); }

    void start() override;
    void stop() override;

    // Follows the end of the player's current item (played to it, or failed short of it) from now on, in
    // place of the item that was current when observation started (for an owner that swapped the item while
    // listening).
    void observeEndOfCurrentItem();

  private:
    void observeKeyPath(const char* keyPath);
    void keyPathChanged(const std::string& keyPath);
    void interrupted(const Foundation::Notification& note);
    void deliver(const Event& event);

    std::shared_ptr<AVFoundation::AVPlayer> player_;
    AVFoundation::AVPlayerTimeObserverToken timeObserver_;
    std::vector<AVFoundation::KeyValueObservation> observations_;
    Foundation::ObserverBag sessionObservers_;
    Foundation::ObserverBag endObservers_;
};

}  // namespace lvt

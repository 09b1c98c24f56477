#pragma once
// The receiver of a video layer view's reports: item status, loaded ranges, duration, time (60 times a
// second while playing), rate and the end of the item. The view never sends playerStatusDidChange.

#include <optional>
#include <vector>

#include "avfoundation/AVPlayer.h"
#include "avfoundation/AVPlayerItem.h"
#include "coremedia/CMTime.h"
#include "foundation/NSError.h"

namespace lvt {

class PlayerView;

class PlayerViewDelegate {
  public:
    virtual ~PlayerViewDelegate() = default;
    virtual void playerStatusDidChange(PlayerView& view, AVFoundation::AVPlayerStatus status,
                                       const std::optional<Foundation::NSError>& error) = 0;
    virtual void playerItemStatusDidChange(PlayerView& view, AVFoundation::AVPlayerItemStatus status,
                                           const std::optional<Foundation::NSError>& error) = 0;
    virtual void loadedTimeRangesDidChange(PlayerView& view,
                                           const std::vector<CoreMedia::CMTimeRange>& ranges) = 0;
    virtual void durationDidChange(PlayerView& view, double duration) = 0;
    virtual void currentTimeDidChange(PlayerView& view, double time) = 0;
    virtual void rateDidChange(PlayerView& view, float rate) = 0;
    virtual void playerItemDidPlayToEnd(PlayerView& view) = 0;
};

}  // namespace lvt

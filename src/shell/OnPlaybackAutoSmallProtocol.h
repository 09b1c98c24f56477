#pragma once
// The mini player's buttons, handed to the screen that hosts the bar.

namespace lvt {

class OnPlaybackAutoSmallProtocol {
  public:
    virtual ~OnPlaybackAutoSmallProtocol() = default;
    virtual void next() = 0;
    virtual void previous() = 0;
    virtual void playPause() = 0;
};

}  // namespace lvt

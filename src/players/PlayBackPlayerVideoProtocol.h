#pragma once
// What the video overlay hands to its screen: closing it (a swipe down is ignored in full screen, the
// back button is not), full screen, the next video at the end of one, the layout after each time report,
// sharing and downloading.

namespace lvt {

class PlayBackPlayerVideoProtocol {
  public:
    virtual ~PlayBackPlayerVideoProtocol() = default;
    virtual void close(bool ignoreInFullScreen) = 0;
    virtual void toggleFullScreen() = 0;
    virtual void playNextVideo() = 0;
    virtual void layoutForScreen() = 0;
    virtual void shareVideo() = 0;
    virtual void downloadVideo() = 0;
};

}  // namespace lvt

#pragma once
// The shell's view of the video layer view: the application pauses the one of the video overlay set up
// last when it enters the background.

#include <memory>

#include "uikit/UIView.h"

namespace lvt {

class PlayerViewBase : public UIKit::UIView {
  public:
    using UIView::UIView;

    virtual void setRate(float rate) = 0;

    // The layer view of the video overlay set up last; none before the first video.
    static std::shared_ptr<PlayerViewBase> currentVideoPlayerView();
    static void setCurrentVideoPlayerView(const std::shared_ptr<PlayerViewBase>& view);
};

}  // namespace lvt

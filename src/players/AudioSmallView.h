#pragma once
// The mini player bar at the bottom of the full screens: the shared player's cover, title and singer,
// and previous, play/pause and next buttons whose taps go to the screen hosting the bar (a spinner in
// the play button's place while the song loads). It changes only when the player or its host calls
// update, updateState, updatePlayPause or showLoading.

#include <memory>

#include "service/model/SongEntity.h"
#include "shell/AudioSmallViewBase.h"
#include "uikit/NSLayoutConstraint.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINib.h"

namespace lvt {

class AudioSmallView : public AudioSmallViewBase {
  public:
    using AudioSmallViewBase::AudioSmallViewBase;

    static constexpr UIKit::CGFloat kCoverSize = 50;
    static constexpr UIKit::CGFloat kNotchCoverSize = 70;

    std::weak_ptr<UIKit::UIImageView> imgSong;
    std::weak_ptr<UIKit::UILabel> lblSongName;
    std::weak_ptr<UIKit::UILabel> lblSingerName;
    std::weak_ptr<UIKit::UIButton> btnPlayPause;
    // In the play button's place while the song loads.
    std::weak_ptr<UIKit::UIActivityIndicatorView> processLoading;
    std::weak_ptr<UIKit::UIButton> btnPrev;
    std::weak_ptr<UIKit::UIButton> btnNext;
    std::weak_ptr<UIKit::NSLayoutConstraint> imgHeightConstraints;

    // Loads the bar, then sizes the square cover for the current screen's phone (70 with a notch).
    void loadView() override;
    UIKit::CGSize intrinsicContentSize() const override;

    // The current song of a streamed track; of a local file (its own image first).
    void update() override;
    void updateState();
    // The play image (with `showPlay`) or the pause image, each with its insets.
    void updatePlayPause(bool showPlay) override;
    // The spinner instead of the play button while the player waits for the song's bytes.
    void showLoading(bool loading);

    void btnNextTouchUpInside(UIKit::UIButton& sender);
    void btnPrevTouchUpInside(UIKit::UIButton& sender);
    void btnPlayPauseTouchUpInside(UIKit::UIButton& sender);

  private:
    // The builder of the interface file: its root view.
    static std::shared_ptr<UIKit::UIView> interfaceView(const std::shared_ptr<AudioSmallView>& bar);

    // The shared player's current song, or null; enables previous and next by the queue's length.
    std::shared_ptr<SongEntity> currentSongAndButtons();

    std::weak_ptr<UIKit::NSLayoutConstraint> imgWidthConstraints;
};

}  // namespace lvt

#pragma once
// The controls over a playing music video: title, back, like, download, share, quality, play/pause, the
// time slider between the elapsed and total times, and full screen. It owns the layer view playerVideo,
// drives it and shows what it reports; what concerns the whole screen goes to playBackPlayerVideoProtocol.
// The controls are hidden until a tap, and hide again 5 seconds after the last touch on them.
//
// The file to stream is chosen by network kind and the video-quality setting; the quality list
// switches file at the same position (applied once the new item is ready). Quality indexes and rows:
// 0 "360" (the 180p file), 1 "480" (360p), 2 "720", 3 "1080".

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Timer.h"
#include "players/PlayBackPlayerVideoProtocol.h"
#include "players/PlayerView.h"
#include "service/model/MusicBitrateEntity.h"
#include "service/model/SongEntity.h"
#include "ui/BaseView.h"
#include "uikit/NSLayoutConstraint.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIButton.h"
#include "uikit/UIEvent.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UILabel.h"
#include "uikit/UINib.h"
#include "uikit/UISlider.h"
#include "uikit/UITableView.h"

namespace lvt {

class PlayerControlView : public BaseView,
                          public PlayerViewDelegate,
                          public UIKit::UITableViewDataSource,
                          public UIKit::UITableViewDelegate {
  public:
    static constexpr int kQualityCount = 4;
    static constexpr double kHideDelay = 5.0;
    static constexpr double kShowDuration = 0.3;
    static constexpr double kHideDuration = 0.5;
    static constexpr UIKit::CGFloat kDownloadWidth = 38;
    static constexpr UIKit::CGFloat kQualityRowHeight = 30;
    static constexpr const char* kNotSignedInMessage = "Bạn chưa đăng nhập";
    // What a video without a file, or whose file cannot be played, tells.
    static constexpr const char* kBadFileMessage =
        "File video không tồn tại hoặc bị hư, Không thể phát được video này.";
    // The row label of a quality index ("" outside 0 to 3).
    static const char* qualityLabel(int index);
    // The file of a quality index: the 180p, 360p, 720p or 1080p accessor.
    static std::string qualityFile(const SongEntity& song, int index);

    using BaseView::BaseView;
    void loadView() override;
    UIKit::CGSize intrinsicContentSize() const override;

    // --- Outlets --------------------------------------------------------------------------------------
    std::shared_ptr<PlayerView> playerVideo;
    std::weak_ptr<UIKit::UIView> viewGroupControlVideo;
    std::weak_ptr<UIKit::UILabel> lblSongName;
    std::weak_ptr<UIKit::UILabel> lblCurrentTime;
    std::weak_ptr<UIKit::UILabel> lblEntime;
    std::weak_ptr<UIKit::UISlider> sliderTimer;
    std::weak_ptr<UIKit::UIButton> btnPlayPause;
    std::weak_ptr<UIKit::UIButton> btnFullScreen;
    std::weak_ptr<UIKit::UIButton> btnLike;
    std::weak_ptr<UIKit::UIButton> btnDownload;
    std::weak_ptr<UIKit::UIButton> btnMusicBitrate;
    std::weak_ptr<UIKit::UIButton> btnBack;
    std::weak_ptr<UIKit::UIActivityIndicatorView> processLoading;
    std::weak_ptr<UIKit::UITableView> tableViewMusicBitrate;

    // --- State ----------------------------------------------------------------------------------------
    std::weak_ptr<PlayBackPlayerVideoProtocol> playBackPlayerVideoProtocol;
    std::shared_ptr<SongEntity> songEntityPlay;
    std::shared_ptr<Foundation::Timer> timer;
    bool isSliderMoving = false;
    bool isShowControl = false;
    bool isLoadded = false;
    // The item could not be played: the play button asks for it again.
    bool isFailed = false;
    int musicBitrate = 0;
    std::vector<std::shared_ptr<MusicBitrateEntity>> musicBitrateArrayEntity;
    double currentTimerMusicBitrateChange = 0;
    bool isChangeMusicBitrate = false;

    // Plays a video: its file (or downloaded path), the like and download buttons, the quality rows,
    // the loading state; records it in the history when history keeping is on. A video without an
    // address stops the one before and is told as a file that cannot be played.
    void play(const std::shared_ptr<SongEntity>& song);
    // Plays the loaded video again from its start, with nothing asked for again; false when there is
    // none (not loaded yet, or failed).
    bool playAgain();
    void updateLoadingState();
    void refreshLikeButton();

    // --- Quality --------------------------------------------------------------------------------------
    // The file to stream for songEntityPlay; sets musicBitrate. "" without a song or file.
    std::string videoUrl();
    void qualityList();
    void selectQuality(std::size_t row);

    // --- Controls -------------------------------------------------------------------------------------
    void restartHideTimer();
    void toggleControls();
    void actionTimerHiddenPlayControlView();
    void actionTapShowPlayerControlTouchUpInside(UIKit::UIGestureRecognizer& sender);
    void actionTapViewControlBottomTouchUpInside(UIKit::UIGestureRecognizer& sender);
    void actionTapTableViewTouchUpInside(UIKit::UIGestureRecognizer& sender);
    void actionCloseControllerSwipeDown(UIKit::UIGestureRecognizer& sender);
    void btnPlayPauseTouchUpInside(UIKit::UIButton& sender);
    void btnFullScreenTouchUpInside(UIKit::UIButton& sender);
    void btnBackTouchUpInside(UIKit::UIButton& sender);
    void btnLikeTouchUpInside(UIKit::UIButton& sender);
    void btnShareTouchUpInside(UIKit::UIButton& sender);
    void btnDownLoadTouchUpInside(UIKit::UIButton& sender);
    void btnMusicBitrateTouchUpInside(UIKit::UIButton& sender);
    // A slider change by the phase of its touch.
    void sliderTimerValueChanged(UIKit::UISlider& sender, const UIKit::UIEvent* event);
    void sliderPhase(UIKit::UITouchPhase phase);
    void sliderTimerTouchUpInside(UIKit::UISlider& sender);
    void sliderTimerTouchDragInside(UIKit::UISlider& sender);
    void sliderTimerTouchCancel(UIKit::UISlider& sender);

    // --- Layer view reports ---------------------------------------------------------------------------
    void playerStatusDidChange(PlayerView&, AVFoundation::AVPlayerStatus,
                               const std::optional<Foundation::NSError>&) override {}
    void playerItemStatusDidChange(PlayerView& view, AVFoundation::AVPlayerItemStatus status,
                                   const std::optional<Foundation::NSError>& error) override;
    void loadedTimeRangesDidChange(PlayerView&, const std::vector<CoreMedia::CMTimeRange>&) override {}
    void durationDidChange(PlayerView& view, double duration) override;
    void currentTimeDidChange(PlayerView& view, double time) override;
    void rateDidChange(PlayerView& view, float rate) override;
    void playerItemDidPlayToEnd(PlayerView& view) override;

    // --- Quality table --------------------------------------------------------------------------------
    long numberOfRowsInSection(UIKit::UITableView& table, long section) override;
    std::shared_ptr<UIKit::UITableViewCell> cellForRowAt(UIKit::UITableView& table,
                                                         const UIKit::IndexPath& indexPath) override;
    void didSelectRowAt(UIKit::UITableView& table, const UIKit::IndexPath& indexPath) override;

    static void registerInterfaceFile();

  private:
    // The builder of the interface file: its root view.
    static std::shared_ptr<UIKit::UIView> interfaceView(const std::shared_ptr<PlayerControlView>& overlay);

    void setUp();
    // The video cannot be played (`why`, for the log): the listener is told, the spinner stops and the
    // play button shows.
    void videoFailed(const std::string& why);
    // The video before stops: back to its start when it was ready.
    void stopVideo();
    void setPlayPauseImage(bool showPlay);
    void setDownloadShown(bool shown);
    std::shared_ptr<PlayBackPlayerVideoProtocol> screen() const { return playBackPlayerVideoProtocol.lock(); }

    std::weak_ptr<UIKit::UIView> viewControlBottom;
    std::weak_ptr<UIKit::UIButton> btnShare;
    std::weak_ptr<UIKit::NSLayoutConstraint> widthButtonConstraint;
};

}  // namespace lvt

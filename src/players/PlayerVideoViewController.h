#pragma once
// The screen that plays music videos: the video area with its control overlay (made anew at each
// appearance, the one before it stopped and removed), the title, singer and count lines with share and
// download, and a pager of the video tabs (playlist, lyric, and for an online video same singer and same
// kind). It pauses the audio player when it loads, asks the service for each online video's listen
// information, plays the next entry of its list when a video ends (wrapping to the first; the video on
// show starts again from what it has), and turns the video area into a rotated full screen and back. It
// prepares its own ads objects but asks for no ad.
//
//   auto screen = make<PlayerVideoViewController>(video, ListentType::clickItemVideoHavePlaylist, rows);
//   navigation->pushViewController(screen, true);

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adsclient/AVPlayerContentPlayhead.h"
#include "adsclient/AdsLoader.h"
#include "adsclient/AdsManager.h"
#include "avkit/AVPlayerViewController.h"
#include "players/PlayBackPlayerVideoProtocol.h"
#include "players/PlayerControlView.h"
#include "service/model/SongEntity.h"
#include "service/model/SongListenEntity.h"
#include "service/model/TabEntity.h"
#include "shell/BaseViewController.h"
#include "shell/ListentType.h"
#include "shell/ParentTabViewController.h"
#include "uikit/NSLayoutConstraint.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UINib.h"

namespace lvt {

class PlayerVideoViewController : public BaseViewController,
                                  public TabChangeProtocol,
                                  public PlayBackPlayerVideoProtocol,
                                  public AdsClient::AdsLoaderDelegate,
                                  public AdsClient::AdsManagerDelegate {
  public:
    using SongList = std::vector<std::shared_ptr<SongEntity>>;

    static constexpr const char* kScreenName = "Màn hình play video";
    static constexpr const char* kEventCategory = "Hành động play video";
    static constexpr UIKit::CGFloat kDownloadWidth = 38;
    static constexpr UIKit::CGFloat kNotchTop = 40;
    static constexpr double kFullScreenDuration = 0.3;

    // The list is the track list only for clickItemVideoHavePlaylist and when it holds a video; else the
    // track list is the one video.
    PlayerVideoViewController(std::shared_ptr<SongEntity> songEntity, ListentType listentType,
                              const std::optional<SongList>& trackList);

    // --- Ads objects (no ad is ever asked for) --------------------------------------------------------
    std::shared_ptr<AdsClient::AVPlayerContentPlayhead> contentPlayhead;
    std::shared_ptr<AVKit::AVPlayerViewController> adsPlayer;
    std::shared_ptr<AdsClient::AdsLoader> adsLoader;
    std::shared_ptr<AdsClient::AdsManager> adsManager;

    // --- Outlets --------------------------------------------------------------------------------------
    std::weak_ptr<UIKit::UIView> videoViewContainer;
    std::weak_ptr<UIKit::UILabel> lblSongName;
    std::weak_ptr<UIKit::UILabel> lblSingerName;
    std::weak_ptr<UIKit::UILabel> lblQuanlity;
    std::weak_ptr<UIKit::UIButton> btnDownload;
    std::weak_ptr<UIKit::NSLayoutConstraint> widthConstraintButtonDownload;

    // --- State ----------------------------------------------------------------------------------------
    bool isFullscreen = false;
    std::shared_ptr<PlayerControlView> playerControlView;
    std::vector<std::shared_ptr<TabEntity>> tabList;
    std::vector<std::shared_ptr<UIKit::UIViewController>> tabViewController;
    const std::shared_ptr<SongEntity> songEntity;
    SongList trackList;
    std::shared_ptr<ParentTabViewController> parentTabViewController;
    std::optional<ListentType> listentType;

    // --- Life cycle -----------------------------------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override;
    static void registerInterfaceFile();

    // --- Screen ---------------------------------------------------------------------------------------
    // Plays a video: a downloaded one at once, an online one after its listen information. With
    // reloadRelated the same-singer and same-kind tabs get the new reply.
    void playVideo(const std::shared_ptr<SongEntity>& video, bool reloadRelated);
    void onPlayVideoResponse(const Tasks::Task<std::string>& task, bool reloadRelated);
    void showVideoInfo(const std::shared_ptr<SongEntity>& video);
    void buildTabs();
    void addControlOverlay();
    void updateDownloadButton();
    void setupAds();
    void enterFullScreen();
    void exitFullScreen();
    // The count line: formatted listens " Lượt nghe", then " - " and downloads " Lượt tải"; a count that
    // is no number leaves its part out, and the separator with it.
    static std::string countText(const SongEntity& video);
    // The listen URL as printed: the session id left out.
    static std::string consoleUrl(const std::string& url);

    // --- Overlay and tabs -----------------------------------------------------------------------------
    void close(bool ignoreInFullScreen) override;
    void toggleFullScreen() override;
    void playNextVideo() override;
    void layoutForScreen() override;
    void shareVideo() override;
    void downloadVideo() override;
    void onTabChanged(int fromIndex, int toIndex) override;
    void btnShareTouchUpInside(UIKit::UIButton& sender);
    void btnDownloadTouchUpInside(UIKit::UIButton& sender);

    // --- Ads client -----------------------------------------------------------------------------------
    void adsLoaderAdsLoaded(AdsClient::AdsLoader& loader,
                            const std::shared_ptr<AdsClient::AdsManager>& manager) override;
    void adsLoaderFailedWithError(AdsClient::AdsLoader& loader, const AdsClient::AdError& error) override;
    void adsManagerDidReceiveAdEvent(AdsClient::AdsManager& manager,
                                     const AdsClient::AdEvent& event) override;
    void adsManagerDidReceiveAdError(AdsClient::AdsManager&, const AdsClient::AdError&) override {}
    void adsManagerDidRequestContentPause(AdsClient::AdsManager&) override {}
    void adsManagerDidRequestContentResume(AdsClient::AdsManager&) override {}

  private:
    // The builder of the interface file: its root view; and its name for this class.
    using Screen = PlayerVideoViewController;
    static std::shared_ptr<UIKit::UIView> interfaceView(const std::shared_ptr<Screen>& screen);

    void pauseAudioPlayer();
    void setStatusBarHidden(bool hidden);
    bool hasNotch() const;
    // Hands `value` to the page at `index`: a song list or one video.
    template <class Data>
    void tellPage(std::size_t index, const Data& value);

    std::weak_ptr<UIKit::UIView> viewVideo;
    std::weak_ptr<UIKit::UIView> viewDetail;
    std::weak_ptr<UIKit::UIView> viewMain;
    std::weak_ptr<UIKit::UIButton> btnShare;
    std::shared_ptr<SongListenEntity> songListenEntity;
    int indexPlaying = 0;
    // The latest listen-information request.
    std::optional<ServiceHttpClient::Request> requestVideo_;
};

}  // namespace lvt

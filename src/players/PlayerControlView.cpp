/*
 * Drives a video through a layer view: it picks a file for the song, loads it, and turns the layer
 * view's reports into the state of buttons, labels, slider and spinner. A song enters through
 * play, which leaves isLoadded false until the ready report arrives; a failure sets isFailed, and
 * the play button then starts over. Changing quality reloads another file and returns to the
 * remembered time on the next ready report. isSliderMoving holds time reports off during a drag,
 * and one restartable timer hides the controls. Screen-level actions are handed on through
 * screen().
 */
#include "players/PlayerControlView.h"

#include <cmath>
#include <limits>

#include "avfoundation/AVAudioSession.h"
#include "database/SongHistoryService.h"
#include "foundation/Log.h"
#include "foundation/URLEncoding.h"
#include "players/MusicBitrateUITableViewCell.h"
#include "players/PlayerMp3ViewController.h"
#include "players/StreamQuality.h"
#include "service/GlobalEntity.h"
#include "service/StringUtils.h"
#include "service/model/UserEntity.h"
#include "shell/ConstantsColor.h"
#include "shell/InterfaceFiles.h"
#include "shell/Libs.h"
#include "shell/ShellFactory.h"
#include "shell/SongLikeServiceBase.h"
#include "ui/ViewExtensions.h"
#include "uikit/UIGraphicsImageRenderer.h"
#include "uikit/UIImage.h"
#include "uikit/UIView.h"

namespace lvt {

using namespace UIKit;

namespace {

constexpr const char* kOverlayPlayImage = "img_play_mp3_white";
constexpr const char* kOverlayPauseImage = "img_pause_mp3_white";

// "00:00" for a time that is not a finite count of whole seconds.
std::string timeText(double seconds) {
    return PlayerMp3ViewController::timeText(seconds);
}

// Redraws the image as a square of the given side. A null image stays null, and if drawing yields
// nothing the original is used at its own size.
std::shared_ptr<UIImage> drawnAt(const std::shared_ptr<UIImage>& image, CGFloat side) {
    if (!image)
        return nullptr;
    auto drawn = UIGraphicsImageRenderer(CGSize{side, side}).image([&](CoreGraphics::CGContext&) {
        image->draw(CGRect{0, 0, side, side});
    });
    return drawn ? drawn : image;
}

}  // namespace

// An index outside the list gives an empty string; qualityFile does the same, so callers can tell
// that there is no such quality.
const char* PlayerControlView::qualityLabel(int index) {
    static const char* const labels[kQualityCount] = {"360", "480", "720", "1080"};
    return index >= 0 && index < kQualityCount ? labels[index] : "";
}

std::string PlayerControlView::qualityFile(const SongEntity& song, int index) {
    switch (index) {
        case 0:
            return song.file180pUrl();
        case 1:
            return song.file360pUrl();
        case 2:
            return song.file720pUrl();
        case 3:
            return song.file1080pUrl();
        default:
            return "";
    }
}

// setUp locks the outlets, so it has to follow the base class's loading, which in turn needs the
// interface registered.
void PlayerControlView::loadView() {
    registerInterfaceFile();
    BaseView::loadView();
    setUp();
}

CGSize PlayerControlView::intrinsicContentSize() const {
    return UILayoutFittingExpandedSize;
}

void PlayerControlView::setUp() {
    if (auto slider = sliderTimer.lock()) {
        auto thumb = UIImage::named("img_thumb_tint_slider_timer");
        // The thumb grows from 20 to 25 points while it is held.
        slider->setThumbImage(drawnAt(thumb, 20), UIControlStateNormal);
        slider->setThumbImage(drawnAt(thumb, 25), UIControlStateHighlighted);
    }
    if (playerVideo)
        playerVideo->setTranslatesAutoresizingMaskIntoConstraints(true);

    auto self = selfAs<PlayerControlView>();
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget(self, &PlayerControlView::actionTapShowPlayerControlTouchUpInside);
    addGestureRecognizer(tap);
    // The bottom controls get their own tap, which keeps them on screen for longer instead of
    // toggling them as the view-wide tap does.
    if (auto bottom = viewControlBottom.lock()) {
        auto bottomTap = std::make_shared<UITapGestureRecognizer>();
        bottomTap->addTarget(self, &PlayerControlView::actionTapViewControlBottomTouchUpInside);
        bottom->addGestureRecognizer(bottomTap);
    }
    if (auto table = tableViewMusicBitrate.lock()) {
        auto tableTap = std::make_shared<UITapGestureRecognizer>();
        tableTap->addTarget(self, &PlayerControlView::actionTapTableViewTouchUpInside);
        // Lets the touch go on to the table, so that a tap still selects a row.
        tableTap->cancelsTouchesInView = false;
        table->addGestureRecognizer(tableTap);
    }
    auto swipe = std::make_shared<UISwipeGestureRecognizer>();
    swipe->direction = UISwipeGestureRecognizerDirectionDown;
    swipe->addTarget(self, &PlayerControlView::actionCloseControllerSwipeDown);
    addGestureRecognizer(swipe);

    // The controls start out hidden; the first tap on the view brings them up.
    if (auto group = viewGroupControlVideo.lock())
        group->setHidden(true);
    if (playerVideo) {
        playerVideo->delegate = std::static_pointer_cast<PlayerViewDelegate>(self);
        PlayerViewBase::setCurrentVideoPlayerView(playerVideo);
    }
    updateLoadingState();
}

// --- Playing ---------------------------------------------------------------------------------------------

void PlayerControlView::play(const std::shared_ptr<SongEntity>& song) {
    // Set before the null check: a null song clears the current one but leaves the player and
    // controls as they are.
    songEntityPlay = song;
    if (!song)
        return;
    auto& session = AVFoundation::AVAudioSession::sharedInstance();
    if (!session.setCategory(AVFoundation::AVAudioSessionCategoryPlayback))
        session.setActive(true);

    std::string text;
    if (song->isOnline) {
        setDownloadShown(true);
        // videoUrl also records the chosen quality in musicBitrate, which qualityList reads below
        // to build the rows, so it has to run first.
        text = videoUrl();
    } else {
        setDownloadShown(false);
        // Only a file that is there under Documents has an address.
        text = PlayerMp3ViewController::localFileUrl(*song);
    }
    refreshLikeButton();
    const auto url = Libs::isEmpty(text)
                         ? std::nullopt
                         : Foundation::URL::fromString(Foundation::percentEncodeKeepingEscapes(
                               text, Foundation::CharacterSet::urlQueryAllowed()));
    qualityList();
    // Must come before isLoadded is cleared, since stopVideo rewinds and pauses the previous video
    // only while that flag is still set.
    stopVideo();
    if (auto title = lblSongName.lock())
        title->setText(song->musicTitle);
    isLoadded = false;
    if (!url) {
        // Nothing to load: no spinner for ever, and not the video before under this one's name.
        videoFailed(song->isOnline ? "its reply names no file" : "its file is not there under Documents");
        return;
    }
    isFailed = false;
    if (playerVideo)
        playerVideo->setUrl(url);
    // With isLoadded false this shows the spinner, hides the play button and sets the times and
    // slider back to zero until the ready report comes.
    updateLoadingState();
    if (playerVideo)
        playerVideo->setRate(1.0f);
    // Reached only when there was an address to load, so a song without a usable file is not
    // written to the history.
    if (GlobalEntity::isCheckSaveHistory())
        SongHistoryService::shared()->insert(*song);
}

// Restarts the loaded video from zero without fetching it again. False means nothing was done:
// there is no player, the video is not ready, or it failed.
bool PlayerControlView::playAgain() {
    if (!playerVideo || !playerVideo->player() || !isLoadded || isFailed)
        return false;
    playerVideo->setCurrentTime(0);
    playerVideo->setRate(1.0f);
    setPlayPauseImage(false);
    return true;
}

void PlayerControlView::stopVideo() {
    if (!playerVideo)
        return;
    // Before the video is ready there is no position to rewind, but the layer view is stopped in
    // either case.
    if (isLoadded) {
        playerVideo->setCurrentTime(0);
        playerVideo->setRate(0);
    }
    playerVideo->stop();
}

void PlayerControlView::setDownloadShown(bool shown) {
    auto button = btnDownload.lock();
    if (!button)
        return;
    button->setHidden(!shown);
    // The width is set both in the constraint and in the frame. At zero the hidden button gives up
    // its room instead of leaving a gap.
    const CGFloat width = shown ? kDownloadWidth : 0;
    if (auto constraint = widthButtonConstraint.lock())
        constraint->setConstant(width);
    CGRect frame = button->frame();
    frame.size.width = width;
    button->setFrame(frame);
}

void PlayerControlView::updateLoadingState() {
    auto playPause = btnPlayPause.lock();
    auto loading = processLoading.lock();
    if (isLoadded) {
        if (playPause) {
            // The pause image, because play and selectQuality ask for rate 1 before the video is
            // ready, so it starts running as soon as it can.
            playPause->setImage(UIImage::named(kOverlayPauseImage), UIControlStateNormal);
            playPause->setHidden(false);
        }
        if (loading)
            loading->setHidden(true);
    } else {
        for (const auto& label : {lblCurrentTime.lock(), lblEntime.lock()})
            if (label)
                label->setText("00:00");
        if (auto slider = sliderTimer.lock()) {
            slider->setValue(0);
            slider->setMinimumValue(0);
        }
        if (loading) {
            loading->setHidden(false);
            loading->startAnimating();
        }
        if (playPause)
            playPause->setHidden(true);
    }
    // In both states the quality list is closed, so it does not stay open over a newly loading or
    // newly started video.
    if (auto table = tableViewMusicBitrate.lock())
        table->setHidden(true);
}

void PlayerControlView::refreshLikeButton() {
    if (!songEntityPlay)
        return;
    auto favourites = ShellFactory::shared().makeSongLikeService();
    // The song's flag is overwritten with what the favourites service says now; with no service
    // the song counts as not liked.
    songEntityPlay->isLike = favourites && favourites->isLiked(songEntityPlay->keyId());
    if (auto button = btnLike.lock()) {
        const bool liked = songEntityPlay->isLike;
        button->setImage(tinted(UIImage::named(liked ? "img_like_white_active" : "img_like_white"),
                                liked ? ConstantsColor::primary() : UIColor::white()),
                         UIControlStateNormal);
        button->setSelected(liked);
    }
}

// --- Quality ---------------------------------------------------------------------------------------------

std::string PlayerControlView::videoUrl() {
    if (!songEntityPlay)
        return "";
    auto choice =
        StreamQuality::choose(*songEntityPlay, qualityFile, kQualityCount, GlobalEntity::musicBitrateVideo());
    // Remembered so that the quality list can mark the same entry as active.
    musicBitrate = choice.index;
    return std::move(choice.file);
}

void PlayerControlView::qualityList() {
    musicBitrateArrayEntity.clear();
    if (songEntityPlay && songEntityPlay->isOnline) {
        // The rows keep their file trimmed.
        const auto trimmedFile = [](const SongEntity& song, int index) {
            return std::string(StringUtils::trimmed(qualityFile(song, index)));
        };
        musicBitrateArrayEntity =
            StreamQuality::rows(*songEntityPlay, trimmedFile, qualityLabel, kQualityCount, musicBitrate);
    } else if (songEntityPlay) {
        // A stored song has just the one quality it was saved in, so the list gets a single row,
        // already active.
        musicBitrateArrayEntity.push_back(
            std::make_shared<MusicBitrateEntity>(songEntityPlay->musicBitrate, "", 0, true));
    }
    auto table = tableViewMusicBitrate.lock();
    if (!table)
        return;
    // The row's interface has to be known before the reload below asks for cells.
    InterfaceFiles::registerMissing<MusicBitrateUITableViewCell>();
    table->setRowHeight(kQualityRowHeight);
    table->separatorColor = UIColor::clear();
    serveCells(*table, "MusicBitrateUITableViewCell", "MusicBitrateUITableViewCell",
               selfAs<PlayerControlView>());
    table->reloadData();
}

// StreamQuality::select receives the rows and the table, and the callback does the switch with the
// address it is given. The steps in the callback depend on their order: remember the time, stop
// the old file, then load the new one.
void PlayerControlView::selectQuality(std::size_t row) {
    StreamQuality::select(
        musicBitrateArrayEntity, row, tableViewMusicBitrate,
        [this](const Foundation::URL& url) {
            // Read before the rewind below. Changing at 42 seconds stores 42, and the ready report
            // of the new file seeks back to 42 instead of starting at 0.
            currentTimerMusicBitrateChange = playerVideo ? playerVideo->currentTime() : 0;
            // Until the new file is ready, letting go of the slider must not seek; sliderPhase
            // checks this flag.
            isLoadded = false;
            if (playerVideo) {
                playerVideo->setCurrentTime(0);
                playerVideo->setRate(0);
                playerVideo->stop();
            }
            isChangeMusicBitrate = true;
            if (playerVideo) {
                playerVideo->setUrl(url);
                playerVideo->setRate(1.0f);
            }
        });
}

long PlayerControlView::numberOfRowsInSection(UITableView&, long) {
    return static_cast<long>(musicBitrateArrayEntity.size());
}

std::shared_ptr<UITableViewCell> PlayerControlView::cellForRowAt(UITableView& table,
                                                                 const IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell("MusicBitrateUITableViewCell", indexPath);
    auto row = std::dynamic_pointer_cast<MusicBitrateUITableViewCell>(cell);
    // The rows may have changed since the table asked, so the index is checked; a cell out of
    // range is returned without being configured.
    if (row && indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < musicBitrateArrayEntity.size())
        row->configure(*musicBitrateArrayEntity[static_cast<std::size_t>(indexPath.row)]);
    return cell ? cell : make<UITableViewCell>();
}

void PlayerControlView::didSelectRowAt(UITableView&, const IndexPath& indexPath) {
    // Cast to an unsigned type, a negative row would become a huge index.
    if (indexPath.row >= 0)
        selectQuality(static_cast<std::size_t>(indexPath.row));
}

void PlayerControlView::btnMusicBitrateTouchUpInside(UIButton&) {
    if (auto table = tableViewMusicBitrate.lock()) {
        table->setHidden(!table->isHidden());
        // Raised each time it opens, so that sibling views do not cover it.
        if (!table->isHidden())
            bringSubviewToFront(table);
    }
}

// --- Layer view reports ----------------------------------------------------------------------------------

void PlayerControlView::playerItemStatusDidChange(PlayerView&, AVFoundation::AVPlayerItemStatus status,
                                                  const std::optional<Foundation::NSError>& error) {
    if (status == AVFoundation::AVPlayerItemStatus::failed) {
        videoFailed(error ? error->localizedDescription + " (" + error->domain + " " +
                                std::to_string(error->code) + ")"
                          : std::string("the player gave up"));
        return;
    }
    // Any other status only means that the outcome is still open, so the spinner stays.
    if (status != AVFoundation::AVPlayerItemStatus::readyToPlay)
        return;
    isFailed = false;
    // Set before updateLoadingState, which chooses between spinner and button by this flag.
    isLoadded = true;
    updateLoadingState();
    // Seeking has to wait until here, as the new file takes a position only once it is ready. The
    // flag is cleared so that the next ready report does not jump as well.
    if (isChangeMusicBitrate) {
        if (playerVideo)
            playerVideo->setCurrentTime(currentTimerMusicBitrateChange);
        isChangeMusicBitrate = false;
    }
}

void PlayerControlView::videoFailed(const std::string& why) {
    isFailed = true;
    // Drops the pending seek; otherwise the next video to become ready would jump to the time
    // remembered from this one.
    isChangeMusicBitrate = false;
    const std::string id = songEntityPlay ? songEntityPlay->keyId() : std::string("?");
    Foundation::Log::warning("players", "The video " + id + " cannot be played: " + why);
    // No endless spinner: the play button (which tries again) and the reason, for the listener to choose.
    showSpinnerInPlace(processLoading.lock(), btnPlayPause.lock(), false);
    setPlayPauseImage(true);
    if (processView)
        processView->showMessage(kBadFileMessage, false, 0, 3);
}

void PlayerControlView::durationDidChange(PlayerView&, double duration) {
    // A duration not known yet shows "00:00" and leaves the slider.
    if (auto slider = sliderTimer.lock(); slider && std::isfinite(duration))
        slider->setMaximumValue(static_cast<float>(duration));
    if (auto label = lblEntime.lock())
        label->setText(timeText(duration));
}

void PlayerControlView::currentTimeDidChange(PlayerView&, double time) {
    // During a drag the thumb belongs to the finger; a report would pull it back to the playing
    // position. The layout call below is skipped for that time too.
    if (isSliderMoving)
        return;
    PlayerMp3ViewController::showTime(lblCurrentTime, sliderTimer, time, false);
    if (auto target = screen())
        target->layoutForScreen();
}

void PlayerControlView::rateDidChange(PlayerView&, float rate) {
    // Anything but normal speed counts as not playing, so a rate of 0 shows the play image.
    setPlayPauseImage(rate != 1.0f);
}

void PlayerControlView::playerItemDidPlayToEnd(PlayerView&) {
    if (auto target = screen())
        target->playNextVideo();
}

// --- Controls --------------------------------------------------------------------------------------------

void PlayerControlView::setPlayPauseImage(bool showPlay) {
    if (auto button = btnPlayPause.lock())
        button->setImage(UIImage::named(showPlay ? kOverlayPlayImage : kOverlayPauseImage),
                         UIControlStateNormal);
}

void PlayerControlView::btnPlayPauseTouchUpInside(UIButton&) {
    if (!playerVideo)
        return;
    // After a failure the button does not resume but runs play again with the same song, which
    // chooses the file afresh.
    if (isFailed) {
        // The file is asked for again.
        isFailed = false;
        play(songEntityPlay);
        return;
    }
    if (playerVideo->player() && playerVideo->rate() != 0) {
        playerVideo->setRate(0);
        setPlayPauseImage(true);
    } else {
        playerVideo->setRate(1.0f);
        setPlayPauseImage(false);
    }
}

void PlayerControlView::sliderTimerValueChanged(UISlider&, const UIEvent* event) {
    // A change without a touch is no drag, and front() on an empty list would be undefined.
    if (!event || event->allTouches().empty())
        return;
    sliderPhase(event->allTouches().front()->phase());
}

// Follows a drag from first touch to release. Slider values are seconds, since durationDidChange
// sets the maximum to the duration: with a video of 240 seconds, letting go at 62 seeks to 62 and
// plays on, even if it was paused before.
void PlayerControlView::sliderPhase(UITouchPhase phase) {
    auto slider = sliderTimer.lock();
    if (!playerVideo) {
        if (slider)
            slider->setValue(0);
        return;
    }
    switch (phase) {
        case UITouchPhase::began:
            isSliderMoving = true;
            restartHideTimer();
            break;
        case UITouchPhase::moved:
            // A drag whose first report is a move is a drag all the same.
            isSliderMoving = true;
            // Each move postpones the hiding, so the controls do not vanish under the finger.
            restartHideTimer();
            if (auto label = lblCurrentTime.lock(); label && slider)
                label->setText(timeText(slider->value()));
            break;
        case UITouchPhase::ended:
            isSliderMoving = false;
            if (!slider)
                break;
            if (isLoadded) {
                playerVideo->setCurrentTime(slider->value());
                playerVideo->setRate(1.0f);
            } else {
                // There is nothing to seek in yet, so the thumb goes back to the start.
                slider->setValue(0);
            }
            break;
        // No seek here: the next time report puts the thumb back at the playing position.
        case UITouchPhase::cancelled:
            isSliderMoving = false;
            break;
        default:
            break;
    }
}

void PlayerControlView::sliderTimerTouchUpInside(UISlider&) {
    restartHideTimer();
}

void PlayerControlView::sliderTimerTouchDragInside(UISlider&) {
    restartHideTimer();
}

void PlayerControlView::sliderTimerTouchCancel(UISlider&) {
    isSliderMoving = false;
}

void PlayerControlView::restartHideTimer() {
    // The earlier timer is cancelled first, so only one hiding is ever pending and the delay
    // counts from the latest touch.
    if (timer)
        timer->invalidate();
    // The timer holds the view weakly; it neither keeps a closed player alive nor acts on one that
    // has gone.
    std::weak_ptr<PlayerControlView> weak = selfAs<PlayerControlView>();
    timer = Foundation::Timer::scheduledTimer(kHideDelay, false, [weak](Foundation::Timer&) {
        if (auto self = weak.lock())
            self->actionTimerHiddenPlayControlView();
    });
}

void PlayerControlView::actionTimerHiddenPlayControlView() {
    auto group = viewGroupControlVideo.lock();
    std::weak_ptr<PlayerControlView> weak = selfAs<PlayerControlView>();
    UIView::animate(
        kHideDuration,
        [group, weak] {
            if (group) {
                group->setAlpha(0);
                group->setHidden(true);
            }
            if (auto self = weak.lock()) {
                // Releases the time reports if a drag never delivered its end; otherwise the
                // slider and time label would stand still.
                self->isSliderMoving = false;
                if (auto table = self->tableViewMusicBitrate.lock())
                    table->setHidden(true);
            }
        },
        [weak](bool) {
            // The flag changes only once the animation has finished, whereas toggleControls
            // changes it at once.
            if (auto self = weak.lock())
                self->isShowControl = false;
        });
}

// isShowControl, not the group's own state, decides the direction, so each path that shows or
// hides the group has to keep it up to date.
void PlayerControlView::toggleControls() {
    auto group = viewGroupControlVideo.lock();
    if (isShowControl) {
        UIView::animate(kHideDuration, [group] {
            if (group) {
                group->setAlpha(0);
                group->setHidden(true);
            }
        });
        isShowControl = false;
    } else {
        UIView::animate(kShowDuration, [group] {
            if (group) {
                // Unhidden before the alpha rises, as a hidden view would show nothing of the
                // fade.
                group->setHidden(false);
                group->setAlpha(1);
            }
        });
        isShowControl = true;
    }
    // Restarted after hiding as well; when it fires it also closes the quality list, which this
    // method leaves alone.
    restartHideTimer();
}

void PlayerControlView::actionTapShowPlayerControlTouchUpInside(UIGestureRecognizer&) {
    toggleControls();
}

void PlayerControlView::actionTapViewControlBottomTouchUpInside(UIGestureRecognizer&) {
    restartHideTimer();
}

// Empty, so a tap on the quality list does not itself toggle the controls or restart the hide
// timer.
void PlayerControlView::actionTapTableViewTouchUpInside(UIGestureRecognizer&) {}

void PlayerControlView::actionCloseControllerSwipeDown(UIGestureRecognizer&) {
    if (auto target = screen())
        target->close(true);
}

void PlayerControlView::btnFullScreenTouchUpInside(UIButton&) {
    if (auto target = screen())
        target->toggleFullScreen();
}

void PlayerControlView::btnBackTouchUpInside(UIButton&) {
    if (auto target = screen())
        target->close(false);
}

void PlayerControlView::btnShareTouchUpInside(UIButton&) {
    if (auto target = screen())
        target->shareVideo();
}

void PlayerControlView::btnDownLoadTouchUpInside(UIButton&) {
    if (auto target = screen())
        target->downloadVideo();
}

void PlayerControlView::btnLikeTouchUpInside(UIButton&) {
    // The answer may come after the view has gone, so the completion holds it weakly and then does
    // nothing.
    std::weak_ptr<PlayerControlView> weak = selfAs<PlayerControlView>();
    PlayerMp3ViewController::toggleLike(
        songEntityPlay,
        [this](const std::string& text) {
            if (processView)
                processView->showMessage(text, false, 0, 2);
        },
        [weak](bool taken) {
            auto self = weak.lock();
            if (!self)
                return;
            // The button is redrawn from the favourites service whether or not the change was
            // taken, so after a refusal it shows the stored state, followed by the failure text.
            self->refreshLikeButton();
            if (!taken && self->processView)
                self->processView->showMessage(SongLikeServiceBase::kFailedText, false, 0, 2);
        });
}

}  // namespace lvt

/*
 * Builds the bar's views in code at a design width of 375 points, registers that builder as the
 * bar's interface, and ties the views to weak outlets and tap handlers. Loading then corrects the
 * cover's size through two constraints kept for that purpose. Later updates ask the shared player
 * for its song each time and pass it with the outlets to a binding helper, so the methods here
 * keep no copy of the song. Taps go to a weakly held delegate and do nothing once it is gone.
 */
#include "players/AudioSmallView.h"

#include "shell/AppDelegate.h"
#include "shell/BaseViewController.h"
#include "shell/PlayerMp3ViewControllerBase.h"
#include "shell/Service.h"
#include "shell/UIFontExtension.h"
#include "ui/ViewExtensions.h"
#include "uikit/UIAccessibility.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"

namespace lvt {

using namespace UIKit;

namespace {

constexpr CGFloat kWidth = 375;
constexpr CGFloat kHeight = 50;
constexpr CGFloat kButton = 44;

// False also when there is no current screen or its weakly held app delegate has gone; the bar
// then keeps the smaller cover.
bool currentScreenHasNotch() {
    auto screen = BaseViewController::currentBaseViewController();
    auto registry = screen ? screen->appDelegate.lock() : nullptr;
    return registry && registry->isHaveBunnyEar;
}

}  // namespace

// The cover on the left (square, sized by its two constraints), title and singer beside it, and the
// previous, play/pause and next buttons on the right, on a light bar with a hairline on top.
std::shared_ptr<UIView> AudioSmallView::interfaceView(const std::shared_ptr<AudioSmallView>& bar) {
    auto content = make<UIView>(CGRect{0, 0, kWidth, kHeight});
    content->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    content->setBackgroundColor(UIColor::fromRGB(0xF4F4F4));
    auto line = make<UIView>(CGRect{0, 0, kWidth, 0.5});
    line->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    line->setBackgroundColor(UIColor::fromRGB(0xD1D1D6));

    auto cover = make<UIImageView>(UIImage::named("img_default_song_album"));
    cover->setContentMode(UIViewContentMode::scaleAspectFill);
    cover->setClipsToBounds(true);
    cover->setTranslatesAutoresizingMaskIntoConstraints(false);

    CGFloat textLeft = kHeight + 10;
    // With the design numbers the text starts at 60 and gets 375 - 60 - 132 - 8 = 175 points, so
    // it ends at 235, just short of the previous button at 239.
    CGFloat textWidth = kWidth - textLeft - 3 * kButton - 8;
    auto title = make<UILabel>(CGRect{textLeft, 6, textWidth, 21});
    title->setFont(UIFontExtension::mySystemFontOfSize(15));
    title->setTextColor(UIColor::fromRGB(0x222222));
    auto singer = make<UILabel>(CGRect{textLeft, 27, textWidth, 17});
    singer->setFont(UIFontExtension::mySystemFontOfSize(12));
    singer->setTextColor(UIColor::fromRGB(0x8E8E93));
    for (const auto& label : {title, singer})
        label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin |
                                   UIViewAutoresizingFlexibleBottomMargin);

    // Places a 44-point button, centred vertically: (50 - 44) / 2 = 3 points from the top. The
    // flexible left margin keeps it at the right edge when the bar grows wider than the design,
    // while the labels take up the extra width.
    auto buttonAt = [](CGFloat x, const char* image, const char* name) {
        auto button = make<UIButton>(CGRect{x, (kHeight - kButton) / 2, kButton, kButton});
        button->setImage(UIImage::named(image), UIControlStateNormal);
        setAccessibilityLabel(*button, name);
        button->contentEdgeInsets = {12, 12, 12, 12};
        button->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                    UIViewAutoresizingFlexibleTopMargin |
                                    UIViewAutoresizingFlexibleBottomMargin);
        return button;
    };
    CGFloat right = kWidth - 4;
    auto next = buttonAt(right - kButton, "img_next_mp3_bottom", "Bài tiếp");
    auto playPause = buttonAt(right - 2 * kButton, "img_play_mp3_bottom_black", "Phát");
    // Leaves the play image 20 by 24 points of the 44-point button; updatePlayPause sets the same
    // insets again whenever it shows this image.
    playPause->contentEdgeInsets = {10, 12, 10, 12};
    auto prev = buttonAt(right - 3 * kButton, "img_prev_mp3_bottom", "Bài trước");
    // Derived from the button's frame and given its resizing mask below, so the spinner stays
    // centred over the button at each bar width.
    auto loading = make<UIActivityIndicatorView>(playPause->frame().insetBy(10, 10));
    loading->setStyle(UIActivityIndicatorViewStyle::gray);
    loading->setHidden(true);
    loading->setAutoresizingMask(playPause->autoresizingMask());

    addSubviews(*content, {cover, title, singer, prev, playPause, loading, next, line});
    // The cover takes no part in autoresizing, so these two constraints and the two for its size
    // are all that place it. Its bottom is not tied to the bar, which lets loadView change the
    // side without a conflict.
    NSLayoutConstraint::activate({cover->topAnchor().constraint(content->topAnchor()),
                                  cover->leadingAnchor().constraint(content->leadingAnchor())});
    auto height = cover->heightAnchor().constraint(AudioSmallView::kCoverSize);
    auto width = cover->widthAnchor().constraint(AudioSmallView::kCoverSize);
    NSLayoutConstraint::activate({height, width});

    // The outlets are weak: the views live on because they were added to the content above.
    // Without a bar the view tree is still returned, only with no outlets and no tap handlers.
    if (bar) {
        bar->imgSong = cover;
        bar->lblSongName = title;
        bar->lblSingerName = singer;
        bar->btnPrev = prev;
        bar->btnPlayPause = playPause;
        bar->processLoading = loading;
        bar->btnNext = next;
        bar->imgHeightConstraints = height;
        bar->imgWidthConstraints = width;
        prev->addTarget(bar, &AudioSmallView::btnPrevTouchUpInside, UIControlEventTouchUpInside);
        playPause->addTarget(bar, &AudioSmallView::btnPlayPauseTouchUpInside, UIControlEventTouchUpInside);
        next->addTarget(bar, &AudioSmallView::btnNextTouchUpInside, UIControlEventTouchUpInside);
    }
    return content;
}

void AudioSmallView::loadView() {
    // The builder has to be registered before the base class loads the view, and the constraint
    // outlets are locked only after that, once the builder has had the chance to set them.
    registerInterfaceFile<AudioSmallView>(interfaceView);
    AudioSmallViewBase::loadView();
    CGFloat side = currentScreenHasNotch() ? kNotchCoverSize : kCoverSize;
    if (auto height = imgHeightConstraints.lock())
        height->setConstant(side);
    if (auto width = imgWidthConstraints.lock())
        width->setConstant(side);
}

// From system version 11 on, the bar asks for as much room as its container will give; before that
// the base class decides.
CGSize AudioSmallView::intrinsicContentSize() const {
    if (UIDevice::current().isAtLeast(11))
        return UILayoutFittingExpandedSize;
    return AudioSmallViewBase::intrinsicContentSize();
}

// Checks each link from the player to the song and returns null at the first one missing, leaving
// the buttons as they were. With a song, previous and next are enabled only if the queue holds at
// least two tracks: a queue of one disables both.
std::shared_ptr<SongEntity> AudioSmallView::currentSongAndButtons() {
    auto player = BaseViewController::sharedPlayerMp3();
    if (!player || !player->songListenEntity || !player->songListenEntity->data ||
        !player->songListenEntity->data->music)
        return nullptr;
    bool several = player->track_list.size() > 1;
    for (const auto& weak : {btnPrev, btnNext})
        if (auto button = weak.lock())
            button->setEnabled(several);
    return player->songListenEntity->data->music;
}

void AudioSmallView::update() {
    if (auto song = currentSongAndButtons())
        Service::bindMiniPlayerSong(*song, lblSongName.lock(), lblSingerName.lock(), imgSong.lock());
}

// Differs from update only in the helper that does the binding; the lookup of the song and the
// state of the buttons are shared.
void AudioSmallView::updateState() {
    if (auto song = currentSongAndButtons())
        Service::bindSongWithLocalImage(*song, lblSongName.lock(), lblSingerName.lock(), imgSong.lock());
}

// Image, insets and spoken label have to change together. The pause image gets insets of 8, so 28
// points each way, where the play image has 20 by 24. The label names what a tap will do, not the
// present state.
void AudioSmallView::updatePlayPause(bool showPlay) {
    auto button = btnPlayPause.lock();
    if (!button)
        return;
    if (showPlay) {
        button->setImage(UIImage::named("img_play_mp3_bottom_black"), UIControlStateNormal);
        button->contentEdgeInsets = {10, 12, 10, 12};
    } else {
        button->setImage(UIImage::named("img_pause_mp3_bottom"), UIControlStateNormal);
        button->contentEdgeInsets = {8, 8, 8, 8};
    }
    setAccessibilityLabel(*button, showPlay ? "Phát" : "Tạm dừng");
    button->setNeedsLayout();
}

void AudioSmallView::showLoading(bool loading) {
    showSpinnerInPlace(processLoading.lock(), btnPlayPause.lock(), loading);
}

// The bar does not touch the player itself on a tap; its look changes only when it is told to
// afterwards.
void AudioSmallView::btnNextTouchUpInside(UIButton&) {
    if (auto delegate = onPlaybackAutoSmallProtocol.lock())
        delegate->next();
}

void AudioSmallView::btnPrevTouchUpInside(UIButton&) {
    if (auto delegate = onPlaybackAutoSmallProtocol.lock())
        delegate->previous();
}

void AudioSmallView::btnPlayPauseTouchUpInside(UIButton&) {
    if (auto delegate = onPlaybackAutoSmallProtocol.lock())
        delegate->playPause();
}

}  // namespace lvt

// The video overlay's interface file: the layer view filling it, the loading indicator in the middle,
// the group of controls (back, title, like, download, share and quality along the top, play/pause in
// the middle, the bottom bar with the times, the slider and full screen) and the quality list.

#include "players/MusicBitrateUITableViewCell.h"
#include "players/PlayerControlView.h"
#include "shell/UIFontExtension.h"
#include "ui/ViewExtensions.h"
#include "uikit/UIImage.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

using Overlay = PlayerControlView;
// Flexible width and height with fixed margins: a view laid out at the build size goes on filling
// its parent when the overlay is resized, for instance on entering full screen.
constexpr unsigned kFill = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;
// Only the left margin stretches, so the view keeps its width and its distance from the right
// edge.
constexpr unsigned kRight = UIViewAutoresizingFlexibleLeftMargin;
// All four margins share the change in size, so the view keeps its own size and stays in the
// middle.
constexpr unsigned kOverlayCentred =
    UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
    UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin;

// The frame is the touch area and the inset only shrinks the picture: 44 points with an inset of
// 12 leave a picture of 20.
std::shared_ptr<UIButton> overlayButton(const CGRect& frame, const char* image, CGFloat inset) {
    auto button = make<UIButton>(frame);
    button->setImage(UIImage::named(image), UIControlStateNormal);
    button->contentEdgeInsets = {inset, inset, inset, inset};
    return button;
}

std::shared_ptr<UILabel> whiteLabel(const CGRect& frame, CGFloat size, NSTextAlignment alignment) {
    auto label = make<UILabel>(frame);
    label->setFont(UIFontExtension::mySystemFontOfSize(size));
    label->setTextColor(UIColor::white());
    label->setTextAlignment(alignment);
    return label;
}

}  // namespace

// Lays everything out by frames at the overlay's present size, or at 375 by 211 without an
// overlay; the autoresizing masks carry it to other sizes. Without an overlay the views are still
// built, but nothing is linked or wired. Apart from playerVideo the overlay's links are weak, so
// the returned view must be kept in a hierarchy for them to stay valid.
std::shared_ptr<UIView> PlayerControlView::interfaceView(const std::shared_ptr<Overlay>& overlay) {
    const CGRect bounds = overlay ? overlay->bounds() : CGRect{0, 0, 375, 211};
    const CGFloat w = bounds.size.width, h = bounds.size.height;
    auto content = make<UIView>(CGRect{0, 0, w, h});
    content->setAutoresizingMask(kFill);
    content->setBackgroundColor(UIColor::clear());

    auto video = make<PlayerView>(CGRect{0, 0, w, h});
    video->setAutoresizingMask(kFill);
    video->setBackgroundColor(UIColor::black());

    auto loading = make<UIActivityIndicatorView>(CGRect{w / 2 - 18, h / 2 - 18, 36, 36});
    loading->setStyle(UIActivityIndicatorViewStyle::whiteLarge);
    loading->setAutoresizingMask(kOverlayCentred);

    auto group = make<UIView>(CGRect{0, 0, w, h});
    group->setAutoresizingMask(kFill);
    group->setBackgroundColor(UIColor::black().withAlphaComponent(0.35));

    auto back = overlayButton({0, 0, 44, 44}, "ic_header_back", 12);
    // The title takes what the back button and the four buttons on the right leave: at a width of
    // 375 it is 171 wide and ends at 215, where like begins.
    auto title = whiteLabel({44, 0, w - 44 - 4 * 40, 44}, 15, NSTextAlignment::left);
    title->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    auto like = overlayButton({w - 160, 2, 40, 40}, "img_like_white", 10);
    auto download = overlayButton({w - 120, 2, Overlay::kDownloadWidth, 40}, "img_download_white", 9);
    auto share = overlayButton({w - 82, 2, 40, 40}, "img_share_white", 10);
    auto quality = overlayButton({w - 42, 2, 40, 40}, "img_quality_white", 10);
    for (const auto& button : {like, download, share, quality})
        button->setAutoresizingMask(kRight);
    // The overlay keeps only a weak link to this constraint, so the button has to hold it; through
    // that link the width can be changed after the build.
    auto downloadWidth = download->widthAnchor().constraint(Overlay::kDownloadWidth);
    download->addConstraint(downloadWidth);

    auto playPause = overlayButton({w / 2 - 28, h / 2 - 28, 56, 56}, "img_pause_mp3_white", 8);
    playPause->setAutoresizingMask(kOverlayCentred);

    auto bottom = make<UIView>(CGRect{0, h - 40, w, 40});
    bottom->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    auto current = whiteLabel({4, 0, 52, 40}, 12, NSTextAlignment::center);
    current->setText("00:00");
    // At a width of 375 the slider runs from 58 to 275, the end time from 277 to 329 and full
    // screen from 331 to the edge. Only the slider stretches, so the two views after it are pinned
    // right.
    auto slider = make<UISlider>(CGRect{58, 0, w - 58 - 100, 40});
    slider->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    auto end = whiteLabel({w - 98, 0, 52, 40}, 12, NSTextAlignment::center);
    end->setText("00:00");
    end->setAutoresizingMask(kRight);
    auto fullScreen = overlayButton({w - 44, 0, 44, 40}, "img_fullscreen", 10);
    fullScreen->setAutoresizingMask(kRight);
    addSubviews(*bottom, {current, slider, end, fullScreen});

    addSubviews(*group, {back, title, like, download, share, quality, playPause, bottom});

    // Four rows between the top row of buttons and the bottom bar.
    auto table = make<UITableView>(CGRect{w - 124, 44, 120, 4 * PlayerControlView::kQualityRowHeight});
    // At a height of 211 the rows end at 44 + 120 = 164, and the bottom bar begins at 171.
    table->setAutoresizingMask(kRight);
    table->setBackgroundColor(UIColor::black().withAlphaComponent(0.8));
    table->setHidden(true);

    // The order of adding is the order of stacking: the picture lies lowest, the dimmed group
    // covers it and the spinner, and the list comes last so that its rows get touches before the
    // group beneath.
    content->addSubview(video);
    content->addSubview(loading);
    content->addSubview(group);
    content->addSubview(table);

    if (overlay) {
        overlay->playerVideo = video;
        overlay->viewGroupControlVideo = group;
        overlay->viewControlBottom = bottom;
        overlay->lblSongName = title;
        overlay->lblCurrentTime = current;
        overlay->lblEntime = end;
        overlay->sliderTimer = slider;
        overlay->btnPlayPause = playPause;
        overlay->btnFullScreen = fullScreen;
        overlay->btnLike = like;
        overlay->btnDownload = download;
        overlay->btnMusicBitrate = quality;
        overlay->btnBack = back;
        overlay->btnShare = share;
        overlay->widthButtonConstraint = downloadWidth;
        overlay->processLoading = loading;
        overlay->tableViewMusicBitrate = table;
        using Action = void (Overlay::*)(UIButton&);
        // The member pointers share one signature, so a new button needs its outlet above and one
        // row here.
        const std::vector<std::pair<std::shared_ptr<UIButton>, Action>> wiring = {
            {playPause, &Overlay::btnPlayPauseTouchUpInside},
            {fullScreen, &Overlay::btnFullScreenTouchUpInside},
            {back, &Overlay::btnBackTouchUpInside},
            {like, &Overlay::btnLikeTouchUpInside},
            {share, &Overlay::btnShareTouchUpInside},
            {download, &Overlay::btnDownLoadTouchUpInside},
            {quality, &Overlay::btnMusicBitrateTouchUpInside},
        };
        for (const auto& [button, action] : wiring)
            button->addTarget(overlay, action, UIControlEventTouchUpInside);
        // The slider needs four events: a value change brings the touch phase, while lifting,
        // dragging and cancelling have handlers of their own, so that a cancelled touch is also
        // heard.
        slider->addTarget(overlay, &Overlay::sliderTimerValueChanged, UIControlEventValueChanged);
        slider->addTarget(overlay, &Overlay::sliderTimerTouchUpInside, UIControlEventTouchUpInside);
        slider->addTarget(overlay, &Overlay::sliderTimerTouchDragInside, UIControlEventTouchDragInside);
        slider->addTarget(overlay, &Overlay::sliderTimerTouchCancel, UIControlEventTouchCancel);
    }
    return content;
}

// Done from inside the class because interfaceView is private.
void PlayerControlView::registerInterfaceFile() {
    BaseView::registerInterfaceFile<PlayerControlView>(interfaceView);
}

}  // namespace lvt

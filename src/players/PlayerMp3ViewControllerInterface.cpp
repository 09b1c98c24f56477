// The audio player's interface file: the song's cover blurred behind everything, the close and quality
// buttons with title and singer on top, the page area in the middle, and at the bottom the page dots,
// the time slider between the two times, the playback row (a spinner in the play button's place while
// a song loads) and the row of song actions.

#include "players/MusicBitrateUITableViewCell.h"
#include "players/PlayerMp3ViewController.h"
#include "players/TabInfoMp3ViewController.h"
#include "players/TabLyricMp3ViewController.h"
#include "players/TabPlaylistMp3ViewController.h"
#include "quartzcore/CALayerChanges.h"
#include "shell/ConstantsColor.h"
#include "shell/UIFontExtension.h"
#include "ui/ViewExtensions.h"
#include "uikit/UIAccessibility.h"
#include "uikit/UIImage.h"
#include "uikit/UINib.h"
#include "uikit/UIScreen.h"
#include "uikit/UIVisualEffectView.h"

namespace lvt {

using namespace UIKit;

namespace {

using Screen = PlayerMp3ViewController;
using Action = void (Screen::*)(UIButton&);

// Keeps a view's distance to the bottom edge when the root's height changes. Views that must also
// stretch or hold to the right edge combine it with a width or left-margin flag.
constexpr unsigned kBottomRow = UIViewAutoresizingFlexibleTopMargin;
// Both side margins give way equally, so a view placed around the middle stays there when the
// width changes, with its own width kept.
constexpr unsigned kCentred = UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin;

// A button showing only an image, named for whoever does not see it.
std::shared_ptr<UIButton> imageButton(const CGRect& frame, const char* image, CGFloat inset,
                                      const char* name) {
    // The frame is the touch area and the inset shrinks just the picture: a 44-point button with
    // inset 8 draws its image in 28 points, the 76-point play button with inset 4 in 68.
    auto button = make<UIButton>(frame);
    button->setImage(UIImage::named(image), UIControlStateNormal);
    setAccessibilityLabel(*button, name);
    button->contentEdgeInsets = {inset, inset, inset, inset};
    return button;
}

std::shared_ptr<UILabel> label(const CGRect& frame, CGFloat size, const UIColor& colour,
                               NSTextAlignment alignment, bool bold = false) {
    // Bold text takes the system's bold font; the rest goes through the app's own font helper.
    auto view = make<UILabel>(frame);
    view->setFont(bold ? UIFont::boldSystemFont(size) : UIFontExtension::mySystemFontOfSize(size));
    view->setTextColor(colour);
    view->setTextAlignment(alignment);
    return view;
}

}  // namespace

// Builds the view tree with frames computed from the main screen's bounds; the autoresizing masks
// carry the layout to other sizes afterwards. The root is returned whether or not a screen is
// given, but the fields and button actions are set just when there is one.
std::shared_ptr<UIView> PlayerMp3ViewController::interfaceView(const std::shared_ptr<Screen>& screen) {
    const CGSize size = UIScreen::main().bounds().size;
    const CGFloat w = size.width, h = size.height;
    auto root = make<UIView>(CGRect{0, 0, w, h});
    root->setBackgroundColor(UIColor::fromRGB(0x2C2C2C));
    root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    constexpr unsigned fill = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;

    auto background = make<UIImageView>(UIImage::named("img_default_song_album"));
    background->setFrame({0, 0, w, h});
    background->setContentMode(UIViewContentMode::scaleAspectFill);
    // Aspect fill lets a cover of another shape reach past the frame, so the overflow has to be
    // cut off.
    background->setClipsToBounds(true);
    background->setAutoresizingMask(fill);
    auto blur = make<UIVisualEffectView>(UIBlurEffect::effectWithStyle(UIBlurEffectStyle::dark));
    blur->setFrame({0, 0, w, h});
    blur->setAutoresizingMask(fill);
    auto shade = make<UIView>(CGRect{0, 0, w, h});
    shade->setBackgroundColor(UIColor::black().withAlphaComponent(0.25));
    shade->setAutoresizingMask(fill);
    // The cover, blurred and shaded, is drawn once per cover and size: the clock, the slider and the
    // lyric line over it draw again without blurring it again.
    auto backdrop = make<UIView>(CGRect{0, 0, w, h});
    backdrop->setAutoresizingMask(fill);
    QuartzCore::CALayerChanges::setRasterized(backdrop->layer(), true);
    // Order matters: the blur works on what lies beneath it, so the cover comes first, and the
    // shade darkens the blurred result.
    addSubviews(*backdrop, {background, blur, shade});

    // Top: close, title and singer, quality.
    auto close = imageButton({6, 24, 44, 44}, "img_close_player", 8, "Đóng");
    // The 56-point margins clear the buttons on both sides: close ends at 50 and quality starts at
    // w - 50, which leaves 6 points each. The singer's line starts at 48, right where the title's
    // 24 points end.
    auto title = label({56, 24, w - 112, 24}, 17, UIColor::white(), NSTextAlignment::center, true);
    auto singer = label({56, 48, w - 112, 20}, 14, UIColor::fromRGB(0xB7B5B4), NSTextAlignment::center);
    for (const auto& v : {title, singer})
        v->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    auto quality = imageButton({w - 50, 24, 44, 44}, "img_quality_white", 8, "Chất lượng");
    quality->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    // The list opens directly under the quality button, whose bottom is 24 + 44 = 68, and ends 12
    // points from the right edge. It is four rows high, one for each quality index that
    // fileOfQuality knows.
    auto table = make<UITableView>(CGRect{w - 136, 68, 124, 4 * MusicBitrateUITableViewCell::kRowHeight});
    table->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    table->setRowHeight(MusicBitrateUITableViewCell::kRowHeight);
    table->setBackgroundColor(UIColor::black().withAlphaComponent(0.8));
    setCornerRadius(*table, 8);
    // Starts closed; btnShowListMusicBitrate toggles it and bitrateList closes it again after a
    // rebuild.
    table->setHidden(true);

    // Middle: the pages, then their dots.
    const CGFloat controlsTop = h - 236;
    // Fills the space between the header and the dots. With h = 667 the height is 431 - 76 - 24 =
    // 331, so the pager ends at 407, where the dots begin.
    auto pager = make<UIView>(CGRect{0, 76, w, controlsTop - 76 - 24});
    pager->setAutoresizingMask(fill);
    pager->setClipsToBounds(true);
    auto dots = make<UIPageControl>(CGRect{0, controlsTop - 24, w, 20});
    // The count and the starting dot must agree with pagerTabs, which makes three pages with the
    // cover at index 1. Later changes of page reach the dots through onTabChanged.
    dots->setNumberOfPages(3);
    dots->setCurrentPage(1);
    dots->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | kBottomRow);

    // The time slider between the elapsed time and the duration.
    auto current = label({12, controlsTop + 11, 52, 18}, 12, UIColor::white(), NSTextAlignment::left);
    current->setText("00:00");
    auto end = label({w - 64, controlsTop + 11, 52, 18}, 12, UIColor::white(), NSTextAlignment::right);
    end->setText("00:00");
    end->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | kBottomRow);
    current->setAutoresizingMask(kBottomRow);
    // Runs from 66 to w - 66, 2 points clear of the time labels that end at 64 and start at w -
    // 64. The 30-point slider at +5 and the 18-point labels at +11 share the centre line
    // controlsTop + 20.
    auto slider = make<UISlider>(CGRect{66, controlsTop + 5, w - 132, 30});
    slider->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | kBottomRow);
    slider->minimumTrackTintColor = ConstantsColor::primary();
    slider->maximumTrackTintColor = UIColor::white().withAlphaComponent(0.3);

    // Shuffle, previous, play/pause, next, repeat.
    const CGFloat row = controlsTop + 50, mid = w / 2;
    auto playPause = imageButton({mid - 38, row, 76, 76}, "img_play_mp3_another", 4, "Phát");
    auto prev = imageButton({mid - 38 - 72, row + 12, 52, 52}, "img_prev_mp3_white", 6, "Bài trước");
    auto next = imageButton({mid + 38 + 20, row + 12, 52, 52}, "img_next_mp3_white", 6, "Bài tiếp");
    auto random = imageButton({12, row + 16, 44, 44}, "img_random_white", 8, "Phát ngẫu nhiên");
    auto repeat = imageButton({w - 56, row + 16, 44, 44}, "img_repeat_mp3_white", 8, "Lặp lại");
    for (const auto& v : {playPause, prev, next})
        v->setAutoresizingMask(kCentred | kBottomRow);
    // Has the same centre as the play button, so showing one and hiding the other does not shift
    // the row.
    auto loading = make<UIActivityIndicatorView>(CGRect{mid - 18, row + 20, 36, 36});
    loading->setStyle(UIActivityIndicatorViewStyle::whiteLarge);
    loading->setHidden(true);
    loading->setAutoresizingMask(kCentred | kBottomRow);
    random->setAutoresizingMask(kBottomRow);
    repeat->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | kBottomRow);

    // Like, download, share, add to a playlist, and the lyric mode, titled by the lyric page.
    const char* actionImages[] = {"img_like_white", "img_download_white", "img_share_white",
                                  "img_add_playlist_white"};
    const char* actionNames[] = {"Thích", "Tải về", "Chia sẻ", "Thêm vào playlist"};
    std::vector<std::shared_ptr<UIButton>> actions;
    // The width inside 12-point margins is split into five equal slots, four for the image buttons
    // and one for the lyric mode. At w = 375 a slot is 70.2 wide, and the first button starts at
    // 12 + (70.2 - 44) / 2 = 25.1.
    const CGFloat step = (w - 24) / 5;
    for (int i = 0; i < 4; ++i) {
        auto button = imageButton({12 + step * i + (step - 44) / 2, h - 80, 44, 44}, actionImages[i], 8,
                                  actionNames[i]);
        button->setAutoresizingMask(kCentred | kBottomRow);
        // The position in this vector is how the code below tells the buttons apart: 0 like, 1
        // download, 2 share, 3 add to playlist. Reordering the image array means changing those
        // indexes too.
        actions.push_back(button);
    }
    // Centred in the fifth slot, and with its 28-point height at h - 72 it has the same centre
    // line, h - 58, as the 44-point buttons at h - 80. Being 84 wide it can exceed its slot: at w
    // = 375 it reaches 6.9 points past it on both sides.
    auto mode = make<UIButton>(CGRect{12 + step * 4 + (step - 84) / 2, h - 72, 84, 28});
    mode->setTitle("LYR", UIControlStateNormal);
    mode->setTitleColor(UIColor::white(), UIControlStateNormal);
    mode->titleLabel()->setFont(UIFont::boldSystemFont(12));
    mode->contentEdgeInsets = {2, 4, 2, 4};
    setCornerRadius(*mode, 6);
    setBorderWidth(*mode, 1);
    setBorderColor(*mode, UIColor::white());
    mode->setAutoresizingMask(kCentred | kBottomRow);
    // Becomes index 4, which is read below as btnSub.
    actions.push_back(mode);

    // Later views lie over earlier ones: the backdrop has to come first, and the bitrate table
    // last so that it opens above the pages and buttons.
    addSubviews(*root, {backdrop,   pager,      dots,       close,      title,      singer,  quality, current,
                        slider,     end,        random,     prev,       playPause,  loading, next,    repeat,
                        actions[0], actions[1], actions[2], actions[3], actions[4], table});

    // The root's tree is what keeps these views alive. Methods that use fields such as sliderTime,
    // viewPager or tableViewMusicBitrate lock them first and must cope with getting null.
    if (screen) {
        screen->imgBackgroundBlurFull = background;
        screen->btnClosePlayerMp3TouchUpInside = close;
        screen->lblSongName = title;
        screen->lblSingerName = singer;
        screen->tableViewMusicBitrate = table;
        screen->viewPager = pager;
        screen->pageControl = dots;
        screen->lblCurrentTime = current;
        screen->lblEntime = end;
        screen->sliderTime = slider;
        screen->btnRandom = random;
        screen->btnPrev = prev;
        screen->btnPlayPause = playPause;
        screen->processLoading = loading;
        screen->btnNext = next;
        screen->btnJustOneSong = repeat;
        screen->btnLike = actions[0];
        screen->btnDownload = actions[1];
        screen->btnSub = actions[4];
        // Quality, share and add to playlist have no field above and are reached through their
        // action alone. The slider is not in this table because setupSliderThumb attaches its
        // handlers.
        const std::vector<std::pair<std::shared_ptr<UIButton>, Action>> wiring = {
            {close, &Screen::btnClosePlayerMp3},
            {quality, &Screen::btnShowListMusicBitrate},
            {random, &Screen::btnRandomSongTouchUpInside},
            {prev, &Screen::btnPrevTouchUpInside},
            {playPause, &Screen::btnPlayPauseTouchUpInside},
            {next, &Screen::btnNextTouchUpInside},
            {repeat, &Screen::btnJustOneSongTouchUpInside},
            {actions[0], &Screen::btnLikeTouchUpInside},
            {actions[1], &Screen::btnDownloadTouchUpInside},
            {actions[2], &Screen::btnShareTouchUpInside},
            {actions[3], &Screen::btnAddPlaylistTouchUpInside},
            {actions[4], &Screen::btnSubTouchUpInside},
        };
        for (const auto& [button, action] : wiring)
            button->addTarget(screen, action, UIControlEventTouchUpInside);
    }
    return root;
}

// One call covers the player as a whole: its own builder, the bitrate cell that bitrateList serves
// and the three pages that pagerTabs creates. It has to run before those interfaces are first
// loaded.
void PlayerMp3ViewController::registerInterfaceFile() {
    UINib::registerOwned<PlayerMp3ViewController>(interfaceView);
    MusicBitrateUITableViewCell::registerInterfaceFile();
    TabPlaylistMp3ViewController::registerInterfaceFile();
    TabInfoMp3ViewController::registerInterfaceFile();
    TabLyricMp3ViewController::registerInterfaceFile();
}

}  // namespace lvt

/*
 * Lays out and fills the player's cover page. The interface builder creates the views and three
 * constraints, and the page keeps weak references to them. The constraints' constants serve as
 * adjustable numbers: the small-screen step changes them, and each layout pass reads them to
 * compute the frames. The two show methods load the view first and then let Service fill the same
 * labels and images.
 */
#include "players/TabInfoMp3ViewController.h"

#include <algorithm>
#include <cmath>

#include "players/PlayerMp3ViewController.h"
#include "quartzcore/CALayerChanges.h"
#include "shell/Service.h"
#include "shell/UIFontExtension.h"
#include "ui/ViewExtensions.h"
#include "uikit/UIImage.h"
#include "uikit/UINib.h"
#include "uikit/UIScreen.h"
#include "uikit/UIVisualEffectView.h"

namespace lvt {

using namespace UIKit;

namespace {

// This and the next two numbers are both the starting constants of the constraints and the
// fallbacks used in layout when a constraint is gone, so the two uses agree.
constexpr CGFloat kCoverWidth = 220;
constexpr CGFloat kCoverTop = 16;
constexpr CGFloat kBlurHeight = 240;
constexpr CGFloat kSmallScreenWidth = 320;
// The page's size as the interface file lays it out, and the narrowest page laid out larger: a tablet's.
constexpr CGSize kPhonePage{375, 331};
constexpr CGFloat kWidePageWidth = 600;

// How much larger than on a phone the cover, its background and its gaps are drawn on a page of `size`:
// as much as both its width and its height allow on a tablet, as the interface file has it on a phone.
CGFloat coverGrowth(CGSize size) {
    // Below this width nothing is enlarged; a smaller cover on a small screen comes from the
    // constraints instead.
    if (size.width < kWidePageWidth)
        return 1;
    // The tighter side decides: a page of 768 by 600 gives min(2.05, 1.81) = 1.81. The outer max
    // stops a wide but low page from shrinking the cover, as 700 by 300 would give 300 / 331.
    return std::max<CGFloat>(1, std::min(size.width / kPhonePage.width, size.height / kPhonePage.height));
}

}  // namespace

// The first layout pass uses the constants of the interface; on a small screen the next step
// changes them and asks for another pass.
void TabInfoMp3ViewController::viewDidLoad() {
    TabBaseViewController::viewDidLoad();
    view()->setNeedsLayout();
    view()->layoutIfNeeded();
    adjustForSmallScreen();
    addSwipeDownGesture();
}

void TabInfoMp3ViewController::adjustForSmallScreen() {
    // On such a screen, 320 wide, the cover becomes 200 wide at x = (320 - 200) / 2 = 60 and y =
    // 30, over a background 180 high.
    if (UIScreen::main().bounds().size.width > kSmallScreenWidth)
        return;
    if (auto c = heightImageBlurConstraint.lock())
        c->setConstant(180);
    if (auto c = widthImageConstraint.lock())
        c->setConstant(200);
    if (auto c = imageSongTopConstraint.lock())
        c->setConstant(30);
    view()->setNeedsLayout();
}

void TabInfoMp3ViewController::addSwipeDownGesture() {
    swipeDown_ = std::make_shared<UISwipeGestureRecognizer>();
    swipeDown_->direction = UISwipeGestureRecognizerDirectionDown;
    swipeDown_->addTarget(selfAs<TabInfoMp3ViewController>(),
                          &TabInfoMp3ViewController::handleGestureTopToDownWithGesture);
    // Where the cover is missing, the swipe stays on the whole page.
    view()->addGestureRecognizer(swipeDown_);
    // A recognizer belongs to one view: it ends up on the cover.
    if (auto cover = viewImage.lock())
        cover->addGestureRecognizer(swipeDown_);
}

void TabInfoMp3ViewController::handleGestureTopToDownWithGesture(UIGestureRecognizer&) {
    // The player that closes is the shared one; the page's own parent is only checked for being
    // there.
    auto player = BaseViewController::sharedPlayerMp3();
    if (parenViewController.lock() && player)
        player->dismiss(true);
}

void TabInfoMp3ViewController::showSong() {
    auto s = song();
    if (!s)
        return;
    // Loading comes first: the references below are set while the view is built, and until then
    // they lock to null.
    loadViewIfNeeded();
    Service::bindSongHeaderWithBackground(*s, lblSongName.lock(), lblSingerName.lock(), imgSongBlur.lock(),
                                          imgSong.lock());
}

// Differs from showSong only in the Service call, so a change to one set of steps usually belongs
// in the other.
void TabInfoMp3ViewController::showLocalSong() {
    auto s = song();
    if (!s)
        return;
    loadViewIfNeeded();
    Service::bindSongWithLocalImageAndBackground(*s, lblSongName.lock(), lblSingerName.lock(),
                                                 imgSongBlur.lock(), imgSong.lock());
}

// Sets frames directly after each layout pass. The growth factor is applied to the results and not
// written back to the constraints, so repeated passes don't enlarge the cover further.
void TabInfoMp3ViewController::viewDidLayoutSubviews() {
    TabBaseViewController::viewDidLayoutSubviews();
    const CGFloat w = view()->bounds().size.width;
    const CGFloat growth = coverGrowth(view()->bounds().size);
    auto width = widthImageConstraint.lock();
    auto top = imageSongTopConstraint.lock();
    auto blurHeight = heightImageBlurConstraint.lock();
    // Rounded down to whole points: a growth of 600 / 331 makes 220 * 1.8127 = 398.79 into 398.
    const CGFloat side = std::floor((width ? width->constant() : kCoverWidth) * growth);
    const CGFloat y = std::floor((top ? top->constant() : kCoverTop) * growth);
    if (auto blur = imgSongBlur.lock()) {
        blur->setFrame({0, 0, w, std::floor((blurHeight ? blurHeight->constant() : kBlurHeight) * growth)});
        // The blur lies inside the background image and has to follow its new size, or part of the
        // cover would show unblurred.
        for (const auto& sub : blur->subviews())
            sub->setFrame(blur->bounds());
    }
    if (auto cover = viewImage.lock())
        cover->setFrame({(w - side) / 2, y, side, side});
    // Placed in the coordinates of the cover area, which it fills, hence the zero origin.
    if (auto image = imgSong.lock())
        image->setFrame({0, 0, side, side});
    // The text keeps its size and gaps at any growth and only moves down with the cover: on a
    // phone the title starts at 16 + 220 + 10 = 246 and the singer at 270.
    if (auto title = lblSongName.lock())
        title->setFrame({16, y + side + 10, w - 32, 24});
    if (auto singer = lblSingerName.lock())
        singer->setFrame({16, y + side + 34, w - 32, 20});
}

void TabInfoMp3ViewController::registerInterfaceFile() {
    UINib::registerOwned<TabInfoMp3ViewController>([](const std::shared_ptr<TabInfoMp3ViewController>& page) {
        auto root = make<UIView>(CGRect{0, 0, 375, 331});
        root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        root->setBackgroundColor(UIColor::clear());
        root->setClipsToBounds(true);

        auto background = make<UIImageView>(UIImage::named("img_default_song_album"));
        background->setFrame({0, 0, 375, kBlurHeight});
        background->setContentMode(UIViewContentMode::scaleAspectFill);
        // Aspect fill lets an image of another shape reach beyond its frame, so this one and the
        // cover are clipped.
        background->setClipsToBounds(true);
        background->setAlpha(0.5);
        auto blur = make<UIVisualEffectView>(UIBlurEffect::effectWithStyle(UIBlurEffectStyle::dark));
        blur->setFrame(background->bounds());
        background->addSubview(blur);
        // Blurred once per cover and size, not again each time something over it changes.
        QuartzCore::CALayerChanges::setRasterized(background->layer(), true);

        // The cover sits in an area of its own, which takes the swipe and is moved as a whole.
        auto coverArea = make<UIView>(CGRect{(375 - kCoverWidth) / 2, kCoverTop, kCoverWidth, kCoverWidth});
        auto cover = make<UIImageView>(UIImage::named("img_default_song_album"));
        cover->setFrame({0, 0, kCoverWidth, kCoverWidth});
        cover->setContentMode(UIViewContentMode::scaleAspectFill);
        cover->setClipsToBounds(true);
        setCornerRadius(*cover, 8);
        coverArea->addSubview(cover);

        auto title = make<UILabel>(CGRect{16, kCoverTop + kCoverWidth + 10, 343, 24});
        title->setFont(UIFont::boldSystemFont(17));
        title->setTextColor(UIColor::white());
        auto singer = make<UILabel>(CGRect{16, kCoverTop + kCoverWidth + 34, 343, 20});
        singer->setFont(UIFontExtension::mySystemFontOfSize(14));
        singer->setTextColor(UIColor::fromRGB(0xB7B5B4));
        for (const auto& label : {title, singer})
            label->setTextAlignment(NSTextAlignment::center);

        // The background goes in first, so that it lies behind the cover and the text.
        addSubviews(*root, {background, coverArea, title, singer});

        auto width = coverArea->widthAnchor().constraint(kCoverWidth);
        auto height = background->heightAnchor().constraint(kBlurHeight);
        auto top = coverArea->topAnchor().constraint(root->topAnchor(), kCoverTop);
        NSLayoutConstraint::activate({width, height, top});
        // Without a page the views are still built and returned, just not referred to from
        // anywhere.
        if (page) {
            page->imgSongBlur = background;
            page->imgSong = cover;
            page->lblSongName = title;
            page->lblSingerName = singer;
            page->viewImage = coverArea;
            page->widthImageConstraint = width;
            page->heightImageBlurConstraint = height;
            page->imageSongTopConstraint = top;
        }
        return root;
    });
}

}  // namespace lvt

// The video screen's interface file: the 16:9 video area at the top (40 points lower on a notched
// phone), under it the title, singer and count lines with the share and download buttons, and the page
// area of the tabs filling the rest.

#include "players/PlayerVideoViewController.h"
#include "shell/AppDelegate.h"
#include "shell/UIFontExtension.h"
#include "ui/ViewExtensions.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UINib.h"
#include "uikit/UIScreen.h"

namespace lvt {

using namespace UIKit;

namespace {

std::shared_ptr<UILabel> textLine(const CGRect& frame, const UIFont& font, const UIColor& colour) {
    auto label = make<UILabel>(frame);
    label->setFont(font);
    label->setTextColor(colour);
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    return label;
}

std::shared_ptr<UIButton> actionButton(const CGRect& frame, const char* image) {
    auto button = make<UIButton>(frame);
    button->setImage(UIImage::named(image), UIControlStateNormal);
    button->contentEdgeInsets = {8, 8, 8, 8};
    button->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    return button;
}

}  // namespace

std::shared_ptr<UIView> PlayerVideoViewController::interfaceView(const std::shared_ptr<Screen>& screen) {
    const CGSize size = UIScreen::main().bounds().size;
    const CGFloat w = size.width, h = size.height;
    auto registry = AppDelegate::shared();
    const CGFloat top = registry && registry->isHaveBunnyEar ? Screen::kNotchTop : 0;
    const CGFloat videoHeight = w * 9 / 16;

    auto root = make<UIView>(CGRect{0, 0, w, h});
    root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    root->setBackgroundColor(UIColor::white());

    auto videoArea = make<UIView>(CGRect{0, 0, w, top + videoHeight});
    videoArea->setBackgroundColor(UIColor::black());
    videoArea->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    auto container = make<UIView>(CGRect{0, top, w, videoHeight});
    container->setBackgroundColor(UIColor::black());

    const CGFloat detailTop = top + videoHeight;
    auto detail = make<UIView>(CGRect{0, detailTop, w, 76});
    detail->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    detail->setBackgroundColor(UIColor::white());
    const CGFloat textWidth = w - 24 - 2 * Screen::kDownloadWidth - 8;
    auto title = textLine({12, 8, textWidth, 22}, UIFont::boldSystemFont(16), UIColor::black());
    auto singer = textLine({12, 31, textWidth, 20}, UIFontExtension::mySystemFontOfSize(14),
                           UIColor::fromRGB(0x555555));
    auto counts = textLine({12, 52, textWidth, 18}, UIFontExtension::mySystemFontOfSize(12),
                           UIColor::fromRGB(0x8E8E93));
    auto share = actionButton({w - 12 - 2 * Screen::kDownloadWidth - 4, 19, Screen::kDownloadWidth, 38},
                              "img_share_big");
    auto download =
        actionButton({w - 12 - Screen::kDownloadWidth, 19, Screen::kDownloadWidth, 38}, "img_dowload_big");
    auto downloadWidth = download->widthAnchor().constraint(Screen::kDownloadWidth);
    download->addConstraint(downloadWidth);
    addSubviews(*detail, {title, singer, counts, share, download});

    const CGFloat mainTop = detailTop + 76;
    auto main = make<UIView>(CGRect{0, mainTop, w, h - mainTop});
    main->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    main->setBackgroundColor(UIColor::white());

    root->addSubview(videoArea);
    root->addSubview(detail);
    root->addSubview(main);
    root->addSubview(container);

    if (screen) {
        screen->viewVideo = videoArea;
        screen->videoViewContainer = container;
        screen->viewDetail = detail;
        screen->viewMain = main;
        screen->lblSongName = title;
        screen->lblSingerName = singer;
        screen->lblQuanlity = counts;
        screen->btnShare = share;
        screen->btnDownload = download;
        screen->widthConstraintButtonDownload = downloadWidth;
        share->addTarget(screen, &Screen::btnShareTouchUpInside, UIControlEventTouchUpInside);
        download->addTarget(screen, &Screen::btnDownloadTouchUpInside, UIControlEventTouchUpInside);
    }
    return root;
}

void PlayerVideoViewController::registerInterfaceFile() {
    UINib::registerOwned<PlayerVideoViewController>(interfaceView);
}

}  // namespace lvt

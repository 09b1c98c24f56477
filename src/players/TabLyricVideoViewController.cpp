/*
 * Builds the lyric page of the video screen and fills it from the video received last. A video may
 * come before or after the view is built, so it is kept in shown_, drawn at once if the labels
 * exist, and drawn again when the view has loaded. Drawing picks the lyric part to show, renders
 * it into the label, then measures the label and sizes the scrolled content to it, each step using
 * the result of the one before.
 */
#include "players/TabLyricVideoViewController.h"

#include "service/StringUtils.h"
#include "shell/BaseViewController.h"
#include "shell/Libs.h"
#include "shell/UIFontExtension.h"
#include "shell/UILabelExtension.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

// The text between the first `open` and the next `close`; none when a marker is missing.
std::optional<std::string> between(const std::string& text, const std::string& open,
                                   const std::string& close) {
    const auto start = text.find(open);
    if (start == std::string::npos)
        return std::nullopt;
    // For "[SUB]abc[/SUB]" the text starts at 5 and the closing marker is found at 8, giving
    // "abc". Adjacent markers give an empty string, which is not the same as none.
    const auto from = start + open.size();
    const auto end = text.find(close, from);
    if (end == std::string::npos)
        return std::nullopt;
    return text.substr(from, end - from);
}

std::string withoutMarkers(std::string text) {
    // The search resumes where the marker was erased, since the text behind it has moved up to
    // that position.
    for (const std::string marker : {"[/NOSUB]", "[NOSUB]", "[/SUB]", "[SUB]"})
        for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at))
            text.erase(at, marker.size());
    return std::string(StringUtils::trimmed(text));
}

void registerPage() {
    // Each page's constructor comes through here, so the builder is registered by the first one
    // only.
    if (UINib::hasBuilder("TabLyricVideoViewController"))
        return;
    UINib::registerOwned<TabLyricVideoViewController>(
        [](const std::shared_ptr<TabLyricVideoViewController>& page) {
            auto root = make<UIView>(CGRect{0, 0, 375, 400});
            root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            root->setBackgroundColor(UIColor::white());
            auto scroll = make<UIScrollView>(root->bounds());
            scroll->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            auto produced = make<UILabel>(CGRect{16, 12, 343, 20});
            produced->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
            produced->setFont(UIFontExtension::mySystemFontOfSize(14));
            produced->setTextColor(UIColor::fromRGB(0x555555));
            auto lyric = make<UILabel>(CGRect{16, 40, 343, 340});
            lyric->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
            lyric->setNumberOfLines(0);
            lyric->setFont(UIFontExtension::mySystemFontOfSize(14));
            lyric->setTextColor(UIColor::black());
            scroll->addSubview(produced);
            scroll->addSubview(lyric);
            root->addSubview(scroll);
            // The page holds its outlets weakly; the view tree under root is what keeps them
            // alive.
            if (page) {
                page->lblProduced = produced;
                page->lblLyric = lyric;
                page->scrollLyric = scroll;
            }
            return root;
        });
}

}  // namespace

TabLyricVideoViewController::TabLyricVideoViewController(const std::shared_ptr<BaseViewController>& parent,
                                                         std::shared_ptr<TabEntity> tabEntity)
    : TabBaseViewController(parent, std::move(tabEntity)) {
    registerPage();
}

void TabLyricVideoViewController::viewDidLoad() {
    TabBaseViewController::viewDidLoad();
    // A video that came before the labels existed left nothing on screen, so it is drawn now.
    if (shown_)
        showLyric(*shown_);
}

void TabLyricVideoViewController::onloadDataFinish(const std::shared_ptr<SongEntity>& video) {
    if (!video)
        return;
    shown_ = video;
    showLyric(*video);
}

std::optional<std::string> TabLyricVideoViewController::lyricHtml(const std::string& lyric) {
    const std::string clean = withoutMarkers(lyric);
    if (clean.empty())
        return std::nullopt;
    // The sung part is tried first and an empty part is passed over:
    // "[SUB][/SUB][NOSUB]La[/NOSUB]" gives "La" from the second. A part without its closing marker
    // counts as missing, which leaves the stripped text.
    for (const auto& part : {between(lyric, "[SUB]", "[/SUB]"), between(lyric, "[NOSUB]", "[/NOSUB]")})
        if (part && !Libs::isEmpty(*part))
            return *part;
    return clean;
}

void TabLyricVideoViewController::showLyric(const SongEntity& video) {
    if (auto produced = lblProduced.lock()) {
        const bool hasComposer = !StringUtils::trimmed(video.musicComposer).empty();
        produced->setText(hasComposer ? kComposerPrefix + video.musicComposer : "");
    }
    auto lyric = lblLyric.lock();
    if (!lyric)
        return;
    if (auto html = lyricHtml(video.musicLyric))
        UILabelExtension::setHTML(*lyric, *html, false);
    else
        lyric->setText(kNoLyric);
    // The label grows with its text inside the scroll area.
    CGRect frame = lyric->frame();
    // The height limit of 100000 lets the text take all the lines it needs at the current width;
    // 20 is the least height.
    frame.size.height = std::max<CGFloat>(lyric->sizeThatFits(CGSize{frame.size.width, 100000}).height, 20);
    lyric->setFrame(frame);
    // With the label at y 40 and a text 500 high, the content becomes 40 + 500 + 16 = 556 high.
    // Its width is the scroll view's own, so it scrolls only vertically.
    if (auto scroll = scrollLyric.lock())
        scroll->setContentSize(CGSize{scroll->bounds().size.width, frame.origin.y + frame.size.height + 16});
}

}  // namespace lvt

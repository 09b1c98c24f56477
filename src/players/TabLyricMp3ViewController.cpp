#include "players/TabLyricMp3ViewController.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "foundation/Log.h"
#include "players/PlayerMp3ViewController.h"
#include "service/GlobalEntity.h"
#include "shell/Libs.h"
#include "shell/StringExtension.h"
#include "shell/UIFontExtension.h"
#include "shell/UILabelExtension.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

constexpr const char* kSubOpen = "[SUB]";
constexpr const char* kSubClose = "[/SUB]";
constexpr const char* kNoSubOpen = "[NOSUB]";
constexpr const char* kNoSubClose = "[/NOSUB]";
constexpr CGFloat kMargin = 16;

// A run of decimal digits, wholly read; none for empty text, other characters or an overflow.
std::optional<int64_t> decimal(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

std::string strippedLyric(std::string text) {
    for (std::string_view marker : {kSubOpen, kSubClose, kNoSubOpen, kNoSubClose}) {
        for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at))
            text.erase(at, marker.size());
    }
    return text;
}

std::optional<std::string> part(const std::string& lyric, const char* open, const char* close) {
    return StringExtension::slice(lyric, open, close);
}

}  // namespace

TabLyricMp3ViewController::TabLyricMp3ViewController(const std::shared_ptr<BaseViewController>& parent,
                                                     const std::shared_ptr<PlayerMp3ViewController>& player,
                                                     std::shared_ptr<TabEntity> tab)
    : TabBaseViewController(parent, std::move(tab)), playerMp3ViewController(player) {}

void TabLyricMp3ViewController::didInit() {
    TabBaseViewController::didInit();
    if (auto player = playerMp3ViewController.lock())
        player->listOnChangeDataFinishProtocol.push_back(selfAs<TabLyricMp3ViewController>());
}

std::shared_ptr<SongEntity> TabLyricMp3ViewController::song() const {
    auto player = playerMp3ViewController.lock();
    if (!player || !player->songListenEntity || !player->songListenEntity->data)
        return nullptr;
    return player->songListenEntity->data->music;
}

const char* TabLyricMp3ViewController::modeName(int mode) {
    switch (mode) {
        case kar:
            return "KAR";
        case sub:
            return "SUB";
        case lyr:
            return "LYR";
        default:
            return "";
    }
}

// --- Availability -----------------------------------------------------------------------------------

bool TabLyricMp3ViewController::hasKaraoke() const {
    auto s = song();
    return s && s->musicKara && !Libs::isEmpty(s->musicKara->musicKara);
}

bool TabLyricMp3ViewController::hasSubLyric() const {
    auto s = song();
    if (!s)
        return false;
    auto text = part(s->musicLyric, kSubOpen, kSubClose);
    return text && !Libs::isEmpty(*text);
}

bool TabLyricMp3ViewController::hasLyric() const {
    auto s = song();
    return s && !Libs::isEmpty(strippedLyric(s->musicLyric));
}

bool TabLyricMp3ViewController::isAvailable(int mode) const {
    switch (mode) {
        case kar:
            return hasKaraoke();
        case sub:
            return hasSubLyric();
        case lyr:
            return hasLyric();
        default:
            return false;
    }
}

int TabLyricMp3ViewController::nextAvailableMode(int mode) const {
    for (int step = 1; step < 3; ++step) {
        int candidate = (mode + step) % 3;
        if (isAvailable(candidate))
            return candidate;
    }
    return mode;
}

// --- Showing ------------------------------------------------------------------------------------------

void TabLyricMp3ViewController::showLyricsForPreferredMode() {
    if (!song())
        return;
    int64_t stored = GlobalEntity::currentLyricsMode();
    int mode = stored >= 0 && stored <= 3 ? static_cast<int>(stored) : none;
    if (mode == none)
        return showMode(none);
    if (isAvailable(mode))
        return showMode(mode);
    int next = nextAvailableMode(mode);
    if (next != mode)
        return showMode(next);
    showNoLyric();
}

void TabLyricMp3ViewController::showMode(int mode) {
    if (!song())
        return;
    scrollToTop();
    switch (mode) {
        case kar:
            return showKaraoke();
        case sub:
            return showSubLyric();
        case lyr:
            return showNoSubLyric();
        default:
            Foundation::Log::info("players", "current mode is none");
            return showFirstAvailableMode();
    }
}

void TabLyricMp3ViewController::showFirstAvailableMode() {
    for (int mode : {kar, sub, lyr}) {
        if (isAvailable(mode))
            return showMode(mode);
    }
    showNoLyric();
}

void TabLyricMp3ViewController::showNoLyric() {
    loadViewIfNeeded();
    displayKaraoke = false;
    if (auto label = lblLyric.lock()) {
        label->setAttributedText(std::nullopt);
        label->setText(kNoLyricText);
    }
    layoutLyric();
    setButtonHidden(true);
}

void TabLyricMp3ViewController::setButtonTitle(int modeShown) {
    auto player = playerMp3ViewController.lock();
    auto button = player ? player->btnSub.lock() : nullptr;
    if (!button)
        return;
    std::string title = modeName(modeShown);
    int next = nextAvailableMode(modeShown);
    if (next != modeShown)
        title += std::string(" > ") + modeName(next);
    button->setTitle(title, UIControlStateNormal);
    button->titleLabel()->adjustsFontSizeToFitWidth = true;
}

void TabLyricMp3ViewController::setButtonHidden(bool hidden) {
    auto player = playerMp3ViewController.lock();
    if (auto button = player ? player->btnSub.lock() : nullptr)
        button->setHidden(hidden);
}

void TabLyricMp3ViewController::showKaraoke() {
    auto s = song();
    if (!s)
        return;
    loadViewIfNeeded();
    displayKaraoke = true;
    // Shown again after a song without any lyric hid it.
    setButtonHidden(false);
    setButtonTitle(kar);
    karaokeLines.clear();
    lastIndex = -1;
    const std::string text = s->musicKara ? s->musicKara->musicKara : std::string();
    std::string html = "<font color=\"white\">";
    html.reserve(text.size() + text.size() / 4 + 32);
    std::string_view rest = text;
    for (;;) {
        auto newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!Libs::isEmpty(line)) {
            auto open = line.find('[');
            auto close = open == std::string_view::npos ? open : line.find(']', open + 1);
            if (close != std::string_view::npos) {
                std::string_view code = line.substr(open + 1, close - open - 1);
                if (auto start = Libs::isEmpty(code) ? std::nullopt : parseTimeCode(code)) {
                    std::string_view sung = line.substr(close + 1);
                    html.append(sung);
                    html += "<br/>";
                    if (karaokeLines.empty() || karaokeLines.back().startTime < *start)
                        karaokeLines.push_back({*start, std::string(sung), std::nullopt});
                }
            }
        }
        if (newline == std::string_view::npos)
            break;
        rest.remove_prefix(newline + 1);
    }
    html += "</font>";
    render(html);
}

std::optional<int64_t> TabLyricMp3ViewController::parseTimeCode(std::string_view code) {
    // At least "mm:ss".
    if (code.size() < 5)
        return std::nullopt;
    auto minutes = decimal(code.substr(0, 2));
    auto colon = code.find(':');
    if (!minutes || colon == std::string_view::npos)
        return std::nullopt;
    auto dot = code.find('.', colon + 1);
    auto seconds = decimal(code.substr(colon + 1, dot == std::string_view::npos ? dot : dot - colon - 1));
    if (!seconds)
        return std::nullopt;
    int64_t fraction = 0;
    if (dot != std::string_view::npos) {
        std::string_view digits = code.substr(dot + 1);
        if (!decimal(digits))
            return std::nullopt;
        // Tenths, hundredths or thousandths of a second; finer digits are cut.
        std::string millis(digits.substr(0, 3));
        millis.resize(3, '0');
        fraction = *decimal(millis);
    }
    constexpr int64_t limit = std::numeric_limits<int64_t>::max();
    if (*seconds > (limit - *minutes * 60000 - fraction) / 1000)
        return std::nullopt;
    return *minutes * 60000 + *seconds * 1000 + fraction;
}

void TabLyricMp3ViewController::updateKaraoke(double seconds) {
    if (!displayKaraoke || karaokeLines.empty() || !std::isfinite(seconds))
        return;
    const double millis = seconds * 1000;
    const int64_t now = millis >= 9.2e18    ? std::numeric_limits<int64_t>::max()
                        : millis <= -9.2e18 ? std::numeric_limits<int64_t>::min()
                                            : static_cast<int64_t>(millis);
    // The kept lines start strictly later one after another: the latest started one after the highlight
    // is found by halving.
    const auto from = karaokeLines.begin() + (lastIndex + 1);
    const auto next = std::partition_point(from, karaokeLines.end(),
                                           [now](const KaraokeLine& line) { return line.startTime < now; });
    if (next == from)
        return;
    const long found = static_cast<long>(next - karaokeLines.begin()) - 1;
    lastIndex = found;

    std::size_t size = 0;
    for (const auto& line : karaokeLines)
        size += line.text.size() + 40;
    std::string html;
    html.reserve(size + 64);
    CGFloat measured = 0;
    for (long k = 0; k < static_cast<long>(karaokeLines.size()); ++k) {
        const std::string& text = karaokeLines[static_cast<std::size_t>(k)].text;
        if (k == found) {
            const std::string_view sung = text;
            const auto br = sung.find("<br/>");
            html += "<b><font color=\"cyan\">";
            html += sung.substr(0, br);
            html += "</font></b>";
            if (br != std::string_view::npos) {
                const auto second = sung.substr(br + 5);
                html += "<br/><font color=\"cyan\">";
                html += second.substr(0, second.find("<br/>"));
                html += "</font>";
            }
            if (auto hidden = lblLyricsHidden.lock()) {
                UILabelExtension::setHTML(*hidden, html, true);
                measured = hidden->sizeThatFits({hidden->frame().size.width, 1e7}).height;
            }
        } else {
            html += "<font color=\"white\">";
            html += text;
            html += "</font>";
        }
        html += "<br/>";
    }
    render(html);
    const long y = static_cast<long>(measured) - static_cast<long>(kScrollLead);
    if (y >= 1) {
        if (auto scroll = scrolView.lock())
            scroll->setContentOffset({0, static_cast<CGFloat>(y)}, true);
    }
}

void TabLyricMp3ViewController::showPart(int mode, const std::string& text) {
    loadViewIfNeeded();
    displayKaraoke = false;
    setButtonHidden(false);
    setButtonTitle(mode);
    renderLyric(text);
}

void TabLyricMp3ViewController::showSubLyric() {
    if (auto s = song()) {
        showPart(sub, part(s->musicLyric, kSubOpen, kSubClose).value_or(""));
        scrollToTop();
    }
}

void TabLyricMp3ViewController::showNoSubLyric() {
    if (auto s = song()) {
        auto noSub = part(s->musicLyric, kNoSubOpen, kNoSubClose);
        showPart(lyr, noSub && !Libs::isEmpty(*noSub) ? *noSub : strippedLyric(s->musicLyric));
    }
}

void TabLyricMp3ViewController::showLyric() {
    auto s = song();
    if (!s)
        return;
    loadViewIfNeeded();
    displayKaraoke = false;
    const std::string stripped = strippedLyric(s->musicLyric);
    if (Libs::isEmpty(s->musicLyric) || Libs::isEmpty(stripped))
        return showNoLyric();
    auto subPart = part(s->musicLyric, kSubOpen, kSubClose);
    auto noSubPart = part(s->musicLyric, kNoSubOpen, kNoSubClose);
    const bool subBlank = !subPart || Libs::isEmpty(*subPart);
    const bool noSubBlank = !noSubPart || Libs::isEmpty(*noSubPart);
    setButtonHidden(subBlank || noSubBlank);
    if (GlobalEntity::subActive()) {
        if (subBlank) {
            renderLyric(stripped);
            setButtonHidden(true);
        } else {
            renderLyric(*subPart);
            setButtonHidden(false);
        }
    } else {
        renderLyric(noSubBlank ? stripped : *noSubPart);
    }
    scrollToTop();
}

// --- Layout -------------------------------------------------------------------------------------------

void TabLyricMp3ViewController::renderLyric(const std::string& text) {
    // The lyric is plain text: its line breaks stay line breaks.
    std::string html = "<font color=\"white\">";
    html.reserve(text.size() + 64);
    for (char c : text) {
        if (c == '\n')
            html += "<br/>";
        else if (c != '\r')
            html += c;
    }
    render(html + "</font>");
}

void TabLyricMp3ViewController::render(const std::string& html) {
    if (auto label = lblLyric.lock())
        UILabelExtension::setHTML(*label, html, true);
    layoutLyric();
}

void TabLyricMp3ViewController::layoutLyric() {
    auto scroll = scrolView.lock();
    auto label = lblLyric.lock();
    if (!scroll || !label)
        return;
    const CGFloat width = std::max<CGFloat>(scroll->bounds().size.width - 2 * kMargin, 1);
    const CGFloat height = label->sizeThatFits({width, 1e7}).height;
    label->setFrame({kMargin, kMargin, width, height});
    if (auto hidden = lblLyricsHidden.lock())
        hidden->setFrame({kMargin, kMargin, width, hidden->frame().size.height});
    scroll->setContentSize({scroll->bounds().size.width, height + 2 * kMargin});
}

void TabLyricMp3ViewController::viewDidLayoutSubviews() {
    TabBaseViewController::viewDidLayoutSubviews();
    layoutLyric();
}

void TabLyricMp3ViewController::scrollToTop() {
    if (auto scroll = scrolView.lock())
        scroll->setContentOffset({0, 0}, false);
}

void TabLyricMp3ViewController::registerInterfaceFile() {
    UINib::registerBuilder("TabLyricMp3ViewController", [](const std::shared_ptr<UIResponder>& owner) {
        auto page = std::dynamic_pointer_cast<TabLyricMp3ViewController>(owner);
        auto root = make<UIView>(CGRect{0, 0, 375, 331});
        root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        root->setBackgroundColor(UIColor::clear());
        root->setClipsToBounds(true);
        auto scroll = make<UIScrollView>(root->bounds());
        scroll->setClipsToBounds(true);
        scroll->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        scroll->setBackgroundColor(UIColor::clear());
        const UIFont font = UIFontExtension::mySystemFontOfSize(16);
        auto lyric = make<UILabel>(CGRect{kMargin, kMargin, 375 - 2 * kMargin, 20});
        auto hidden = make<UILabel>(CGRect{kMargin, kMargin, 375 - 2 * kMargin, 20});
        for (const auto& label : {lyric, hidden}) {
            label->setFont(font);
            label->setNumberOfLines(0);
            label->setTextColor(UIColor::white());
            label->setTextAlignment(NSTextAlignment::center);
        }
        hidden->setHidden(true);
        scroll->addSubview(lyric);
        scroll->addSubview(hidden);
        root->addSubview(scroll);
        if (page) {
            page->setView(root);
            page->scrolView = scroll;
            page->lblLyric = lyric;
            page->lblLyricsHidden = hidden;
        }
        return UINib::Objects{root};
    });
}

}  // namespace lvt

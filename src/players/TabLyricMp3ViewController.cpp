/*
 * Shows a song's words as timed karaoke lines in a table, or as the [SUB] part or the plain lyric
 * in a scrolling label. The saved mode or the mode button leads to showMode, which passes to the
 * method for that mode; showLyric instead follows the sub setting. showKaraoke fills rows_, which
 * the table draws, and karaokeLines, which can be highlighted; updateKaraoke then moves the
 * highlight as the playing time advances. Measured heights are kept until the text or the width
 * changes.
 */
#include "players/TabLyricMp3ViewController.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "foundation/Log.h"
#include "players/KaraokeLineTableViewCell.h"
#include "players/PlayerMp3ViewController.h"
#include "service/GlobalEntity.h"
#include "shell/Libs.h"
#include "shell/StringExtension.h"
#include "shell/UIFontExtension.h"
#include "shell/UILabelExtension.h"
#include "uikit/NSStringDrawing.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

// The bracket belongs to each marker, so a search for [SUB] doesn't hit inside [NOSUB].
constexpr const char* kSubOpen = "[SUB]";
constexpr const char* kSubClose = "[/SUB]";
constexpr const char* kNoSubOpen = "[NOSUB]";
constexpr const char* kNoSubClose = "[/NOSUB]";
constexpr CGFloat kMargin = KaraokeLineTableViewCell::kMargin;
constexpr const char* kLineId = "KaraokeLineTableViewCell";

// A karaoke line's HTML: white, or for the sung line its first part bold cyan and a second part (after
// "<br/>") cyan under it; further parts are dropped.
std::string lineHtml(std::string_view text, bool sung) {
    if (!sung)
        return "<font color=\"white\">" + std::string(text) + "</font>";
    // Without a break `br` is npos, and the substr below takes the whole text as the first part.
    const auto br = text.find("<br/>");
    std::string html = "<b><font color=\"cyan\">" + std::string(text.substr(0, br)) + "</font></b>";
    if (br != std::string_view::npos) {
        // Steps over the five characters of the break tag; the search after it cuts off a third
        // part.
        const auto second = text.substr(br + 5);
        html +=
            "<br/><font color=\"cyan\">" + std::string(second.substr(0, second.find("<br/>"))) + "</font>";
    }
    return html;
}

// A run of decimal digits, wholly read; none for empty text, other characters or an overflow.
std::optional<int64_t> decimal(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so "12a" leaves `end` short and is
    // refused. It also reads a minus sign, so negative values are refused here.
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// Removes the markers but keeps the text between them, so a lyric with both parts yields both.
std::string strippedLyric(std::string text) {
    // After an erase the search goes on at the same position, because the following text has moved
    // there.
    for (std::string_view marker : {kSubOpen, kSubClose, kNoSubOpen, kNoSubClose})
        for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at))
            text.erase(at, marker.size());
    return text;
}

std::optional<std::string> part(const std::string& lyric, const char* open, const char* close) {
    return StringExtension::slice(lyric, open, close);
}

}  // namespace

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
    // Looks at the raw text only; the time codes are read later by showKaraoke.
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
    // Stripped first, so that markers alone don't count as a lyric. A song whose only words are in
    // the [SUB] part therefore has both the sub and the lyr mode.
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

// Tries the two other modes in a circle: from 2 it tries 0, then 1. Getting `mode` back means that
// no other mode has text; it doesn't say that `mode` itself has any.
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
    // Checked before the cast; a stored number out of range counts as no choice, and the first
    // mode with text is shown.
    int mode = stored >= 0 && stored <= 3 ? static_cast<int>(stored) : none;
    if (mode == none)
        return showMode(none);
    if (isAvailable(mode))
        return showMode(mode);
    // The saved mode isn't rewritten here, so a song that lacks it doesn't change what the next
    // song opens in.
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
            // This leads back into showMode, but only with a mode that has text, so the calls end
            // there.
            return showFirstAvailableMode();
    }
}

void TabLyricMp3ViewController::showNextMode() {
    if (!song())
        return;
    int next = shownMode_;
    // No mode is shown yet, or the song had no lyric when last shown, so there is nothing to step
    // on from and the first mode with text is taken.
    if (shownMode_ == none) {
        for (int mode : {kar, sub, lyr})
            if (isAvailable(mode)) {
                next = mode;
                break;
            }
    } else {
        next = nextAvailableMode(shownMode_);
    }
    if (next == none)
        return;
    // With no other mode to go to, `next` is the one already shown: it is saved again and drawn
    // anew from the top.
    GlobalEntity::setCurrentLyricsMode(next);
    showMode(next);
}

void TabLyricMp3ViewController::showFirstAvailableMode() {
    for (int mode : {kar, sub, lyr})
        if (isAvailable(mode))
            return showMode(mode);
    showNoLyric();
}

void TabLyricMp3ViewController::showNoLyric() {
    // The label and the table are known only once the view is built, so loading comes before their
    // use.
    loadViewIfNeeded();
    displayKaraoke = false;
    shownMode_ = none;
    showTable(false);
    if (auto label = lblLyric.lock()) {
        label->setAttributedText(std::nullopt);
        label->setText(kNoLyricText);
    }
    // The kept height belongs to the former text; layoutLyric would reuse it, since the width
    // hasn't changed.
    lyricHeight_.reset();
    layoutLyric();
    setButtonHidden(true);
}

void TabLyricMp3ViewController::setButtonTitle(int modeShown) {
    auto player = playerMp3ViewController.lock();
    auto button = player ? player->btnSub.lock() : nullptr;
    if (!button)
        return;
    std::string title = modeName(modeShown);
    // A song with karaoke and only a plain lyric gives "KAR > LYR"; with karaoke alone the title
    // is just "KAR".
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
    shownMode_ = kar;
    // Shown again after a song without any lyric hid it.
    setButtonHidden(false);
    setButtonTitle(kar);
    // These are reset together: lastIndex and sungRow_ are positions in the two lists, and old
    // ones would point into the new song's lines.
    karaokeLines.clear();
    lastIndex = -1;
    rows_.clear();
    rowsNotKeptDropped_ = false;
    sungRow_ = -1;
    // A copy held for the whole loop, because the string views below point into it.
    const std::string text = s->musicKara ? s->musicKara->musicKara : std::string();
    std::string_view rest = text;
    for (;;) {
        auto newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        // Lines ended by a carriage return and a newline would otherwise keep the return in their
        // text.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!Libs::isEmpty(line)) {
            auto open = line.find('[');
            // Without an opening bracket `close` is npos too, and the line is skipped, as is one
            // with an unreadable code.
            auto close = open == std::string_view::npos ? open : line.find(']', open + 1);
            if (close != std::string_view::npos) {
                std::string_view code = line.substr(open + 1, close - open - 1);
                if (auto start = Libs::isEmpty(code) ? std::nullopt : parseTimeCode(code)) {
                    std::string_view sung = line.substr(close + 1);
                    // Starts of 1000, 3000, 3000, 2000 and 4000 keep the first, second and last
                    // line. All five become rows, but updateKaraoke relies on the kept ones rising
                    // strictly.
                    const bool kept = karaokeLines.empty() || karaokeLines.back().startTime < *start;
                    if (kept)
                        karaokeLines.push_back({*start, std::string(sung), std::nullopt});
                    // Text and height stay unset until preparedRow first needs them.
                    rows_.push_back({lineHtml(sung, false), std::nullopt, std::nullopt, kept});
                }
            }
        }
        if (newline == std::string_view::npos)
            break;
        rest.remove_prefix(newline + 1);
    }
    if (auto label = lblLyric.lock())
        label->setText(std::nullopt);
    lyricHeight_.reset();
    showTable(true);
    if (auto table = tblKaraoke.lock()) {
        table->reloadData();
        table->setContentOffset({0, 0}, false);
    }
}

std::optional<int64_t> TabLyricMp3ViewController::parseTimeCode(std::string_view code) {
    // At least "mm:ss".
    if (code.size() < 5)
        return std::nullopt;
    // Both leading characters must be digits: "1:02.50" fails here, as its second character is the
    // colon.
    auto minutes = decimal(code.substr(0, 2));
    auto colon = code.find(':');
    if (!minutes || colon == std::string_view::npos)
        return std::nullopt;
    auto dot = code.find('.', colon + 1);
    // Without a dot the seconds run to the end of the code. They aren't held below 60, so "01:75"
    // gives 135000.
    auto seconds = decimal(code.substr(colon + 1, dot == std::string_view::npos ? dot : dot - colon - 1));
    if (!seconds)
        return std::nullopt;
    int64_t fraction = 0;
    if (dot != std::string_view::npos) {
        std::string_view digits = code.substr(dot + 1);
        // The whole run after the dot is checked, including digits cut below; a dot with nothing
        // after it is refused.
        if (!decimal(digits))
            return std::nullopt;
        // Tenths, hundredths or thousandths of a second; finer digits are cut.
        std::string millis(digits.substr(0, 3));
        // Filled up on the right, because these are decimal places: "5" means 500 milliseconds and
        // "25" means 250.
        millis.resize(3, '0');
        fraction = *decimal(millis);
    }
    constexpr int64_t limit = std::numeric_limits<int64_t>::max();
    // Dividing the room left avoids an overflow in the test itself; minutes have two digits, so
    // what is subtracted stays small.
    if (*seconds > (limit - *minutes * 60000 - fraction) / 1000)
        return std::nullopt;
    // "01:02.5" gives 60000 + 2000 + 500 = 62500.
    return *minutes * 60000 + *seconds * 1000 + fraction;
}

// Called with the playing time in seconds. The highlight only moves forward: a time before the
// highlighted line changes nothing until showKaraoke starts over.
void TabLyricMp3ViewController::updateKaraoke(double seconds) {
    if (!displayKaraoke || karaokeLines.empty() || !std::isfinite(seconds))
        return;
    const double millis = seconds * 1000;
    // Converting a double beyond the range of int64_t is undefined, so such times are clamped;
    // 9.2e18 lies just under the largest value.
    const int64_t now = millis >= 9.2e18    ? std::numeric_limits<int64_t>::max()
                        : millis <= -9.2e18 ? std::numeric_limits<int64_t>::min()
                                            : static_cast<int64_t>(millis);
    // The kept lines start strictly later one after another: the latest started one after the highlight
    // is found by halving.
    const auto from = karaokeLines.begin() + (lastIndex + 1);
    // With starts 1000, 3000 and 5000 and a time of 3.5 s, `next` is the third line and the second
    // becomes the sung one. A line starting exactly at `now` still waits.
    const auto next = std::partition_point(from, karaokeLines.end(),
                                           [now](const KaraokeLine& line) { return line.startTime < now; });
    // No further line has started, so the frequent case ends without touching the table.
    if (next == from)
        return;
    const long found = static_cast<long>(next - karaokeLines.begin()) - 1;
    lastIndex = found;
    // From here on, row and line numbers are the same.
    dropRowsNotKept();
    const long row = found;
    auto table = tblKaraoke.lock();
    std::vector<IndexPath> changed;
    if (sungRow_ != row) {
        // The former line goes back to white, and both rows are reloaded in one call.
        if (sungRow_ >= 0) {
            restyleRow(sungRow_, false);
            changed.push_back({0, sungRow_});
        }
        // Restyled before the reload, since the table reads the new text and height from rows_
        // during it.
        restyleRow(row, true);
        changed.push_back({0, row});
        sungRow_ = row;
        if (table)
            table->reloadRows(changed, UITableViewRowAnimation::none);
    }
    if (!table)
        return;
    // The height of the lines up to the sung one, as the table places them under its top margin (a sung
    // line without text adds none).
    const CGRect sung = table->rectForRow({0, row});
    const bool blank = karaokeRowText(row).empty();
    // The origin includes the header that serves as top margin, so kMargin is taken off again.
    // kScrollLead keeps some of the earlier lines in sight above.
    const long y = static_cast<long>(sung.origin.y + (blank ? 0 : sung.size.height) - kMargin) -
                   static_cast<long>(kScrollLead);
    // The first lines lie within the lead, and the table stays at the top for them.
    if (y >= 1)
        table->setContentOffset({0, static_cast<CGFloat>(y)}, true);
}

void TabLyricMp3ViewController::dropRowsNotKept() {
    // Runs once for each karaoke text, at its first highlight. Until then the table shows all
    // timed lines, also those whose start is out of order.
    if (rowsNotKeptDropped_)
        return;
    rowsNotKeptDropped_ = true;
    // Each kept row was added along with one karaoke line, so equal sizes mean that there is
    // nothing to drop.
    if (rows_.size() == karaokeLines.size())
        return;
    std::erase_if(rows_, [](const Row& r) { return !r.kept; });
    // Row numbers shift with the erasure, so an earlier one would name another line.
    sungRow_ = -1;
    if (auto table = tblKaraoke.lock())
        table->reloadData();
}

// Uses one number for both lists, so it may only be called after dropRowsNotKept. The words come
// from karaokeLines, because a row holds only finished HTML.
void TabLyricMp3ViewController::restyleRow(long row, bool sung) {
    Row& r = rows_[static_cast<std::size_t>(row)];
    r.html = lineHtml(karaokeLines[static_cast<std::size_t>(row)].text, sung);
    r.text.reset();
    // Bold text is wider and may wrap differently, so the height has to be measured again.
    r.height.reset();
}

// Fills in a row's styled text and height on first use and returns them from the row afterwards.
// `row` must be in range; the callers check it.
TabLyricMp3ViewController::Row& TabLyricMp3ViewController::preparedRow(long row) {
    const CGFloat width = lyricWidth();
    // A new width spoils the heights but not the styled texts, which are kept.
    if (rowWidth_ != width) {
        // Every height was measured at another width.
        for (auto& r : rows_)
            r.height.reset();
        rowWidth_ = width;
    }
    Row& r = rows_[static_cast<std::size_t>(row)];
    if (r.text && r.height)
        return r;
    auto hidden = lblLyricsHidden.lock();
    // The row goes back unprepared; callers then fall back to empty text or a height of 0.
    if (!hidden)
        return r;
    if (!r.text) {
        // The hidden label turns the HTML into styled text and lends its font for measuring.
        UILabelExtension::setHTML(*hidden, r.html, true);
        r.text = hidden->attributedText().value_or(NSAttributedString());
    }
    // Unrounded, so that the rows stand as the lines of one text would; a line without text keeps its
    // place as an empty line.
    const UIFont font = hidden->font();
    r.height = r.text->empty()
                   ? font.lineHeight()
                   : NSStringDrawing::sizeOfLines(NSStringDrawing::lines(*r.text, width, font)).height;
    return r;
}

NSAttributedString TabLyricMp3ViewController::karaokeRowText(long row) {
    if (row < 0 || row >= numberOfKaraokeRows())
        return {};
    return preparedRow(row).text.value_or(NSAttributedString());
}

std::shared_ptr<UITableViewCell> TabLyricMp3ViewController::cellForRowAt(UITableView& table,
                                                                         const IndexPath& indexPath) {
    auto cell =
        std::dynamic_pointer_cast<KaraokeLineTableViewCell>(table.dequeueReusableCell(kLineId, indexPath));
    // Drawing and heightForRowAt use the same prepared row, so the text fits the height the table
    // was told.
    if (cell && indexPath.row >= 0 && indexPath.row < numberOfKaraokeRows())
        cell->lblLine()->setAttributedText(preparedRow(indexPath.row).text);
    return cell;
}

std::optional<CGFloat> TabLyricMp3ViewController::heightForRowAt(UITableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= numberOfKaraokeRows())
        return 0;
    return preparedRow(indexPath.row).height.value_or(0);
}

// Shared by the two label modes: switches from the table to the label, shows the button and only
// then sets the text.
void TabLyricMp3ViewController::showPart(int mode, const std::string& text) {
    loadViewIfNeeded();
    displayKaraoke = false;
    shownMode_ = mode;
    showTable(false);
    setButtonHidden(false);
    setButtonTitle(mode);
    renderLyric(text);
}

void TabLyricMp3ViewController::showSubLyric() {
    if (auto s = song()) {
        // The callers in this class check first that there is a sub part; the empty text covers a
        // direct call.
        showPart(sub, part(s->musicLyric, kSubOpen, kSubClose).value_or(""));
        scrollToTop();
    }
}

void TabLyricMp3ViewController::showNoSubLyric() {
    if (auto s = song()) {
        auto noSub = part(s->musicLyric, kNoSubOpen, kNoSubClose);
        // Prefers the part marked as without sub; a lyric that has none is shown whole, with its
        // markers removed.
        showPart(lyr, noSub && !Libs::isEmpty(*noSub) ? *noSub : strippedLyric(s->musicLyric));
    }
}

void TabLyricMp3ViewController::showLyric() {
    auto s = song();
    if (!s)
        return;
    loadViewIfNeeded();
    displayKaraoke = false;
    showTable(false);
    const std::string stripped = strippedLyric(s->musicLyric);
    // The second test catches a lyric made of markers alone.
    if (Libs::isEmpty(s->musicLyric) || Libs::isEmpty(stripped))
        return showNoLyric();
    auto subPart = part(s->musicLyric, kSubOpen, kSubClose);
    auto noSubPart = part(s->musicLyric, kNoSubOpen, kNoSubClose);
    const bool subBlank = !subPart || Libs::isEmpty(*subPart);
    const bool noSubBlank = !noSubPart || Libs::isEmpty(*noSubPart);
    // The button starts out visible only when both parts have text; the branches below may change
    // that.
    setButtonHidden(subBlank || noSubBlank);
    if (GlobalEntity::subActive()) {
        if (subBlank) {
            renderLyric(stripped);
            setButtonHidden(true);
            shownMode_ = lyr;
        } else {
            renderLyric(*subPart);
            // A song with a [SUB] part but no [NOSUB] part gets the button too: its stripped lyric
            // counts as the lyr mode, so a tap has somewhere to go.
            setButtonHidden(false);
            shownMode_ = sub;
        }
    } else {
        renderLyric(noSubBlank ? stripped : *noSubPart);
        shownMode_ = lyr;
    }
    // The button, where it shows, names the mode shown and the one a tap moves to.
    setButtonTitle(shownMode_);
    scrollToTop();
}

// --- Layout -------------------------------------------------------------------------------------------

void TabLyricMp3ViewController::renderLyric(const std::string& text) {
    // The lyric is plain text: its line breaks stay line breaks.
    std::string html = "<font color=\"white\">";
    // Room for the enclosing tags and a few breaks; more breaks only make the string grow.
    html.reserve(text.size() + 64);
    // The carriage return is dropped, so a pair of return and newline gives one break.
    for (char c : text)
        if (c == '\n')
            html += "<br/>";
        else if (c != '\r')
            html += c;
    render(html + "</font>");
}

void TabLyricMp3ViewController::render(const std::string& html) {
    if (auto label = lblLyric.lock())
        UILabelExtension::setHTML(*label, html, true);
    // Measured when the page is next laid out.
    lyricHeight_.reset();
    // Asking for view() would load it, so the layout is only requested once the view is there.
    if (isViewLoaded())
        view()->setNeedsLayout();
}

void TabLyricMp3ViewController::showTable(bool karaoke) {
    // Exactly one of the two is meant to show, so both are switched together.
    if (auto table = tblKaraoke.lock())
        table->setHidden(!karaoke);
    if (auto scroll = scrolView.lock())
        scroll->setHidden(karaoke);
}

CGFloat TabLyricMp3ViewController::lyricWidth() const {
    // Used for the label and for the karaoke rows alike. At least 1, so that measuring gets a
    // positive width even before the page has its size.
    auto scroll = scrolView.lock();
    return scroll ? std::max<CGFloat>(scroll->bounds().size.width - 2 * kMargin, 1) : 1;
}

void TabLyricMp3ViewController::layoutLyric() {
    auto scroll = scrolView.lock();
    auto label = lblLyric.lock();
    if (!scroll || !label)
        return;
    const CGFloat width = lyricWidth();
    // The height is measured again only after a reset or at another width; layout passes in
    // between reuse it.
    if (!lyricHeight_ || lyricHeightWidth_ != width) {
        // The huge height stands for no limit, so that the whole lyric is measured.
        lyricHeight_ = label->sizeThatFits({width, 1e7}).height;
        lyricHeightWidth_ = width;
    }
    label->setFrame({kMargin, kMargin, width, *lyricHeight_});
    // The margin counts twice, above and below the text, so the last line scrolls clear of the
    // edge.
    scroll->setContentSize({scroll->bounds().size.width, *lyricHeight_ + 2 * kMargin});
}

void TabLyricMp3ViewController::viewDidLayoutSubviews() {
    TabBaseViewController::viewDidLayoutSubviews();
    // Catches up on what render put off: the new text is measured here, at the page's current
    // width.
    layoutLyric();
    // Rows measured at another width are measured again.
    if (auto table = tblKaraoke.lock(); table && displayKaraoke && rowWidth_ != lyricWidth())
        table->reloadData();
}

// Resets both views, whichever is hidden, so that neither opens at the former song's position.
void TabLyricMp3ViewController::scrollToTop() {
    if (auto scroll = scrolView.lock())
        scroll->setContentOffset({0, 0}, false);
    if (auto table = tblKaraoke.lock())
        table->setContentOffset({0, 0}, false);
}

void TabLyricMp3ViewController::registerInterfaceFile() {
    UINib::registerOwned<TabLyricMp3ViewController>(
        [](const std::shared_ptr<TabLyricMp3ViewController>& page) {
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
            // Never shown: preparedRow uses it to style and measure karaoke rows, so it shares the
            // visible label's settings.
            auto hidden = make<UILabel>(CGRect{kMargin, kMargin, 375 - 2 * kMargin, 20});
            for (const auto& label : {lyric, hidden}) {
                label->setFont(font);
                // Zero lifts the limit on lines, so long lyrics wrap freely.
                label->setNumberOfLines(0);
                label->setTextColor(UIColor::white());
                label->setTextAlignment(NSTextAlignment::center);
            }
            hidden->setHidden(true);
            scroll->addSubview(lyric);
            scroll->addSubview(hidden);
            root->addSubview(scroll);
            auto table = make<UITableView>(root->bounds());
            // Resizes with the root exactly as the scroll view does, so the width taken from that
            // view holds for the rows too.
            table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            table->setBackgroundColor(UIColor::clear());
            table->separatorStyle = UITableViewCellSeparatorStyle::none;
            table->allowsSelection = false;
            // The empty header and footer serve as margins above and below the lines;
            // updateKaraoke takes the header off when it scrolls.
            table->setSectionHeaderHeight(kMargin);
            table->setSectionFooterHeight(kMargin);
            table->registerClass<KaraokeLineTableViewCell>(kLineId);
            table->setHidden(true);
            root->addSubview(table);
            if (page) {
                page->scrolView = scroll;
                page->lblLyric = lyric;
                page->lblLyricsHidden = hidden;
                page->tblKaraoke = table;
                // Data source and delegate are the page itself, so without a page the table stays
                // unconnected.
                table->setDataSource(page);
                table->setDelegate(page);
            }
            return root;
        });
}

}  // namespace lvt

// The lyric page's karaoke with generated timed lines, against a bare loop doing the least the same
// result needs, in processor time. Parse (2,000 lines): the page's showKaraoke against codes read with
// from_chars and the same HTML built in one reserved string and imported once. A highlight step: a
// report that finds a new line, with 3,000 lines against 60; shown: the same followed by the page's
// layout and picture, as each step reaches the screen. No new line: a report that finds nothing new,
// against a bare binary search. Goals: parse at most 1.5 times its bare counterpart, a step (highlight
// and shown) with 3,000 lines at most 1.5 times one with 60, a report without a new line at most 3 times
// the bare search.

#include <benchmark/benchmark.h>

#include "Comparison.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "players/PlayerMp3ViewController.h"
#include "players/TabLyricMp3ViewController.h"
#include "shell/UIFontExtension.h"
#include "shell/UILabelExtension.h"
#include "uikit/UILabel.h"
#include "uikit/UIWindow.h"

using namespace UIKit;

namespace {

constexpr int kParsedLines = 2000;
constexpr double kTick = 0.5;

// Line i starts at i half-seconds and a quarter; every seventh has a second line.
std::string generatedKaraoke(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        const int ms = i * 500 + 250;
        char code[32];
        std::snprintf(code, sizeof code, "[%02d:%02d.%02d]", ms / 60000, ms / 1000 % 60, ms % 1000 / 10);
        text += code;
        text += "Câu hát số " + std::to_string(i) + (i % 7 == 3 ? "<br/>Lời dịch của câu" : "") + "\n";
    }
    return text;
}

struct Page {
    std::shared_ptr<lvt::PlayerMp3ViewController> player;
    std::shared_ptr<lvt::TabLyricMp3ViewController> tab;
    std::shared_ptr<UIWindow> window;
};

// The lyric page alone in a window of its size, with a song of `lines` karaoke lines.
Page makePage(int lines) {
    lvt::PlayerMp3ViewController::registerInterfaceFile();
    Page page;
    page.player = make<lvt::PlayerMp3ViewController>();
    page.player->loadViewIfNeeded();
    page.tab = page.player->tabLyricViewController;
    page.tab->loadViewIfNeeded();
    page.window = make<UIWindow>(CGRect{0, 0, 375, 331});
    page.window->setBackgroundColor(UIColor::black());
    page.tab->view()->setFrame({0, 0, 375, 331});
    page.window->addSubview(page.tab->view());
    auto reply = std::make_shared<lvt::SongListenEntity>();
    auto song = std::make_shared<lvt::SongEntity>();
    song->musicKara = std::make_shared<lvt::KaraokeInfo>();
    song->musicKara->musicKara = generatedKaraoke(lines);
    reply->data->music = song;
    page.player->songListenEntity = reply;
    return page;
}

struct BareLine {
    int64_t start;
    std::string text;
};

int64_t digits(std::string_view text) {
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::shared_ptr<UILabel> bareLabel() {
    auto label = make<UILabel>(CGRect{16, 16, 343, 20});
    label->setFont(lvt::UIFontExtension::mySystemFontOfSize(16));
    label->setNumberOfLines(0);
    return label;
}

// Reads the lines and imports their text once.
std::vector<BareLine> bareParse(const std::string& text, UILabel& label) {
    std::vector<BareLine> lines;
    std::string html;
    html.reserve(text.size() + 64);
    html += "<font color=\"white\">";
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        const auto close = line.find(']');
        const std::string_view code = line.substr(1, close - 1);
        const int64_t start = digits(code.substr(0, 2)) * 60000 + digits(code.substr(3, 2)) * 1000 +
                              digits(code.substr(6)) * 10;
        const std::string_view sung = line.substr(close + 1);
        html += sung;
        html += "<br/>";
        if (lines.empty() || lines.back().start < start)
            lines.push_back({start, std::string(sung)});
    }
    html += "</font>";
    lvt::UILabelExtension::setHTML(label, html, true);
    return lines;
}

// The line of a position by binary search; -1 before the first.
long bareFind(const std::vector<BareLine>& lines, int64_t now) {
    auto next =
        std::partition_point(lines.begin(), lines.end(), [now](const BareLine& l) { return l.start < now; });
    return static_cast<long>(next - lines.begin()) - 1;
}

double parse() {
    static auto page = makePage(kParsedLines);
    return lvt::bench::cpuSeconds([&] {
        for (int i = 0; i < 5; ++i)
            page.tab->showKaraoke();
    });
}

double bareParseRun() {
    static const std::string text = generatedKaraoke(kParsedLines);
    static auto label = bareLabel();
    std::size_t kept = 0;
    const double seconds = lvt::bench::cpuSeconds([&] {
        for (int i = 0; i < 5; ++i)
            kept = bareParse(text, *label).size();
    });
    return kept > 0 ? seconds : -1;
}

// A page of `lines` lines that steps on every report half a second later than the last; the song starts
// again at its end.
class Stepping {
  public:
    explicit Stepping(int lines) : lines_(lines), page_(makePage(lines)) {
        page_.tab->showKaraoke();
        page_.window->layoutIfNeeded();
    }
    // Seconds of 100 steps; with `shown`, the page is laid out and drawn after each.
    double run(bool shown) {
        return lvt::bench::cpuSeconds([&] {
            for (int i = 0; i < 100; ++i) {
                seconds_ += kTick;
                if (seconds_ * 1000 > lines_ * 500) {
                    seconds_ = kTick;
                    page_.tab->lastIndex = -1;
                }
                page_.tab->updateKaraoke(seconds_);
                if (shown)
                    benchmark::DoNotOptimize(page_.window->snapshot(1));
            }
        });
    }

  private:
    int lines_;
    Page page_;
    double seconds_ = 0;
};

Stepping& stepping(int lines) {
    static std::map<int, std::unique_ptr<Stepping>> pages;
    auto& page = pages[lines];
    if (!page)
        page = std::make_unique<Stepping>(lines);
    return *page;
}

constexpr int kReports = 100000;

// A report between two starts: the highlight stays.
double noNewLine() {
    static auto page = [] {
        auto p = makePage(kParsedLines);
        p.tab->showKaraoke();
        p.tab->updateKaraoke(100.6);
        return p;
    }();
    const double seconds = lvt::bench::cpuSeconds([&] {
        for (int i = 0; i < kReports; ++i)
            page.tab->updateKaraoke(100.7);
    });
    benchmark::DoNotOptimize(page.tab->lastIndex);
    return seconds;
}

double bareSearch() {
    static auto label = bareLabel();
    static const auto lines = bareParse(generatedKaraoke(kParsedLines), *label);
    return lvt::bench::cpuSeconds([&] {
        for (int i = 0; i < kReports; ++i) {
            long found = bareFind(lines, 100700);
            benchmark::DoNotOptimize(found);
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    lvt::bench::add({"karaoke: parse 2,000 lines", parse, bareParseRun, 1.5});
    lvt::bench::add({"karaoke: a highlight step, 3,000 lines / 60", [] { return stepping(3000).run(false); },
                     [] { return stepping(60).run(false); }, 1.5});
    lvt::bench::add({"karaoke: a step shown, 3,000 lines / 60", [] { return stepping(3000).run(true); },
                     [] { return stepping(60).run(true); }, 1.5});
    lvt::bench::add({"karaoke: a report without a new line", noNewLine, bareSearch, 3});
    return lvt::bench::runMain(argc, argv);
}

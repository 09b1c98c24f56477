// The lyric page's karaoke with generated timed lines, against a bare loop doing the least the same
// result needs. Parse (2,000 lines): the page's showKaraoke against codes read with from_chars and the
// same HTML built in one reserved string and imported once. Highlight: a report that finds a new line,
// with 60 and with 3,000 lines; Shown: the same followed by the page's layout and picture, as each step
// reaches the screen. Bare highlight: a binary search and one import of the rebuilt text (what stepping
// cost when each step imported the whole text again). No new line: a report that finds nothing new
// against the bare binary search. Goals: parse at most 1.5 times its bare counterpart, a step (highlight
// and shown) with 3,000 lines at most 1.5 times one with 60, a report without a new line at most 3 times
// the bare search.

#include <benchmark/benchmark.h>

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

void bareHighlight(const std::vector<BareLine>& lines, long current, UILabel& label) {
    std::string html;
    html.reserve(lines.size() * 64);
    for (long k = 0; k < static_cast<long>(lines.size()); ++k) {
        html += k == current ? "<b><font color=\"cyan\">" : "<font color=\"white\">";
        html += lines[static_cast<std::size_t>(k)].text;
        html += k == current ? "</font></b><br/>" : "</font><br/>";
    }
    lvt::UILabelExtension::setHTML(label, html, true);
}

void Parse(benchmark::State& state) {
    auto page = makePage(kParsedLines);
    for (auto _ : state)
        page.tab->showKaraoke();
    state.counters["lines"] = static_cast<double>(page.tab->karaokeLines.size());
}

void BareParse(benchmark::State& state) {
    const std::string text = generatedKaraoke(kParsedLines);
    auto label = bareLabel();
    std::size_t kept = 0;
    for (auto _ : state)
        kept = bareParse(text, *label).size();
    state.counters["lines"] = static_cast<double>(kept);
}

// Each report half a second later than the last finds the next line; the song starts again at its end.
// With `shown`, the page is laid out and drawn after each report.
void step(benchmark::State& state, bool shown) {
    const int lines = static_cast<int>(state.range(0));
    auto page = makePage(lines);
    page.tab->showKaraoke();
    page.window->layoutIfNeeded();
    double seconds = 0;
    for (auto _ : state) {
        seconds += kTick;
        if (seconds * 1000 > lines * 500) {
            seconds = kTick;
            page.tab->lastIndex = -1;
        }
        page.tab->updateKaraoke(seconds);
        if (shown)
            benchmark::DoNotOptimize(page.window->snapshot(1));
    }
}

void Highlight(benchmark::State& state) {
    step(state, false);
}

void Shown(benchmark::State& state) {
    step(state, true);
}

void BareHighlight(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto label = bareLabel();
    const auto lines = bareParse(generatedKaraoke(count), *label);
    double seconds = 0;
    for (auto _ : state) {
        seconds += kTick;
        if (seconds * 1000 > count * 500)
            seconds = kTick;
        bareHighlight(lines, bareFind(lines, static_cast<int64_t>(seconds * 1000)), *label);
    }
}

// A report between two starts: the highlight stays.
void NoNewLine(benchmark::State& state) {
    auto page = makePage(kParsedLines);
    page.tab->showKaraoke();
    page.tab->updateKaraoke(100.6);
    for (auto _ : state)
        page.tab->updateKaraoke(100.7);
    benchmark::DoNotOptimize(page.tab->lastIndex);
}

void BareSearch(benchmark::State& state) {
    auto label = bareLabel();
    const auto lines = bareParse(generatedKaraoke(kParsedLines), *label);
    long found = 0;
    for (auto _ : state) {
        found = bareFind(lines, 100700);
        benchmark::DoNotOptimize(found);
    }
}

// Keeps each benchmark's time per iteration for the ratios.
std::map<std::string, double> seconds;

class Reporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(Highlight)->Arg(60)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Shown)->Arg(60)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareHighlight)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(NoNewLine)->Unit(benchmark::kNanosecond);
BENCHMARK(BareSearch)->Unit(benchmark::kNanosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const char* name : {"Highlight", "Shown"}) {
        const double shortSong = seconds[std::string(name) + "/60"];
        if (shortSong > 0)
            std::cout << name
                      << " step, 3,000 lines / 60 lines: " << seconds[std::string(name) + "/3000"] / shortSong
                      << " (goal: 1.5 or less)\n";
    }
    return 0;
}

// A numbered song list page (the charts' layout) handed 2,000 rows in a 375 x 667 window, scrolled to
// its end one screen per step, against a bare table of plain cells with the same rows and steps. Reports
// the cells configured per step, which should stay near the visible rows whatever the list's length.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "browse/TabSongViewController.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UIWindow.h"

using namespace UIKit;

namespace {

constexpr int kRows = 2000;
constexpr CGFloat kScreenHeight = 667;

lvt::SongList generatedRows() {
    lvt::SongList list;
    for (int i = 0; i < kRows; ++i) {
        auto song = std::make_shared<lvt::SongEntity>();
        song->musicId = std::to_string(i);
        song->musicTitle = "Bài hát số " + std::to_string(i + 1);
        song->musicArtist = i % 2 ? "Sơn Tùng M-TP" : "Mỹ Tâm";
        song->musicBitrate = i % 3 ? "320" : "128";
        list.push_back(song);
    }
    return list;
}

// The list page, counting the rows it configures.
class CountingPage : public lvt::TabSongViewController {
  public:
    CountingPage()
        : TabSongViewController(nullptr, nullptr, LayoutId::SONG_TYPE_THREE_TABLEVIEW_CELL,
                                lvt::ListentType::clickItemHavePlaylist) {}
    long configured = 0;
    std::shared_ptr<UITableViewCell> cellForRowAt(UITableView& table, const IndexPath& indexPath) override {
        ++configured;
        return TabSongViewController::cellForRowAt(table, indexPath);
    }
};

class PlainRows : public UITableViewDataSource {
  public:
    explicit PlainRows(lvt::SongList rows) : rows_(std::move(rows)) {}
    long configured = 0;
    long numberOfRowsInSection(UITableView&, long) override { return static_cast<long>(rows_.size()); }
    std::shared_ptr<UITableViewCell> cellForRowAt(UITableView& table, const IndexPath& indexPath) override {
        ++configured;
        auto cell = table.dequeueReusableCell("plain");
        auto content = cell->contentView();
        if (content->subviews().empty()) {
            content->addSubview(make<UILabel>(CGRect{16, 0, 343, 70}));
        }
        std::static_pointer_cast<UILabel>(content->subviews()[0])
            ->setText(rows_[static_cast<std::size_t>(indexPath.row)]->musicTitle);
        return cell;
    }

  private:
    lvt::SongList rows_;
};

// Scrolls the table one screen per step to its end; the number of steps taken.
long scrollToEnd(UITableView& table) {
    long steps = 0;
    table.setContentOffset({0, 0});
    table.layoutIfNeeded();
    while (table.contentOffset().y < table.maximumContentOffset().y) {
        table.setContentOffset(
            {0, std::min(table.contentOffset().y + kScreenHeight, table.maximumContentOffset().y)});
        table.layoutIfNeeded();
        ++steps;
    }
    return steps;
}

// Scrolls to the end while the state runs; reports the cells configured and the time per step.
void measure(benchmark::State& state, UITableView& table, long& configured) {
    long steps = 0;
    configured = 0;
    for (auto _ : state) {
        steps += scrollToEnd(table);
    }
    state.counters["cells_per_step"] = static_cast<double>(configured) / static_cast<double>(steps);
    state.counters["time_per_step"] = benchmark::Counter(
        static_cast<double>(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ListPage(benchmark::State& state) {
    auto window = make<UIWindow>(CGRect{0, 0, 375, kScreenHeight});
    auto page = make<CountingPage>();
    window->setRootViewController(page);
    window->makeKeyAndVisible();
    page->onloadDataFinish(generatedRows());
    auto table = page->tableView.lock();
    measure(state, *table, page->configured);
}

void BareTable(benchmark::State& state) {
    auto window = make<UIWindow>(CGRect{0, 0, 375, kScreenHeight});
    auto root = make<UIViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto table = make<UITableView>(root->view()->bounds());
    table->registerClass<UITableViewCell>("plain");
    table->setRowHeight(lvt::TabSongViewController::rowHeight(
        lvt::ConstantsLayoutId::LayoutId::SONG_TYPE_THREE_TABLEVIEW_CELL));
    auto rows = std::make_shared<PlainRows>(generatedRows());
    table->setDataSource(rows);
    root->view()->addSubview(table);
    measure(state, *table, rows->configured);
}

}  // namespace

BENCHMARK(ListPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BareTable)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// A numbered song list page (the charts' layout) handed 2,000 rows in a 375 x 667 window, scrolled to
// its end one screen per step, against a bare table of plain cells with the same rows and steps, in
// processor time. A run fails when either side configures more than the visible rows and two per step:
// that should hold whatever the list's length.

#include <benchmark/benchmark.h>

#include "Comparison.h"

#include <iostream>
#include <memory>
#include <string>

#include "browse/TabSongViewController.h"
#include "foundation/RunLoop.h"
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

// Passes every question of the table to the rows' own source, counting the rows it configures.
class CountingRows : public UITableViewDataSource {
  public:
    explicit CountingRows(std::shared_ptr<UITableViewDataSource> rows) : rows_(std::move(rows)) {}
    long configured = 0;
    long numberOfSections(UITableView& table) override { return rows_->numberOfSections(table); }
    long numberOfRowsInSection(UITableView& table, long section) override {
        return rows_->numberOfRowsInSection(table, section);
    }
    std::shared_ptr<UITableViewCell> cellForRowAt(UITableView& table, const IndexPath& indexPath) override {
        ++configured;
        return rows_->cellForRowAt(table, indexPath);
    }

  private:
    std::shared_ptr<UITableViewDataSource> rows_;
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
        if (content->subviews().empty())
            content->addSubview(make<UILabel>(CGRect{16, 0, 343, 70}));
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

// Seconds of scrolling `table` to its end three times; failed when a step configured too many cells.
double measure(UITableView& table, long& configured) {
    long steps = 0;
    configured = 0;
    const double seconds = lvt::bench::cpuSeconds([&] {
        for (int i = 0; i < 3; ++i)
            steps += scrollToEnd(table);
    });
    const long visible = static_cast<long>(kScreenHeight / table.rowHeight()) + 1;
    return steps > 0 && configured > 0 && configured <= steps * (visible + 2) ? seconds : -1;
}

// The list page as the app builds it, with its rows handed over and settled; the table's questions go
// through a counter to the page.
struct ListPage {
    std::shared_ptr<lvt::TabSongViewController> page;
    std::shared_ptr<UITableView> table;
    std::shared_ptr<CountingRows> rows;
};

double listPage() {
    static auto window = make<UIWindow>(CGRect{0, 0, 375, kScreenHeight});
    static const ListPage list = [] {
        auto page = make<lvt::TabSongViewController>(
            nullptr, nullptr, lvt::TabSongViewController::LayoutId::SONG_TYPE_THREE_TABLEVIEW_CELL,
            lvt::ListentType::clickItemHavePlaylist);
        window->setRootViewController(page);
        window->makeKeyAndVisible();
        page->onloadDataFinish(generatedRows());
        Foundation::RunLoop::main().runUntilIdle();
        auto table = page->tableView.lock();
        auto source = table ? table->dataSource() : nullptr;
        if (!source)
            return ListPage{page, nullptr, nullptr};
        auto rows = std::make_shared<CountingRows>(source);
        table->setDataSource(rows);
        return ListPage{page, table, rows};
    }();
    if (!list.table) {
        std::cerr << "bench_browse: the list page has no table with rows\n";
        return -1;
    }
    return measure(*list.table, list.rows->configured);
}

double bareTable() {
    static auto window = make<UIWindow>(CGRect{0, 0, 375, kScreenHeight});
    static auto rows = std::make_shared<PlainRows>(generatedRows());
    static auto table = [] {
        auto root = make<UIViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        auto t = make<UITableView>(root->view()->bounds());
        t->registerClass<UITableViewCell>("plain");
        t->setRowHeight(lvt::TabSongViewController::rowHeight(
            lvt::ConstantsLayoutId::LayoutId::SONG_TYPE_THREE_TABLEVIEW_CELL));
        t->setDataSource(rows);
        root->view()->addSubview(t);
        return t;
    }();
    return measure(*table, rows->configured);
}

}  // namespace

int main(int argc, char** argv) {
    lvt::bench::add({"list page: 2,000 rows scrolled to the end", listPage, bareTable, 2});
    return lvt::bench::runMain(argc, argv);
}

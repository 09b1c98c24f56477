/*
 * Checks how a table view loads, reuses, reloads, deletes, selects and scrolls to rows, and how it
 * makes cells from registered classes and interface files. One object acts as model, data source
 * and delegate, and records what the table asks and reports, so tests can verify how much work a
 * change causes as well as its result. Changes to the table wait for the next layout pass or for a
 * request for the visible cells. The model must therefore be changed before the table is told or
 * asked.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "uikit/UINib.h"
#include "uikit/UITableView.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWindow.h"

using namespace UIKit;

namespace {

// Counts cells constructed, not cells handed out, which is how tests tell reuse from creation. It
// outlives each test, so SetUp puts it back to 0.
int gCellsMade = 0;

struct TextCell : UITableViewCell {
    TextCell(UITableViewCellStyle style, std::string id) : UITableViewCell(style, std::move(id)) {
        ++gCellsMade;
    }
    std::string className() const override { return "TextCell"; }
    // Puts the row's text into the table's dump, where a test checks the order of the cells.
    std::optional<std::string> dumpText() const override { return text; }
    std::string text;
};

// Rows are texts; a deletion through editing removes the row from the model and then from the table.
struct Rows : UITableViewDataSource, UITableViewDelegate {
    std::vector<std::vector<std::string>> sections;
    // Index paths in the order the table asked for their cells. Tests clear it before a step to
    // see what that step alone asks for.
    std::vector<IndexPath> asked;
    std::vector<std::string> events;
    bool editable = true;
    int extraDeleted = 0;  // rows the model loses without telling the table

    long numberOfSections(UITableView&) override { return static_cast<long>(sections.size()); }
    long numberOfRowsInSection(UITableView&, long s) override {
        return static_cast<long>(sections[static_cast<std::size_t>(s)].size());
    }
    std::shared_ptr<UITableViewCell> cellForRowAt(UITableView& table, const IndexPath& ip) override {
        asked.push_back(ip);
        // The cast is unchecked and relies on TextCell being the class registered under this
        // identifier. The text is set on every call because a reused cell still carries that of
        // its former row.
        auto cell = std::static_pointer_cast<TextCell>(table.dequeueReusableCell("TextCell", ip));
        cell->text = sections[static_cast<std::size_t>(ip.section)][static_cast<std::size_t>(ip.row)];
        return cell;
    }
    std::optional<CGFloat> heightForHeaderInSection(UITableView&, long) override { return 20; }
    // 44 points unless set here; each ask is noted.
    std::map<IndexPath, CGFloat> heights;
    std::vector<IndexPath> heightsAsked;
    std::optional<CGFloat> heightForRowAt(UITableView&, const IndexPath& ip) override {
        heightsAsked.push_back(ip);
        auto it = heights.find(ip);
        return it == heights.end() ? std::nullopt : std::optional<CGFloat>(it->second);
    }
    bool canEditRowAt(UITableView&, const IndexPath&) override { return editable; }
    void commitEditingStyle(UITableView& table, UITableViewCellEditingStyle style,
                            const IndexPath& ip) override {
        ASSERT_EQ(style, UITableViewCellEditingStyleDelete);
        auto& rows = sections[static_cast<std::size_t>(ip.section)];
        // The row leaves the model before the table is told, since the table compares its own
        // count with the data source. The erased range must stay inside the section: row 1 with
        // one extra takes rows 1 and 2, the last of three.
        rows.erase(rows.begin() + ip.row, rows.begin() + ip.row + 1 + extraDeleted);
        table.deleteRows({ip}, UITableViewRowAnimation::automatic);
    }
    void didSelectRowAt(UITableView&, const IndexPath& ip) override {
        events.push_back("select " + ip.description());
    }
    void didDeselectRowAt(UITableView&, const IndexPath& ip) override {
        events.push_back("deselect " + ip.description());
    }
};

// Section 0: 3 rows, section 1: 10 rows; 44-point rows under 20-point headers, in a 320 x 200 table.
// Section 0 spans 0...152 (rows at 20, 64, 108), section 1 starts at 152 (rows from 172).
class TableViewTest : public ::testing::Test {
  protected:
    // The layout pass at the end loads the first screen, so each test starts with four cells made
    // and four asks already recorded.
    void SetUp() override {
        gCellsMade = 0;
        rows = std::make_shared<Rows>();
        rows->sections = {{"a0", "a1", "a2"}, {}};
        for (int i = 0; i < 10; ++i)
            rows->sections[1].push_back("b" + std::to_string(i));
        table = make<UITableView>(CGRect{0, 0, 320, 200});
        table->registerClass<TextCell>("TextCell");
        table->setDataSource(rows);
        table->setDelegate(rows);
        table->layoutIfNeeded();
    }

    // Asking for the visible cells also carries out a pending reload or deletion, so tests may
    // call this without a layout pass before it.
    std::vector<std::string> visibleTexts() {
        std::vector<std::string> out;
        for (const auto& cell : table->visibleCells())
            out.push_back(std::static_pointer_cast<TextCell>(cell)->text);
        return out;
    }

    std::shared_ptr<Rows> rows;
    std::shared_ptr<UITableView> table;
};

}  // namespace

TEST_F(TableViewTest, MaterialisesOnlyTheRowsInView) {
    // The table shows 0...200. The first row of section 1, at 172...216, is cut by the lower edge
    // and still gets a cell; the next would start at 216.
    std::vector<IndexPath> expected{{0, 0}, {0, 1}, {0, 2}, {1, 0}};
    EXPECT_EQ(rows->asked, expected);
    EXPECT_EQ(table->indexPathsForVisibleRows(), expected);
    // Two headers of 20 and 13 rows of 44 make 612: the size covers all rows, though only four
    // have cells.
    EXPECT_EQ(table->contentSize(), (CGSize{320, 40 + 13 * 44}));
    EXPECT_EQ(table->cellForRow({1, 0})->frame(), (CGRect{0, 172, 320, 44}));
    EXPECT_EQ(table->cellForRow({1, 1}), nullptr) << table->dump();
    EXPECT_EQ(gCellsMade, 4);

    std::string dump = table->dump();
    auto at = [&](const char* text) { return dump.find(std::string("\"") + text + "\""); };
    EXPECT_TRUE(at("a0") < at("a1") && at("a1") < at("a2") && at("a2") < at("b0")) << dump;
}

TEST_F(TableViewTest, ScrollingReusesTheCellsThatLeftTheScreen) {
    // Keeps the addresses of the first cells, to be compared with those shown after scrolling.
    std::set<UITableViewCell*> first;
    for (const auto& c : table->visibleCells())
        first.insert(c.get());
    rows->asked.clear();

    table->setContentOffset({0, 300});
    table->layoutIfNeeded();

    // 300...500 meets rows 2 to 7 of section 1 (172 + 44 r).
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"b2", "b3", "b4", "b5", "b6", "b7"}));
    // b2 spans 260...304 and b7 spans 480...524, so both are partly in view and count among the
    // six.
    EXPECT_EQ(rows->asked.size(), 6u);
    EXPECT_EQ(gCellsMade, 6) << "four cells reused, two made";
    int reused = 0;
    for (const auto& c : table->visibleCells())
        reused += first.count(c.get()) ? 1 : 0;
    EXPECT_EQ(reused, 4);
    EXPECT_EQ(table->cellForRow({0, 0}), nullptr);
}

TEST_F(TableViewTest, ReloadRowsAsksOnlyForThoseRows) {
    // Kept to show that the row next to the reloaded one goes on using the very same cell object.
    auto untouched = table->cellForRow({0, 0});
    rows->sections[0][1] = "changed";
    rows->asked.clear();

    table->reloadRows({{0, 1}}, UITableViewRowAnimation::none);
    table->layoutIfNeeded();

    EXPECT_EQ(rows->asked, (std::vector<IndexPath>{{0, 1}}));
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"a0", "changed", "a2", "b0"}));
    EXPECT_EQ(table->cellForRow({0, 0}), untouched);
}

TEST_F(TableViewTest, ReloadRowsMeasuresOnlyThoseRowsAndMovesTheOnesBelow) {
    // Growing from 44 to 100 moves everything below down by 56: the second header from 152 to 208
    // and b0 from 172 to 228, past the lower edge at 200.
    rows->heights[{0, 1}] = 100;
    rows->heightsAsked.clear();
    table->reloadRows({{0, 1}}, UITableViewRowAnimation::none);
    table->layoutIfNeeded();

    EXPECT_EQ(rows->heightsAsked, (std::vector<IndexPath>{{0, 1}}));
    EXPECT_EQ(table->rectForRow({0, 1}), (CGRect{0, 64, 320, 100}));
    EXPECT_EQ(table->rectForRow({0, 2}), (CGRect{0, 164, 320, 44}));
    EXPECT_EQ(table->rectForHeaderInSection(1), (CGRect{0, 208, 320, 20}));
    EXPECT_EQ(table->rectForRow({1, 9}).origin.y, 228 + 9 * 44);
    EXPECT_EQ(table->contentSize(), (CGSize{320, 40 + 12 * 44 + 100}));
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"a0", "a1", "a2"})) << "b0 moved out of view";

    // Rows reloaded while the model's counts changed: everything is measured again.
    rows->sections[0].push_back("a3");
    rows->heightsAsked.clear();
    table->reloadRows({{0, 0}}, UITableViewRowAnimation::none);
    table->layoutIfNeeded();
    // 4 rows and 10 rows make 14 asks. The second header now starts at 20 + 44 + 100 + 44 + 44 =
    // 252.
    EXPECT_EQ(rows->heightsAsked.size(), 14u);
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    EXPECT_EQ(table->rectForHeaderInSection(1).origin.y, 252);
}

TEST_F(TableViewTest, ReloadDataAsksForEverythingAtTheNextPass) {
    rows->sections = {{"only"}};
    rows->asked.clear();
    table->reloadData();
    // Nothing is asked for yet; the work waits until the visible cells are wanted below. One
    // header and one row then give a height of 20 + 44 = 64.
    EXPECT_TRUE(rows->asked.empty());

    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"only"}));
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->contentSize().height, 64);
}

TEST_F(TableViewTest, SwipeToDeleteRemovesTheRowAndMovesTheOthersUp) {
    auto keptCell = table->cellForRow({0, 2});
    rows->asked.clear();

    // With a1 gone the second header moves up to 108, b0 to 128 and b1 to 172, inside the view. b1
    // is the one visible row that had no cell yet.
    EXPECT_TRUE(table->simulateSwipeToDelete({0, 1}));
    table->layoutIfNeeded();

    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"a0", "a2", "b0", "b1"}));
    EXPECT_EQ(table->cellForRow({0, 1}), keptCell) << "the cell of a2 moved up with its row";
    EXPECT_EQ(rows->asked, (std::vector<IndexPath>{{1, 1}}))
        << "only the row scrolled into view is asked for";
}

TEST_F(TableViewTest, DeletionsBeforeTheNextPassAddUp) {
    rows->asked.clear();
    // Both deletions are still pending when the visible cells are asked for. b1 and b2 are
    // therefore requested under their final paths, rows 0 and 1 of section 1, and not under any
    // path in between.
    EXPECT_TRUE(table->simulateSwipeToDelete({1, 0}));
    EXPECT_TRUE(table->simulateSwipeToDelete({0, 0}));
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"a1", "a2", "b1", "b2"}));
    EXPECT_EQ(rows->asked, (std::vector<IndexPath>{{1, 0}, {1, 1}})) << "a1 and a2 kept their cells";
    EXPECT_EQ(table->numberOfRowsInSection(1), 9);
}

TEST_F(TableViewTest, SwipeToDeleteIsRefusedForRowsThatCannotBeEdited) {
    rows->editable = false;
    EXPECT_FALSE(table->simulateSwipeToDelete({0, 1}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_FALSE(table->simulateSwipeToDelete({5, 0}));
}

TEST_F(TableViewTest, AnUpdateThatDisagreesWithTheModelReloadsEverything) {
    rows->extraDeleted = 1;  // the model loses a1 and a2, the table is told of one row
    // Told of one deletion, the table expects two rows in section 0, but the model has one. After
    // the reload a0 is at 20, the second header at 64, and b0, b1 and b2 start at 84, 128 and 172.
    table->simulateSwipeToDelete({0, 1});
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"a0", "b0", "b1", "b2"}));
}

TEST_F(TableViewTest, TapsSelectRowsAndDeselectThePreviousOne) {
    auto window = make<UIWindow>(CGRect{0, 0, 320, 480});
    window->addSubview(table);
    window->makeKeyAndVisible();
    table->layoutIfNeeded();

    EXPECT_TRUE(TouchInjector::tap(CGPoint{100, 70}, window));  // row 1 of section 0
    // The second selection comes from another row, so the first is reported as deselected before
    // the new one as selected.
    EXPECT_TRUE(table->simulateTapRow({1, 0}));
    EXPECT_EQ(rows->events, (std::vector<std::string>{"select [0, 1]", "deselect [0, 1]", "select [1, 0]"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{1, 0}));
    EXPECT_TRUE(table->cellForRow({1, 0})->isSelected());
    EXPECT_FALSE(table->cellForRow({0, 1})->isSelected());

    // A touch that moves is a drag, not a tap.
    rows->events.clear();
    TouchInjector::pan(CGPoint{100, 30}, {{0, 5}, {0, 20}}, TouchEnd::ended, window);
    EXPECT_TRUE(rows->events.empty());
}

TEST_F(TableViewTest, ScrollToRowPutsTheRowAtTheRequestedPlaceWithinTheContent) {
    // Row 5 starts at 392, below the largest offset of 412, so it can reach the top exactly.
    table->scrollToRow({1, 5}, UITableViewScrollPosition::top, false);
    EXPECT_EQ(table->contentOffset().y, 172 + 5 * 44);
    table->scrollToRow({1, 2}, UITableViewScrollPosition::middle, false);
    // The row starts at 260 and its centre is 22 further down; taking off half the table's height,
    // 100, gives 182.
    EXPECT_EQ(table->contentOffset().y, 172 + 2 * 44 + 22 - 100);
    // Row 9 starts at 568, which is more than the content allows.
    table->scrollToRow({1, 9}, UITableViewScrollPosition::top, false);
    EXPECT_EQ(table->contentOffset().y, 612 - 200) << "clamped to the end of the content";
}

namespace {

struct NibCell : UITableViewCell {
    std::string className() const override { return "NibCell"; }
    void awakeFromNib() override { ++awakened; }
    int awakened = 0;
};

// Hands on whatever the table dequeues, so the identifier alone decides which cell a row gets.
struct OneCellPerRow : UITableViewDataSource {
    std::string identifier;
    long numberOfRowsInSection(UITableView&, long) override { return 2; }
    std::shared_ptr<UITableViewCell> cellForRowAt(UITableView& table, const IndexPath& ip) override {
        return table.dequeueReusableCell(identifier, ip);
    }
};

}  // namespace

TEST(TableViewCells, ComeFromInterfaceFilesRegisteredUnderTheirIdentifier) {
    // The builder makes a new cell on each call, so the two rows get two cells, each woken once.
    UINib::registerBuilder(
        "NibCell", [](const std::shared_ptr<UIResponder>&) { return UINib::Objects{make<NibCell>()}; });
    auto table = make<UITableView>(CGRect{0, 0, 320, 100});
    table->registerNib(UINib("NibCell"), "NibCell");
    table->registerNib(UINib("NibCell"), "NibCell");  // registering again is harmless
    auto source = std::make_shared<OneCellPerRow>();
    source->identifier = "NibCell";
    table->setDataSource(source);

    auto cells = table->visibleCells();
    ASSERT_EQ(cells.size(), 2u);
    for (const auto& cell : cells) {
        auto nib = std::dynamic_pointer_cast<NibCell>(cell);
        ASSERT_TRUE(nib);
        EXPECT_EQ(nib->awakened, 1);
        EXPECT_EQ(nib->reuseIdentifier(), "NibCell");
    }
    // Without an index path an unknown identifier gives null. With one, as the next test shows, it
    // ends the process.
    EXPECT_EQ(table->dequeueReusableCell("Unknown"), nullptr);
}

// EXPECT_DEATH runs its block in a child process and matches the text against that process's error
// output, so the test itself goes on. The layout pass belongs inside the block because it is what
// makes the source ask for the cell.
TEST(TableViewCellsDeathTest, AnUnregisteredIdentifierStopsWithAMessage) {
    auto table = make<UITableView>(CGRect{0, 0, 320, 100});
    auto source = std::make_shared<OneCellPerRow>();
    source->identifier = "Missing";
    table->setDataSource(source);
    // The message goes to the log; the dying process shows it on its terminal.
    EXPECT_DEATH(
        {
            auto terminal = Foundation::Log::addTerminal();
            table->layoutIfNeeded();
        },
        "unable to dequeue a cell with identifier \"Missing\"");
}

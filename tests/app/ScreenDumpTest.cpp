#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ScreenDump.h"
#include "ui/CheckboxButton.h"
#include "uikit/UIAccessibility.h"
#include "uikit/UIButton.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIProgressView.h"
#include "uikit/UISwitch.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UITextField.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

namespace {

using namespace UIKit;

// A screen of controls in a row, and a panel right of the screen.
class ScreenDumpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = make<UIWindow>(CGRect{0, 0, 320, 480});
        auto root = make<UIViewController>();
        window->setRootViewController(root);
        view = root->view();
        window->makeKeyAndVisible();
        UIImage::registerNamed("ic_test_menu", UIImage::filled({2, 2}, UIColor::black()));
    }
    template <class T>
    std::shared_ptr<T> place(std::shared_ptr<T> control, double x) {
        control->setFrame({x, 40, 30, 30});
        view->addSubview(control);
        return control;
    }
    std::shared_ptr<UIButton> pictureButton(double x, const std::string& label) {
        auto button = place(make<UIButton>(), x);
        button->setImage(UIImage::named("ic_test_menu"));
        setAccessibilityLabel(*button, label);
        return button;
    }
    // The dump's line of `view`.
    static std::string lineOf(const lvt::ScreenDump& dump, const std::shared_ptr<UIView>& view) {
        const auto& text = dump.text();
        for (std::size_t start = 0; start < text.size();) {
            const auto end = text.find('\n', start);
            const auto line = text.substr(start, end - start);
            if (line.find(view->className() + " " + CoreGraphics::toString(view->frame())) !=
                std::string::npos)
                return line;
            start = end + 1;
        }
        return {};
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIView> view;
};

TEST_F(ScreenDumpTest, ButtonsAreNamedAsAPersonWouldAndStatesAreShown) {
    auto titled = place(make<UIButton>(), 0);
    titled->setTitle("Phát");
    setAccessibilityLabel(*titled, "Nút phát");
    auto labelled = pictureButton(40, "Menu");
    auto unnamed = pictureButton(80, "");
    auto checked = place(make<lvt::CheckboxButton>(), 120);
    checked->setOn(true);
    auto unchecked = place(make<lvt::CheckboxButton>(), 160);
    auto on = place(make<UISwitch>(), 200);
    on->setOn(true);
    auto selected = place(make<UIButton>(), 240);
    selected->setTitle("128kbps");
    selected->setSelected(true);
    auto field = place(make<UITextField>(), 280);
    field->placeholder = "Mật khẩu";
    ASSERT_TRUE(field->becomeFirstResponder());

    const lvt::ScreenDump dump(window);
    const struct {
        std::shared_ptr<UIView> view;
        std::string shows;
    } cases[] = {
        {titled, "\"Phát\""},
        {labelled, "\"Menu\""},
        {unnamed, "\"image ic_test_menu\""},
        {checked, "[x]"},
        {unchecked, "[ ]"},
        {on, "\"on\""},
        {selected, "\"128kbps\" selected"},
        {field, "\"(Mật khẩu)\" focused"},
    };
    for (const auto& c : cases) {
        const auto line = lineOf(dump, c.view);
        EXPECT_NE(line.find(c.shows), std::string::npos) << c.shows << " in: " << line;
        EXPECT_EQ(line.find("[", 0), 0u + line.find_first_not_of(' ')) << "numbered: " << line;
    }
    EXPECT_EQ(dump.text().find("UIImageView"), std::string::npos) << "a button's own picture has a line";
    EXPECT_EQ(dump.elementWithText("Menu"), labelled);
    EXPECT_EQ(dump.elementWithText("Phát"), titled);
}

// A panel right of the screen is left out of what the terminal shows, and its rows are neither
// numbered nor found by their text; a row wholly on the screen wins over one half off it.
TEST_F(ScreenDumpTest, OnlyWhatIsOnTheScreenIsShownAndFound) {
    auto panel = make<UIView>(CGRect{320, 0, 320, 480});
    view->addSubview(panel);
    auto hidden = make<UIButton>(CGRect{10, 10, 100, 30});
    hidden->setTitle("Nhạc Trẻ Hot");
    panel->addSubview(hidden);
    auto half = make<UIButton>(CGRect{-50, 100, 100, 30});
    half->setTitle("Bolero");
    view->addSubview(half);
    auto whole = make<UIButton>(CGRect{100, 100, 100, 30});
    whole->setTitle("Bolero");
    view->addSubview(whole);

    const lvt::ScreenDump all(window);
    EXPECT_NE(all.text().find("Nhạc Trẻ Hot"), std::string::npos);
    const lvt::ScreenDump onScreen(window, {.onScreenOnly = true});
    EXPECT_EQ(onScreen.text().find("Nhạc Trẻ Hot"), std::string::npos) << onScreen.text();
    EXPECT_EQ(onScreen.elementWithText("Nhạc Trẻ Hot"), nullptr);
    EXPECT_EQ(onScreen.elementWithText("Bolero"), whole);
}

// A text names the innermost element that reads it and that a touch at its centre acts on: the one row
// of a list rather than the page around it (which reads the same and whose centre is empty), and
// nothing of a screen slid half out of the window, whose centre lies on a cover that closes what slid
// it (as the side drawer does).
TEST_F(ScreenDumpTest, ATextNamesTheInnermostElementReadingItThatATouchAtItsCentreActsOn) {
    auto page = make<UIView>(CGRect{0, 100, 320, 300});
    page->addGestureRecognizer(std::make_shared<UIPanGestureRecognizer>());
    view->addSubview(page);
    auto row = make<UIButton>(CGRect{0, 0, 320, 60});
    row->setTitle("Em Của Ngày Hôm Qua");
    page->addSubview(row);
    EXPECT_EQ(lvt::ScreenDump(window).elementWithText("Em Của Ngày Hôm Qua"), row);

    auto slid = make<UIView>(CGRect{250, 0, 320, 480});
    slid->addGestureRecognizer(std::make_shared<UIPanGestureRecognizer>());
    view->addSubview(slid);
    auto tab = make<UIButton>(CGRect{10, 20, 90, 40});  // half in the window
    tab->setTitle("Chủ đề");
    slid->addSubview(tab);
    auto cover = make<UIView>(slid->bounds());
    cover->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>());
    slid->addSubview(cover);
    const lvt::ScreenDump dump(window, {.onScreenOnly = true});
    EXPECT_NE(dump.text().find("Chủ đề"), std::string::npos) << "the tab shows beside the drawer";
    EXPECT_EQ(dump.elementWithText("Chủ đề"), nullptr);
}

// A button remade in the place of one on the earlier screen, alike in class, frame and title (a row or
// a bar rebuilt by a reload), keeps its number; one alike elsewhere, or another title in that place, is
// a new element.
TEST_F(ScreenDumpTest, AViewRemadeAlikeInThePlaceOfAnElementKeepsItsNumber) {
    const auto titled = [&](const std::string& title, double x) {
        auto button = place(make<UIButton>(), x);
        button->setTitle(title);
        return button;
    };
    auto first = titled("Tải về", 10);
    auto second = titled("Chia sẻ", 60);
    const lvt::ScreenDump before(window);
    const auto numberOf = [](const lvt::ScreenDump& dump, const std::shared_ptr<UIView>& button) {
        for (long n : dump.numbers())
            if (dump.element(n) == button)
                return n;
        return 0L;
    };

    first->removeFromSuperview();
    second->removeFromSuperview();
    auto remade = titled("Tải về", 10);
    auto moved = titled("Chia sẻ", 110);
    const lvt::ScreenDump after(window, {.previous = &before});
    EXPECT_EQ(numberOf(after, remade), numberOf(before, first));
    EXPECT_NE(numberOf(after, moved), numberOf(before, second));

    remade->removeFromSuperview();
    auto retitled = titled("Thích", 10);
    const lvt::ScreenDump last(window, {.previous = &after});
    EXPECT_NE(numberOf(last, retitled), numberOf(after, remade));
}

}  // namespace

namespace {

using namespace UIKit;

// A list of songs, each row its cover, its title and singer, and while it downloads a progress bar with
// its percentage in words.
class SongList : public UITableViewDataSource {
  public:
    struct Song {
        std::string title;
        std::string singer;
        bool coverLoaded = false;
        std::optional<int> percent;
    };
    std::vector<Song> songs;

    long numberOfRowsInSection(UITableView&, long) override { return static_cast<long>(songs.size()); }
    std::shared_ptr<UITableViewCell> cellForRowAt(UITableView& table, const IndexPath& indexPath) override {
        auto cell = table.dequeueReusableCell("song", indexPath);
        auto content = cell->contentView();
        if (!content->viewWithTag(1)) {
            content->addSubview(make<UIImageView>(CGRect{8, 4, 48, 48}));
            content->addSubview(make<UILabel>(CGRect{64, 4, 190, 24}));
            content->addSubview(make<UILabel>(CGRect{64, 28, 190, 20}));
            content->addSubview(make<UIProgressView>(CGRect{64, 52, 190, 2}));
            content->addSubview(make<UILabel>(CGRect{262, 4, 50, 24}));
            for (int tag = 1; tag <= 5; ++tag)
                content->subviews()[static_cast<std::size_t>(tag - 1)]->setTag(tag);
        }
        const auto& song = songs[static_cast<std::size_t>(indexPath.row)];
        std::static_pointer_cast<UIImageView>(content->viewWithTag(1))
            ->setImage(song.coverLoaded ? UIImage::filled({48, 48}, UIColor::white(0.5))
                                        : UIImage::named("img_default_song"));
        std::static_pointer_cast<UILabel>(content->viewWithTag(2))->setText(song.title);
        std::static_pointer_cast<UILabel>(content->viewWithTag(3))->setText(song.singer);
        auto bar = std::static_pointer_cast<UIProgressView>(content->viewWithTag(4));
        auto percent = std::static_pointer_cast<UILabel>(content->viewWithTag(5));
        bar->setHidden(!song.percent);
        percent->setHidden(!song.percent);
        bar->setProgress(static_cast<float>(song.percent.value_or(0)) / 100);
        percent->setText(std::to_string(song.percent.value_or(0)) + "%");
        return cell;
    }
};

// The list under a "Tải tất cả" button.
class ScreenDumpNumbersTest : public ScreenDumpTest {
  protected:
    void SetUp() override {
        ScreenDumpTest::SetUp();
        UIImage::registerNamed("img_default_song", UIImage::filled({48, 48}, UIColor::black()));
        auto all = make<UIButton>(CGRect{16, 20, 120, 30});
        all->setTitle("Tải tất cả");
        view->addSubview(all);
        list->songs = {song("Lạc Trôi", "Sơn Tùng M-TP"), song("Hồng Nhan", "Jack"), song("Bạc Phận", "Jack"),
                       song("Em Của Ngày Hôm Qua", "Sơn Tùng M-TP"), song("Sóng Gió", "Jack")};
        table = make<UITableView>(CGRect{0, 60, 320, 420});
        table->setRowHeight(60);
        table->registerClass<UITableViewCell>("song");
        table->setDataSource(list);
        view->addSubview(table);
        refresh();
    }
    static SongList::Song song(const std::string& title, const std::string& singer) {
        return {title, singer, false, std::nullopt};
    }
    void refresh() {
        table->reloadData();
        window->layoutIfNeeded();
    }
    // The first title or label text in the view.
    static std::string firstText(const UIView& view) {
        if (auto label = dynamic_cast<const UILabel*>(&view))
            return label->text().value_or("");
        if (auto button = dynamic_cast<const UIButton*>(&view))
            return button->currentTitle().value_or("");
        for (const auto& sub : view.subviews())
            if (auto text = firstText(*sub); !text.empty())
                return text;
        return {};
    }
    // The number of each element by its first text (the list by its name).
    static std::map<std::string, long> numbers(const lvt::ScreenDump& dump) {
        std::map<std::string, long> found;
        for (long n : dump.numbers()) {
            const auto view = dump.element(n);
            found[std::dynamic_pointer_cast<UITableView>(view) ? "the list" : firstText(*view)] = n;
        }
        return found;
    }

    std::shared_ptr<SongList> list = std::make_shared<SongList>();
    std::shared_ptr<UITableView> table;
};

// What changes in a row or around it leaves the numbers with their elements: one that stays keeps its
// number, one that comes takes a number the screen before did not give, and the number of one that
// went is given to no other. A sheet over the screen takes new numbers, and the elements it covered take
// theirs back once it has gone.
TEST_F(ScreenDumpNumbersTest, NumbersStayWithTheirElementsThroughChanges) {
    std::shared_ptr<UIView> sheet;
    const struct {
        const char* change;
        std::function<void()> make;
        std::function<void()> undo;  // after a screen between, when given
    } cases[] = {
        {"a cover arrives",
         [&] {
             list->songs[1].coverLoaded = true;
             refresh();
         },
         nullptr},
        {"a download starts and its progress moves",
         [&] {
             list->songs[2].percent = 40;
             refresh();
         },
         [&] {
             list->songs[2].percent = 45;
             refresh();
         }},
        {"the list reloaded with the same rows", [&] { refresh(); }, nullptr},
        {"a row added above, the list reloaded",
         [&] {
             list->songs.insert(list->songs.begin() + 1, song("Chạy Ngay Đi", "Sơn Tùng M-TP"));
             refresh();
         },
         nullptr},
        {"a row inserted above",
         [&] {
             list->songs.insert(list->songs.begin(), song("Chạy Ngay Đi", "Sơn Tùng M-TP"));
             table->insertRows({IndexPath::forRow(0, 0)}, UITableViewRowAnimation::none);
             window->layoutIfNeeded();
         },
         nullptr},
        {"a row removed",
         [&] {
             list->songs.erase(list->songs.begin() + 1);
             refresh();
         },
         nullptr},
        {"a sheet over the screen and gone",
         [&] {
             sheet = make<UIView>(window->bounds());
             auto close = make<UIButton>(CGRect{16, 400, 120, 40});
             close->setTitle("Đóng");
             sheet->addSubview(close);
             window->addSubview(sheet);
         },
         [&] { sheet->removeFromSuperview(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        SetUp();
        // Each screen, and its numbers by text as it was made.
        std::vector<lvt::ScreenDump> dumps;
        std::vector<std::map<std::string, long>> numbered;
        dumps.reserve(3);
        const auto look = [&] {
            dumps.emplace_back(window,
                               lvt::ScreenDump::Options{.previous = dumps.empty() ? nullptr : &dumps.back()});
            numbered.push_back(numbers(dumps.back()));
        };
        look();
        c.make();
        look();
        if (c.undo) {
            c.undo();
            look();
        }
        const auto& before = numbered.front();
        ASSERT_EQ(before.size(), 6u) << dumps.front().text();
        // Screen after screen: a number shown on both is the same element's.
        for (std::size_t i = 1; i < dumps.size(); ++i) {
            const auto &was = numbered[i - 1], &is = numbered[i];
            for (const auto& [text, n] : is) {
                if (auto old = was.find(text); old != was.end()) {
                    EXPECT_EQ(n, old->second) << "\"" << text << "\"\n" << dumps[i].text();
                    continue;
                }
                for (const auto& [oldText, m] : was)
                    EXPECT_NE(n, m) << "\"" << text << "\" took the number of \"" << oldText << "\"";
            }
        }
        // From the first screen to the last: what is still there kept its number, even through a screen
        // that covered it.
        for (const auto& [text, n] : numbered.back()) {
            if (auto old = before.find(text); old != before.end()) {
                EXPECT_EQ(n, old->second) << "\"" << text << "\"\n" << dumps.back().text();
            }
        }
    }
}

}  // namespace

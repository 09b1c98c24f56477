#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "DesktopApp.h"
#include "SampleScreen.h"
#include "ScreenActions.h"
#include "TerminalHost.h"
#include "TerminalSession.h"
#include "account/SongLikeService.h"
#include "adsclient/AdView.h"
#include "database/OfflineSongService.h"
#include "engine/AudioPlayer.h"
#include "foundation/FileManager.h"
#include "library/PopupDowloadViewController.h"
#include "players/PlayerMp3ViewController.h"
#include "service-stub/ServiceStub.h"
#include "service/ConstantsJson.h"
#include "service/GlobalEntity.h"
#include "shell/AppDelegate.h"
#include "sidedrawer/SideDrawerController.h"
#include "support/PrerollAdWait.h"
#include "support/PrintedScreens.h"
#include "support/StubbedApp.h"
#include "support/TestSupport.h"
#include "uikit/UIAccessibility.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIImage.h"
#include "uikit/UILabel.h"
#include "uikit/UIScrollView.h"
#include "uikit/UISlider.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UITextField.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

namespace {

using lvt::TerminalSession;

// The screen printed last in what the terminal printed, or "".
std::string lastScreenIn(const std::string& printed) {
    const auto at = printed.rfind("---- screen");
    return at == std::string::npos ? std::string() : printed.substr(at);
}

// The number of the first element on the screen printed last in `printed` whose `field` (its text, its
// class) is `value`, or 0.
long numberOnLastScreen(const std::string& printed, std::string lvt::testing::PrintedElement::*field,
                        const std::string& value) {
    const auto screens = lvt::testing::printedScreens(printed);
    if (screens.empty())
        return 0;
    for (const auto& [n, element] : screens.back().elements)
        if (element.*field == value)
            return n;
    return 0;
}

class TerminalSessionTest : public lvt::testing::SampleScreenTest {
  protected:
    // Runs `script` and returns what the terminal printed.
    std::string run(const std::string& script) {
        std::istringstream in(script);
        session.runScript(in);
        return out.str();
    }
    static std::size_t count(const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    std::string lastScreen() const { return lastScreenIn(out.str()); }
    // A button titled `title` whose touch writes "Bấm: " and its title on the status line.
    std::shared_ptr<UIKit::UIButton> saying(const std::string& title, const UIKit::CGRect& frame) const {
        auto button = UIKit::make<UIKit::UIButton>(frame);
        button->setTitle(title);
        std::weak_ptr<UIKit::UILabel> statusLine = delegate->status();
        button->addAction(
            [statusLine, title](UIKit::UIControl&, const UIKit::UIEvent*) {
                if (auto label = statusLine.lock())
                    label->setText("Bấm: " + title);
            },
            UIKit::UIControlEventTouchUpInside);
        return button;
    }
    // The number the screen printed last in `printed` gives the element whose text is `text`, or 0.
    static long numberIn(const std::string& printed, const std::string& text) {
        return numberOnLastScreen(printed, &lvt::testing::PrintedElement::text, text);
    }

    std::ostringstream out;
    TerminalSession session{out};
};

TEST_F(TerminalSessionTest, PrintsTheScreenWithANumberOnEachElementThatReactsToTouches) {
    const auto printed = run("");
    EXPECT_NE(printed.find("---- screen"), std::string::npos);
    EXPECT_NE(printed.find("UILabel"), std::string::npos);  // labels are listed, without a number
    EXPECT_EQ(printed.find("] UILabel"), std::string::npos);
    EXPECT_NE(printed.find("] UIButton"), std::string::npos);
    EXPECT_NE(printed.find("] UITextField"), std::string::npos);
    EXPECT_NE(printed.find("] UITableViewCell"), std::string::npos);
    EXPECT_NE(printed.find("\"Bài hát 1\""), std::string::npos);
    EXPECT_EQ(printed.find("\"Bài hát 30\""), std::string::npos);  // below the screen: not made yet
}

TEST_F(TerminalSessionTest, TapsAnElementByItsNumberOrItsText) {
    run("tap \"Bài hát 3\"\n");
    EXPECT_EQ(status(), "Đang phát: Bài hát 3");
    run("tap " + std::to_string(numberOf("UIButton")) + "\n");
    EXPECT_EQ(status(), "Đã tạm dừng");
    run("tap \"hát 4\"\n");  // a part of a text, when nothing reads it whole
    EXPECT_EQ(status(), "Đang phát: Bài hát 4");
}

TEST_F(TerminalSessionTest, TypesIntoTheTappedFieldAndSubmitsIt) {
    const auto field = numberOf("UITextField");
    ASSERT_GT(field, 0);
    const auto printed = run("tap " + std::to_string(field) + "\ntype Sơn Tùng\ntype  M-TP\nreturn\n");
    EXPECT_EQ(status(), "Tìm: Sơn Tùng M-TP");
    EXPECT_NE(printed.find("\"Sơn Tùng\" focused\n"), std::string::npos) << printed;
}

// What was typed is corrected as with Backspace: a character at a time from the end (a whole character,
// however many bytes it takes), or all of it.
TEST_F(TerminalSessionTest, DeleteAndClearCorrectWhatWasTyped) {
    const struct {
        const char* script;
        const char* submitted;
    } cases[] = {
        {"type Sơn Tùngg\ndelete\ntype  M-TP\n", "Sơn Tùng M-TP"},
        {"type Lạc Trôiờờ\ndelete 2\n", "Lạc Trôi"},
        {"type Bạc Phậm\nclear\ntype Hồng Nhan\n", "Hồng Nhan"},
        {"type ab\ndelete 5\ntype Vũ\n", "Vũ"},
    };
    run("tap " + std::to_string(numberOf("UITextField")) + "\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        run(std::string(c.script) + "return\nclear\n");
        EXPECT_EQ(status(), std::string("Tìm: ") + c.submitted);
    }
    out.str("");
    run("delete\n");
    EXPECT_NE(out.str().find("nothing to delete"), std::string::npos) << out.str();
}

// A piped session's transcript shows each command before what it caused; what goes into a secure field
// is shown as the field shows it.
TEST_F(TerminalSessionTest, EchoedCommandsMaskWhatIsTypedIntoASecureField) {
    auto field = std::dynamic_pointer_cast<UIKit::UITextField>(
        lvt::ScreenDump(lvt::ScreenActions::window()).element(numberOf("UITextField")));
    ASSERT_TRUE(field);
    field->isSecureTextEntry = true;
    session.echoCommands(true);
    const auto tapField = "tap " + std::to_string(numberOf("UITextField"));
    const auto printed = run(tapField + "\ntype mật-khẩu\n");
    const auto echoed = printed.find("> " + tapField + "\n");
    ASSERT_NE(echoed, std::string::npos) << printed;
    EXPECT_LT(echoed, printed.rfind("---- screen")) << "the command comes before its screen";
    EXPECT_NE(printed.find("> type ••••••••\n"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("mật"), std::string::npos) << printed;
}

TEST_F(TerminalSessionTest, ScrollsTheListUnderTheMiddleAndStopsAtItsEnds) {
    run("tap \"Bài hát 16\"\n");
    EXPECT_EQ(status(), "Sẵn sàng");  // below the screen
    run("scroll 400\n");
    EXPECT_DOUBLE_EQ(list()->contentOffset().y, 400);
    run("tap \"Bài hát 16\"\n");
    EXPECT_EQ(status(), "Đang phát: Bài hát 16");
    run("scroll -1000\n");
    EXPECT_DOUBLE_EQ(list()->contentOffset().y, 0);
    run("swipe up\n");  // a stroke through the middle of the screen, over the list
    EXPECT_GT(list()->contentOffset().y, 50);
}

TEST_F(TerminalSessionTest, BadCommandsGetOneLineAndChangeNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"dance", "Unknown command"},
        {"tap 999", "There is no element 999"},
        {"tap 0", "There is no element 0"},
        {"tap two", "tap takes"},
        {"tap \"Không có bài này\"", "Nothing to touch on the screen reads"},
        {"type xin chào", "Nothing takes typing"},
        {"delete", "Nothing takes typing"},
        {"clear", "Nothing takes typing"},
        {"delete two", "delete takes"},
        {"delete 0", "delete takes"},
        {"clear all", "clear takes nothing"},
        {"return", "Nothing focused"},
        {"swipe sideways", "swipe takes"},
        {"scroll abc", "scroll takes"},
        {"scroll -50", "Nothing in the middle"},  // already at the top
        {"wait -1", "wait takes"},
        {"wait soon", "wait takes"},
        {"back", "nothing to go back"},
        {"shot", "shot takes a file name"},
    };
    session.showScreen();
    const auto screenBefore = lvt::ScreenDump(lvt::ScreenActions::window()).text();
    for (const auto& [command, answer] : cases) {
        SCOPED_TRACE(command);
        out.str("");
        EXPECT_FALSE(session.execute(command).quit);
        Foundation::RunLoop::main().advance(1);
        EXPECT_EQ(count(out.str(), "\n"), 1u) << out.str();
        EXPECT_NE(out.str().find(answer), std::string::npos) << out.str();
        EXPECT_EQ(status(), "Sẵn sàng");
        EXPECT_EQ(lvt::ScreenDump(lvt::ScreenActions::window()).text(), screenBefore);
    }
}

TEST_F(TerminalSessionTest, ShotSavesThePictureOfTheScreenAndSaysWhereWhenItCannot) {
    const auto file = lvt::testing::testDataFolder() / "home.png";
    run("shot " + file.string() + "\n");
    EXPECT_NE(out.str().find("Saved " + file.string()), std::string::npos) << out.str();
    auto picture = UIKit::UIImage::fromFile(file);
    ASSERT_TRUE(picture);
    EXPECT_GT(picture->size().width, 0);

    out.str("");
    const auto unwritable = lvt::testing::testDataFolder() / "no-such-folder" / "home.png";
    run("shot " + unwritable.string() + "\n");
    EXPECT_NE(out.str().find("could not be saved"), std::string::npos) << out.str();
    EXPECT_FALSE(std::filesystem::exists(unwritable));
}

TEST_F(TerminalSessionTest, WaitLetsTheClockRunAndQuitEndsTheScript) {
    run("");
    const double start = Foundation::RunLoop::main().now();
    run("wait 2.5\nquit\ntap \"Bài hát 2\"\n");
    // The wait, then the screen's settling.
    EXPECT_GE(Foundation::RunLoop::main().now(), start + 2.5 + TerminalSession::settleTime);
    EXPECT_LT(Foundation::RunLoop::main().now(), start + 2.5 + TerminalSession::longestSettle);
    EXPECT_EQ(status(), "Sẵn sàng");
}

// A view over the screen that came by itself: one that takes the touches on what it lies over (an ad, an
// alert), or one read above everything that lets every touch through (a notice, a message toast).
std::shared_ptr<UIKit::UIView> comeOver(const std::shared_ptr<UIKit::UIView>& root,
                                        const UIKit::CGRect& frame, bool aboveEverything) {
    auto over = UIKit::make<UIKit::UIView>(frame);
    auto badge = UIKit::make<UIKit::UILabel>(UIKit::CGRect{8, 0, 100, 20});
    badge->setText("Quảng cáo · 0:02");
    over->addSubview(badge);
    if (aboveEverything) {
        over->setUserInteractionEnabled(false);
        UIKit::UIWindow::addAboveEverything(root, over);
    } else {
        over->addGestureRecognizer(std::make_shared<UIKit::UITapGestureRecognizer>());
        root->addSubview(over);
    }
    return over;
}

// A change on its own is told in one line; a view that comes over the screen is printed, since it is what
// the window shows: an ad over the player (the numbers printed last no longer reach their elements), a
// notice read above everything, wherever it lies.
TEST_F(TerminalSessionTest, AViewThatComesOverTheScreenOnItsOwnIsPrinted) {
    const struct {
        const char* what;
        UIKit::CGRect frame;
        bool aboveEverything;
        bool printed;
    } cases[] = {
        {"over the screen", {0, 0, 320, 480}, false, true},
        {"over a label", {16, 24, 100, 20}, false, false},
        {"above everything, over a label", {16, 24, 100, 20}, true, true},
    };
    auto root = delegate->window->rootViewController()->view();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run("show\n");
        out.str("");
        auto over = comeOver(root, c.frame, c.aboveEverything);
        for (int i = 0; i < 20; ++i) {
            Foundation::RunLoop::main().advance(0.05);
            session.update();
        }
        EXPECT_EQ(count(out.str(), "---- screen"), c.printed ? 1u : 0u) << out.str();
        EXPECT_EQ(out.str().find("Quảng cáo · 0:02") != std::string::npos, c.printed) << out.str();
        EXPECT_EQ(count(out.str(), "The screen has changed"), c.printed ? 0u : 1u) << out.str();
        over->removeFromSuperview();
    }
}

// A view that came over the screen by itself and goes by itself (an ad ended; a notice closed by its
// timer, though it let every touch through) leaves the screen printed, so that a number read off it
// reaches its element at once; while it stays, a change in it (its time running down) prints nothing.
TEST_F(TerminalSessionTest, TheScreenAViewLeavesWhenItGoesOnItsOwnIsPrinted) {
    const struct {
        const char* how;
        std::function<void(UIKit::UIView& over)> change;
        bool printed;
    } cases[] = {
        {"removed", [](UIKit::UIView& over) { over.removeFromSuperview(); }, true},
        {"hidden", [](UIKit::UIView& over) { over.setHidden(true); }, true},
        {"still there, the screen under it changing",
         [&](UIKit::UIView&) { delegate->status()->setText("Đang tải"); }, false},
    };
    auto root = delegate->window->rootViewController()->view();
    const auto look = [&] {
        for (int i = 0; i < 20; ++i) {
            Foundation::RunLoop::main().advance(0.05);
            session.update();
        }
    };
    for (bool aboveEverything : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.how) + (aboveEverything ? ", above everything" : ", taking touches"));
            delegate->status()->setText("Sẵn sàng");
            run("show\n");
            auto over = comeOver(root, root->bounds(), aboveEverything);
            look();
            ASSERT_NE(lastScreen().find("Quảng cáo · 0:02"), std::string::npos) << out.str();
            out.str("");
            c.change(*over);
            look();
            EXPECT_EQ(count(out.str(), "---- screen"), c.printed ? 1u : 0u) << out.str();
            EXPECT_EQ(out.str().find("The screen has changed"), std::string::npos) << out.str();
            if (c.printed) {
                EXPECT_EQ(out.str().find("Quảng cáo"), std::string::npos) << out.str();
                const auto row = numberIn(out.str(), "Bài hát 2");
                ASSERT_NE(row, 0) << out.str();
                run("tap " + std::to_string(row) + "\n");
                EXPECT_EQ(status(), "Đang phát: Bài hát 2") << out.str();
            }
            over->removeFromSuperview();
        }
    }
}

TEST_F(TerminalSessionTest, BackDismissesWhatIsPresentedOverTheScreen) {
    auto root = delegate->window->rootViewController();
    auto sheet = UIKit::make<UIKit::UIViewController>();
    root->present(sheet, false);
    Foundation::RunLoop::main().advance(1);
    ASSERT_EQ(root->presentedViewController(), sheet);
    run("back\nwait 1\n");
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(TerminalSessionTest, TheScreenIsPrintedAgainOnlyWhenItChangedOrIsAskedFor) {
    run("wait 1\nwait 1\n");
    EXPECT_EQ(count(out.str(), "---- screen"), 1u);
    EXPECT_EQ(count(out.str(), "The screen has not changed."), 2u);
    run("tap \"Bài hát 5\"\n");
    EXPECT_EQ(count(out.str(), "---- screen"), 2u);
    run("show\n");
    EXPECT_EQ(count(out.str(), "---- screen"), 3u);
}

// A scroll of about a row keeps every number on the screen; a long one brings rows that take numbers the
// screen before did not give, and a cell reused for another row is another element.
TEST_F(TerminalSessionTest, AnElementKeepsItsNumberWhileItStaysOnTheScreen) {
    const auto screens = lvt::testing::printedScreens(run("scroll 60\nscroll 600\nscroll -600\n"));
    ASSERT_EQ(screens.size(), 4u);
    lvt::testing::expectStableNumbers(screens);
    const auto numberOf = [](const lvt::testing::PrintedScreen& screen, const std::string& text) {
        for (const auto& [n, element] : screen.elements)
            if (element.text == text)
                return n;
        return 0L;
    };
    for (const char* text : {"Bài hát 3", "Tạm dừng"}) {
        EXPECT_NE(numberOf(screens[0], text), 0) << text;
        EXPECT_EQ(numberOf(screens[1], text), numberOf(screens[0], text)) << text;
    }
    EXPECT_EQ(numberOf(screens[2], "Bài hát 3"), 0);  // scrolled away
    for (const auto& [n, element] : screens[2].elements) {
        if (element.className == "UITableViewCell") {
            EXPECT_EQ(screens[1].elements.count(n), 0u) << element.text << " took a number in use";
        }
    }
    EXPECT_EQ(numberOf(screens[2], "Tạm dừng"), numberOf(screens[0], "Tạm dừng"));
}

// The number typed is the one printed: once its element has gone or is covered, the tap is refused
// rather than landing on what is there now.
TEST_F(TerminalSessionTest, ANumberWhoseElementLeftTheScreenIsRefused) {
    const auto screens = lvt::testing::printedScreens(run(""));
    long row = 0;
    for (const auto& [n, element] : screens.at(0).elements)
        if (element.text == "Bài hát 2")
            row = n;
    ASSERT_NE(row, 0);
    list()->setContentOffset({0, 600});  // not by a command: the screen printed last still shows the row
    out.str("");
    run("tap " + std::to_string(row) + "\n");
    EXPECT_NE(out.str().find("has left the screen"), std::string::npos) << out.str();
    EXPECT_EQ(status(), "Sẵn sàng");
}

// A queue of rows, each its title and a menu button that says which row's menu it opened.
class Queue : public UIKit::UITableViewDataSource {
  public:
    explicit Queue(std::weak_ptr<UIKit::UILabel> statusLine) : statusLine_(std::move(statusLine)) {}

    std::vector<std::string> titles;

    long numberOfRowsInSection(UIKit::UITableView&, long) override {
        return static_cast<long>(titles.size());
    }
    std::shared_ptr<UIKit::UITableViewCell> cellForRowAt(UIKit::UITableView& table,
                                                         const UIKit::IndexPath& indexPath) override {
        using namespace UIKit;
        auto cell = table.dequeueReusableCell("queued", indexPath);
        auto content = cell->contentView();
        if (!content->viewWithTag(1)) {
            const double width = table.bounds().size.width;
            auto title = make<UILabel>(CGRect{16, 0, width - 72, 56});
            title->setTag(1);
            auto menu = make<UIButton>(CGRect{width - 52, 8, 40, 40});
            menu->setImage(UIImage::named("ic_queue_menu"));
            std::weak_ptr<UILabel> statusLine = statusLine_, row = title;
            menu->addAction(
                [statusLine, row](UIControl&, const UIEvent*) {
                    auto label = statusLine.lock();
                    auto shown = row.lock();
                    if (label && shown)
                        label->setText("Menu: " + shown->text().value_or(""));
                },
                UIControlEventTouchUpInside);
            content->addSubview(title);
            content->addSubview(menu);
        }
        std::static_pointer_cast<UIKit::UILabel>(content->viewWithTag(1))
            ->setText(titles[static_cast<std::size_t>(indexPath.row)]);
        return cell;
    }

  private:
    std::weak_ptr<UIKit::UILabel> statusLine_;
};

// The number printed for a control inside a row goes with the row: once the list is rebuilt under the
// printed screen (a row put in second, the cells reused for other rows), a tap by the number of a row's
// menu opens that row's menu or is refused, never another row's.
TEST_F(TerminalSessionTest, ANumberOfAControlInARowNeverReachesAnotherRow) {
    UIKit::UIImage::registerNamed("ic_queue_menu", UIKit::UIImage::filled({2, 2}, UIKit::UIColor::black()));
    auto table = std::dynamic_pointer_cast<UIKit::UITableView>(list());
    ASSERT_TRUE(table);
    auto queue = std::make_shared<Queue>(delegate->status());
    queue->titles = {"Bài A", "Bài B", "Bài C", "Bài D"};
    table->registerClass<UIKit::UITableViewCell>("queued");
    table->setDataSource(queue);
    table->reloadData();
    delegate->window->layoutIfNeeded();
    const auto screens = lvt::testing::printedScreens(run(""));
    ASSERT_EQ(screens.size(), 1u);
    std::map<std::string, long> menus;  // by the title of its row
    std::string row;
    for (const auto& [n, element] : screens[0].elements) {
        if (element.className == "UITableViewCell")
            row = element.text;
        else if (element.text == "image ic_queue_menu")
            menus[row] = n;
    }
    ASSERT_EQ(menus.size(), queue->titles.size()) << out.str();

    queue->titles.insert(queue->titles.begin() + 1, "Video X");
    table->reloadData();
    delegate->window->layoutIfNeeded();
    for (const auto& [title, number] : menus) {
        SCOPED_TRACE(title);
        delegate->status()->setText("Sẵn sàng");
        out.str("");
        run("tap " + std::to_string(number) + "\n");
        if (status() != "Sẵn sàng")
            EXPECT_EQ(status(), "Menu: " + title) << out.str();
        else
            EXPECT_TRUE(out.str().find("has left the screen") != std::string::npos ||
                        out.str().find("There is no element") != std::string::npos)
                << out.str();
    }
}

// A number printed reaches the view remade alike in its element's place since (a button rebuilt after a
// reload that failed again), though the screen printed no change; a view there that looks otherwise is
// another element, and the number is refused.
TEST_F(TerminalSessionTest, ANumberReachesTheViewRemadeAlikeInItsPlace) {
    const struct {
        const char* title;
        bool reached;
    } cases[] = {{"Tạm dừng", true}, {"Tiếp tục", false}};
    auto root = delegate->window->rootViewController()->view();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        delegate->status()->setText("Sẵn sàng");
        out.str("");
        session.showScreen();
        long printed = 0;
        const auto screens = lvt::testing::printedScreens(out.str());
        ASSERT_EQ(screens.size(), 1u) << out.str();
        for (const auto& [n, element] : screens[0].elements)
            if (element.text == "Tạm dừng")
                printed = n;
        ASSERT_NE(printed, 0) << out.str();
        std::shared_ptr<UIKit::UIButton> old;
        for (const auto& view : root->subviews())
            if (auto button = std::dynamic_pointer_cast<UIKit::UIButton>(view))
                old = button;
        auto remade = UIKit::make<UIKit::UIButton>(old->frame());
        remade->setTitle(c.title);
        std::weak_ptr<UIKit::UILabel> label = delegate->status();
        remade->addAction(
            [label](UIKit::UIControl&, const UIKit::UIEvent*) {
                if (auto l = label.lock())
                    l->setText("Bấm lại");
            },
            UIKit::UIControlEventTouchUpInside);
        old->removeFromSuperview();
        root->addSubview(remade);
        run("tap " + std::to_string(printed) + "\n");
        EXPECT_EQ(status() == "Bấm lại", c.reached) << out.str();
        EXPECT_EQ(out.str().find("has left the screen") != std::string::npos, !c.reached) << out.str();
    }
}

// A text field is found by its placeholder, bare or as the empty field shows it, whatever it holds.
TEST_F(TerminalSessionTest, ATextFieldIsTappedByItsPlaceholderWhateverItHolds) {
    auto field = std::dynamic_pointer_cast<UIKit::UITextField>(
        lvt::ScreenDump(lvt::ScreenActions::window()).element(numberOf("UITextField")));
    ASSERT_TRUE(field);
    for (const char* held : {"", "Sơn Tùng"}) {
        for (const char* named : {"Tìm kiếm", "(Tìm kiếm)"}) {
            SCOPED_TRACE(std::string(named) + " holding '" + held + "'");
            field->resignFirstResponder();
            field->setText(held);
            out.str("");
            run(std::string("tap \"") + named + "\"\n");
            EXPECT_TRUE(field->isFirstResponder()) << out.str();
        }
    }
}

// A tap by text touches only what was named: a text read whole first (white space and line breaks
// folded), else a part of a text held by one element alone, named in a line; a part held by several
// touches nothing and lists them with their numbers.
TEST_F(TerminalSessionTest, ATapByTextTouchesOnlyWhatWasNamed) {
    const struct {
        std::vector<std::string> titles;
        const char* text;
        const char* touched;  // "" for none
        std::vector<std::string> listed;
        const char* answer;
    } cases[] = {
        {{"Phát ngẫu nhiên", "Phát"}, "Phát", "Phát", {}, ""},
        {{"Thêm vào playlist \nonline", "Thêm vào playlist \noffline"},
         "Thêm vào  playlist offline",
         "Thêm vào playlist \noffline",
         {},
         ""},
        {{"Tạm dừng", "Phát ngẫu nhiên", "Lặp lại"},
         "Phát",
         "Phát ngẫu nhiên",
         {"Phát ngẫu nhiên"},
         "touched ["},
        {{"Phát ngẫu nhiên", "Tạm dừng", "Phát tất cả"},
         "Phát",
         "",
         {"Phát ngẫu nhiên", "Phát tất cả"},
         "Nothing touched"},
        {{"Tạm dừng", "Lặp lại"}, "Phát", "", {}, "Nothing to touch on the screen reads \"Phát\""},
    };
    auto root = delegate->window->rootViewController()->view();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A panel over the screen with a button for each title, each saying on the status line that it
        // was touched.
        auto panel = UIKit::make<UIKit::UIView>(UIKit::CGRect{0, 152, 320, 328});
        std::map<std::string, std::shared_ptr<UIKit::UIButton>> buttons;
        double y = 0;
        for (const auto& title : c.titles) {
            auto button = saying(title, {16, y, 288, 48});
            panel->addSubview(button);
            buttons[title] = button;
            y += 56;
        }
        root->addSubview(panel);
        delegate->status()->setText("Sẵn sàng");
        out.str("");
        session.showScreen();
        const auto shown = lvt::testing::printedScreens(out.str());
        ASSERT_EQ(shown.size(), 1u);
        out.str("");
        run(std::string("tap \"") + c.text + "\"\n");
        EXPECT_EQ(status(), *c.touched ? std::string("Bấm: ") + c.touched : "Sẵn sàng") << out.str();
        const auto answer = out.str().substr(0, out.str().find('\n'));
        EXPECT_NE(answer.find(c.answer), std::string::npos) << out.str();
        if (!*c.answer) {
            EXPECT_EQ(answer.rfind("---- screen", 0), 0u) << "only the screen printed: " << out.str();
        }
        for (const auto& title : c.listed) {
            long number = 0;
            for (const auto& [n, element] : shown[0].elements)
                if (element.text == title)
                    number = n;
            ASSERT_NE(number, 0) << title;
            EXPECT_NE(answer.find("[" + std::to_string(number) + "] \"" + title + "\""), std::string::npos)
                << answer;
        }
        panel->removeFromSuperview();
    }
}

// A text that several elements read whole touches the first wholly on the screen (not one partly below
// it, though it comes first), and a line names it by its number and its first words.
TEST_F(TerminalSessionTest, ATextSeveralReadWholeTouchesTheFirstWhollyOnTheScreenAndNamesIt) {
    auto root = delegate->window->rootViewController()->view();
    const auto screen = delegate->window->bounds().size;
    auto panel = UIKit::make<UIKit::UIView>(UIKit::CGRect{0, 152, screen.width, screen.height - 152});
    const struct {
        const char* title;
        double y;
    } rows[] = {{"Em Của Ngày Hôm Qua", screen.height - 152 - 32}, {"Lạc Trôi", 0}, {"Hồng Nhan", 56}};
    for (const auto& row : rows) {
        auto button = saying(row.title, {16, row.y, 288, 48});
        auto artist = UIKit::make<UIKit::UILabel>(UIKit::CGRect{0, 28, 288, 20});
        artist->setText("Sơn Tùng M-TP");
        button->addSubview(artist);
        panel->addSubview(button);
    }
    root->addSubview(panel);
    session.showScreen();
    const auto first = numberIn(out.str(), "Lạc Trôi");
    ASSERT_NE(first, 0) << out.str();
    ASSERT_NE(numberIn(out.str(), "Em Của Ngày Hôm Qua"), 0) << "partly on the screen, still an element";
    out.str("");
    run("tap \"Sơn Tùng M-TP\"\n");
    EXPECT_EQ(status(), "Bấm: Lạc Trôi");
    EXPECT_EQ(out.str().substr(0, out.str().find('\n')),
              "touched [" + std::to_string(first) + "] \"Lạc Trôi\", one of 3 that read \"Sơn Tùng M-TP\"")
        << out.str();
}

// A disabled control (a bar's next button with nothing after the song) touches nothing, by its number or
// its text, and a line says so: neither its action nor the bar around it sees the touch, and a slide on a
// disabled slider moves nothing. The bar's own text still opens it.
TEST_F(TerminalSessionTest, ADisabledControlTouchesNothingAndSaysSo) {
    auto bar = UIKit::make<UIKit::UIView>(UIKit::CGRect{0, 400, 320, 80});
    std::weak_ptr<UIKit::UILabel> statusLine = delegate->status();
    const auto say = [statusLine](const std::string& text) {
        if (auto label = statusLine.lock())
            label->setText(text);
    };
    bar->addGestureRecognizer(std::make_shared<UIKit::UITapGestureRecognizer>(
        [say](UIKit::UIGestureRecognizer&) { say("Mở trình phát"); }));
    auto title = UIKit::make<UIKit::UILabel>(UIKit::CGRect{16, 30, 160, 20});
    title->setText("Lạc Trôi");
    bar->addSubview(title);
    auto next = UIKit::make<UIKit::UIButton>(UIKit::CGRect{264, 20, 40, 40});
    UIKit::setAccessibilityLabel(*next, "Bài tiếp");
    next->addAction([say](UIKit::UIControl&, const UIKit::UIEvent*) { say("Bài tiếp"); },
                    UIKit::UIControlEventTouchUpInside);
    next->setEnabled(false);
    bar->addSubview(next);
    auto volume = UIKit::make<UIKit::UISlider>(UIKit::CGRect{160, 24, 144, 31});
    volume->setValue(1);
    volume->setEnabled(false);
    delegate->window->rootViewController()->view()->addSubview(volume);
    delegate->window->rootViewController()->view()->addSubview(bar);
    session.showScreen();
    const auto button = numberIn(out.str(), "Bài tiếp");
    ASSERT_NE(button, 0) << out.str();
    EXPECT_NE(lastScreen().find("\"Bài tiếp\" disabled"), std::string::npos) << out.str();
    const auto slider = numberOf("UISlider");
    ASSERT_NE(slider, 0) << out.str();
    const struct {
        std::string command;
        std::string answer;
        const char* status;
    } cases[] = {
        {"tap \"Bài tiếp\"", "[" + std::to_string(button) + "] \"Bài tiếp\" is disabled.", "Sẵn sàng"},
        {"tap " + std::to_string(button), "[" + std::to_string(button) + "] \"Bài tiếp\" is disabled.",
         "Sẵn sàng"},
        {"slide " + std::to_string(slider) + " 50%", "is disabled.", "Sẵn sàng"},
        {"tap \"Lạc Trôi\"", "", "Mở trình phát"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        out.str("");
        run(c.command + "\n");
        EXPECT_EQ(status(), c.status) << out.str();
        if (!c.answer.empty()) {
            EXPECT_EQ(count(out.str(), "\n"), 1u) << out.str();
            EXPECT_NE(out.str().find(c.answer), std::string::npos) << out.str();
        }
    }
    EXPECT_FLOAT_EQ(volume->value(), 1);
}

// A number is refused only while its element is not there, and the answer says why: it has left the
// screen, or something has come over it (and once that has gone, the number reaches it again).
TEST_F(TerminalSessionTest, ARefusedNumberSaysWhetherItsElementHasLeftOrIsCovered) {
    auto root = delegate->window->rootViewController()->view();
    auto cover = UIKit::make<UIKit::UIView>(UIKit::CGRect{0, 0, 320, 480});
    cover->addGestureRecognizer(std::make_shared<UIKit::UITapGestureRecognizer>());
    // The number printed for the second row.
    const auto printedRow = [&] {
        const auto screens = lvt::testing::printedScreens(out.str());
        for (const auto& [n, element] : screens.at(0).elements)
            if (element.text == "Bài hát 2")
                return n;
        return 0L;
    };
    const struct {
        const char* change;
        std::function<void()> make;
        const char* answer;
        const char* notAnswer;
        std::function<void()> undo;
    } cases[] = {
        {"scrolled away",
         [&] {
             list()->setContentOffset({0, 600});
         },
         "has left the screen", "covered",
         [&] {
             list()->setContentOffset({0, 0});
         }},
        {"covered", [&] { root->addSubview(cover); }, "is covered", "has left",
         [&] { cover->removeFromSuperview(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        out.str("");
        session.showScreen();
        const auto row = printedRow();
        ASSERT_NE(row, 0) << out.str();
        // Not by a command: the screen printed last still shows the row.
        c.make();
        Foundation::RunLoop::main().runUntilIdle();
        out.str("");
        run("tap " + std::to_string(row) + "\n");
        EXPECT_NE(out.str().find(c.answer), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("\"Bài hát 2\""), std::string::npos) << out.str();
        EXPECT_EQ(out.str().find(c.notAnswer), std::string::npos) << out.str();
        EXPECT_EQ(status(), "Sẵn sàng");
        c.undo();
        Foundation::RunLoop::main().runUntilIdle();
    }
    // Uncovered, the row is reached by the number printed before the cover came.
    out.str("");
    session.showScreen();
    const auto row = printedRow();
    root->addSubview(cover);
    run("show\n");
    cover->removeFromSuperview();
    run("show\ntap " + std::to_string(row) + "\n");
    EXPECT_EQ(status(), "Đang phát: Bài hát 2") << out.str();
}

// `slide N VALUE` moves a slider as a finger would, to a value in its units or a percentage of its range:
// here a volume slider that sets a player's volume as it moves.
TEST_F(TerminalSessionTest, SlideSetsASliderAsADragDoes) {
    auto player = lvt::AudioPlayer::make();
    auto volume = UIKit::make<UIKit::UISlider>(UIKit::CGRect{160, 24, 144, 31});
    volume->setValue(1);
    std::weak_ptr<lvt::AudioPlayer> weakPlayer = player;
    int moves = 0;
    volume->addAction(
        [weakPlayer, &moves](UIKit::UIControl& sender, const UIKit::UIEvent*) {
            ++moves;
            if (auto p = weakPlayer.lock())
                p->setVolume(static_cast<UIKit::UISlider&>(sender).value());
        },
        UIKit::UIControlEventValueChanged);
    delegate->window->rootViewController()->view()->addSubview(volume);
    const auto slider = std::to_string(numberOf("UISlider"));
    const auto field = std::to_string(numberOf("UITextField"));
    const struct {
        std::string command;
        float volume;
        const char* answer;  // "" when it moves the slider
    } cases[] = {
        {"slide " + slider + " 0.25", 0.25f, ""},
        {"slide " + slider + " 80%", 0.8f, ""},
        {"slide " + slider + " 0", 0, ""},
        {"slide " + slider + " 100%", 1, ""},
        {"slide " + slider + " 1.5", 1, "goes from 0 to 1"},
        {"slide " + slider + " -10%", 1, "goes from 0 to 1"},
        {"slide " + slider, 1, "slide takes"},
        {"slide " + slider + " loud", 1, "slide takes"},
        {"slide " + field + " 50%", 1, "is not a slider"},
        {"slide 999 50%", 1, "There is no element 999"},
    };
    run("show\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        out.str("");
        moves = 0;
        run(c.command + "\n");
        EXPECT_NEAR(player->volume(), c.volume, 1e-4);
        EXPECT_NEAR(volume->value(), c.volume, 1e-4);
        if (*c.answer) {
            EXPECT_EQ(count(out.str(), "\n"), 1u) << out.str();
            EXPECT_NE(out.str().find(c.answer), std::string::npos) << out.str();
            EXPECT_EQ(moves, 0);
        } else {
            EXPECT_GT(moves, 1) << "the value changes as the finger moves";
        }
    }
}

// A mouse drag on the list is one touch: it scrolls the list and touches no row on the way.
TEST_F(TerminalSessionTest, APressMovedAndReleasedDragsTheListWithoutTappingARow) {
    lvt::ScreenActions actions;
    actions.press({100, 400});
    for (int y = 390; y >= 250; y -= 10)
        actions.move({100, static_cast<double>(y)});
    actions.release({100, 250});
    EXPECT_GT(list()->contentOffset().y, 100);
    EXPECT_EQ(status(), "Sẵn sàng");

    // Once the list has come to rest (a touch while it glides only stops it), a click taps a row.
    Foundation::RunLoop::main().advance(2);
    actions.press({100, 400});
    actions.release({100, 400});
    EXPECT_NE(status(), "Sẵn sàng");
}

}  // namespace

namespace {

// The terminal in real time: commands from a pipe, one per turn of the app's loop on the real clock.
class TerminalHostTest : public TerminalSessionTest {
  protected:
    // Runs `script` until its end and returns what the terminal printed.
    std::string runInTerminal(const std::string& script) {
        auto& loop = Foundation::RunLoop::main();
        int fds[2];
        if (::pipe(fds) != 0)
            return "no pipe";
        EXPECT_EQ(::write(fds[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
        ::close(fds[1]);
        loop.setHost(std::make_shared<lvt::TerminalHost>(fds[0], out));
        loop.run();
        ::close(fds[0]);
        return out.str();
    }
    void SetUp() override {
        TerminalSessionTest::SetUp();
        Foundation::RunLoop::main().useRealClock();
    }
};

// `wait` holds the next commands back; the end of the input ends the loop.
TEST_F(TerminalHostTest, RunsPipedCommandsBetweenTurnsOfTheLoop) {
    const double start = Foundation::RunLoop::main().now();
    const auto printed = runInTerminal("tap \"Bài hát 2\"\nwait 0.2\ntap \"Tạm dừng\"\n");
    EXPECT_GE(Foundation::RunLoop::main().now() - start, 0.2);  // the wait held the last command back
    EXPECT_EQ(status(), "Đã tạm dừng");
    EXPECT_EQ(count(printed, "---- screen"), 3u);  // at the start and after each change
    // Not typed at a terminal, each command is printed before what it caused.
    const auto echoed = printed.find("> tap \"Tạm dừng\"\n");
    ASSERT_NE(echoed, std::string::npos) << printed;
    EXPECT_LT(printed.find("> wait 0.2\n"), echoed);
    EXPECT_LT(echoed, printed.rfind("---- screen"));
}

// A sheet slides away over 0.3 seconds: the screen is printed once, when it has gone, not at each step.
TEST_F(TerminalHostTest, PrintsTheScreenOnceItHasSettled) {
    auto root = delegate->window->rootViewController();
    auto sheet = UIKit::make<UIKit::UIViewController>();
    auto title = UIKit::make<UIKit::UILabel>(UIKit::CGRect{20, 300, 200, 30});
    title->setText("Tờ trên cùng");
    sheet->view()->addSubview(title);
    root->present(sheet, false);
    Foundation::RunLoop::main().runUntilIdle();
    const auto printed = runInTerminal("back\n");
    ASSERT_EQ(count(printed, "---- screen"), 2u) << printed;
    const auto last = printed.substr(printed.rfind("---- screen"));
    EXPECT_EQ(last.find("Tờ trên cùng"), std::string::npos) << last;
    EXPECT_NE(last.find("Bài hát 1"), std::string::npos) << last;
}

}  // namespace

namespace {

// The app itself at the terminal, against the service stub on the virtual clock: the replies and the
// decoders run in real time while the clock moves on in small steps, the terminal looking at the screen
// as its loop would. Commands are echoed, so that what the terminal printed reads as a transcript.
class TerminalAppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(lvt::testing::startTheStub(stub));
        beforeLaunch();
        ASSERT_NO_FATAL_FAILURE(lvt::testing::launchTheApp());
        session.echoCommands(true);
        ASSERT_TRUE(until([&] { return shows(firstScreenShows()); }, "the first screen's content"));
        ASSERT_TRUE(until([&] { return !session.isScreenDue(); }, "the first screen"));
    }
    // What a test does to the stub or the data folder before the app launches, and a text the first
    // screen shows once it has loaded.
    virtual void beforeLaunch() {}
    virtual std::string firstScreenShows() const { return "Em Của Ngày Hôm Qua"; }
    void TearDown() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::ofstream(std::string("terminal-") + info->name() + ".txt") << out.str();
        lvt::DesktopApp::closeDown();
        if (stub)
            stub->stop();
    }
    // Moves the clock on until `done` holds, the terminal looking at the screen at each step.
    bool until(const std::function<bool()>& done, const std::string& what) {
        return lvt::testing::waitFor(
            [&] {
                Foundation::RunLoop::main().advance(0.05);
                session.update();
                return done();
            },
            what, 30.0);
    }
    // Runs a command, lets the app work until `done` holds and the screen due has been printed, and
    // returns what the terminal printed meanwhile.
    std::string command(const std::string& line, const std::function<bool()>& done = {},
                        const std::string& what = {}) {
        SCOPED_TRACE(line);
        const auto before = out.str().size();
        EXPECT_FALSE(session.execute(line).quit);
        Foundation::RunLoop::main().runUntilIdle();
        if (done) {
            EXPECT_TRUE(until(done, what));
        }
        EXPECT_TRUE(until([&] { return !session.isScreenDue(); }, "the screen"));
        return out.str().substr(before);
    }
    static bool shows(const std::string& text) {
        return lvt::ScreenDump(lvt::ScreenActions::window(), {.onScreenOnly = true}).text().find(text) !=
               std::string::npos;
    }
    // The screen printed last.
    std::string lastScreen() const { return lastScreenIn(out.str()); }
    // The number of the element of the screen printed last whose text is `text`, or 0.
    long numbered(const std::string& text) const {
        for (const auto& screen : lvt::testing::printedScreens(lastScreen()))
            for (const auto& [n, element] : screen.elements)
                if (element.text == text)
                    return n;
        return 0;
    }
    // The line of the screen printed last that holds `text`, or "".
    std::string lineWith(const std::string& text) const {
        std::istringstream screen(lastScreen());
        for (std::string line; std::getline(screen, line);)
            if (line.find(text) != std::string::npos)
                return line;
        return {};
    }
    static std::shared_ptr<lvt::PlayerMp3ViewController> player() {
        return std::dynamic_pointer_cast<lvt::PlayerMp3ViewController>(
            lvt::BaseViewController::sharedPlayerMp3());
    }
    static bool playing(const std::string& title) {
        auto p = player();
        auto name = p ? p->lblSongName.lock() : nullptr;
        return p && p->isShowPlayerMp3 && name && name->text() == title && p->playerAudio &&
               p->playerAudio->state().is(lvt::AudioPlayerState::Kind::playing);
    }
    static bool drawerOpen() {
        auto drawer = lvt::AppDelegate::shared()->sideDrawerController();
        return drawer && drawer->leftViewState() == SideDrawer::SideDrawerController::LeftViewState::shown;
    }

    std::unique_ptr<lvt::stub::ServiceStub> stub;
    std::ostringstream out;
    TerminalSession session{out};
};

// Signed out: the song's pre-roll ad is printed with the time it has left; once it has gone, the song
// is downloaded and the local library lists it alone, in a one-row list that a tap by its title plays.
// With the menu open, a text that only the screen slid aside by the menu shows is not touched, and
// `back` closes the menu.
TEST_F(TerminalAppTest, TheAdAOneRowListAndTheMenuByCommands) {
    const std::string song = "Em Của Ngày Hôm Qua";
    command(
        "tap \"" + song + "\"", [&] { return playing(song); }, "the song playing");
    // The ad over the player is printed, whether it came before the player's screen settled or after.
    ASSERT_TRUE(until([&] { return lineWith("AdView") != ""; }, "the ad printed"));
    ASSERT_TRUE(until(
        [] {
            auto ad = player()->prerollAds->adsManager();
            return ad && ad->adView() && ad->adView()->badge()->text() != "Quảng cáo";
        },
        "the ad's length known"));
    command("show");
    EXPECT_TRUE(
        std::regex_search(lastScreen(), std::regex("AdView .*\n *UILabel .* \"Quảng cáo · 0:0[0-9]\"\n")))
        << lastScreen();
    ASSERT_TRUE(lvt::testing::waitForThePrerollAdToEnd(*player()));

    command(
        "tap \"Tải về\"", [] { return shows("Download 2 MP3 320kbps"); }, "the download sheet");
    command("tap \"Download 2 MP3 320kbps\"");
    command(
        "tap \"Tải về\"", [] { return !lvt::OfflineSongService::shared()->getDownloadedSongs().empty(); },
        "the song stored");
    // Paused, so that only a tap on its row plays it again (the mini player shows the same title).
    command(
        "tap \"Tạm dừng\"",
        [] { return player()->playerAudio->state().is(lvt::AudioPlayerState::Kind::paused); },
        "the song paused");
    command(
        "tap \"Đóng\"", [] { return !player()->isShowPlayerMp3; }, "the player closed");

    command("tap \"Menu\"", drawerOpen, "the menu open");
    ASSERT_TRUE(shows("Nhạc trong máy"));
    ASSERT_TRUE(shows("Chủ đề")) << "the main pager's tab beside the menu";
    EXPECT_NE(command("tap \"Chủ đề\"").find("Nothing to touch on the screen reads \"Chủ đề\""),
              std::string::npos);
    EXPECT_TRUE(drawerOpen());
    command(
        "back", [] { return !drawerOpen(); }, "the menu closed");
    EXPECT_EQ(lastScreen().find("Nhạc trong máy"), std::string::npos) << lastScreen();
    EXPECT_NE(lineWith("\"Chủ đề\""), "");

    command("tap \"Menu\"", drawerOpen, "the menu open");
    command(
        "tap \"Nhạc trong máy\"", [&] { return shows(song); }, "the stored song's row");
    command(
        "tap \"" + song + "\"", [&] { return playing(song); }, "the stored song playing");
    EXPECT_NE(lineWith("\"Đóng\""), "") << "the player printed";

    const auto screens = lvt::testing::printedScreens(out.str());
    lvt::testing::expectStableNumbers(screens);
}

// Once the song's pre-roll ad has ended on its own, the player it leaves is printed without `show`, and a
// number read off that screen reaches its button.
TEST_F(TerminalAppTest, ThePlayerIsPrintedOnceThePrerollAdHasEnded) {
    command(
        "tap \"Lạc Trôi\"", [] { return player() && player()->isShowPlayerMp3; }, "the player");
    ASSERT_TRUE(until([&] { return lineWith("AdView") != ""; }, "the ad printed"));
    const auto adPrinted = out.str().size();
    ASSERT_TRUE(until(
        [&] {
            auto ad = player()->prerollAds->adsManager();
            return !(ad && ad->adView()) && lineWith("AdView") == "";
        },
        "the ad ended and the screen printed"));
    const auto since = out.str().substr(adPrinted);
    EXPECT_EQ(since.find("The screen has changed"), std::string::npos) << since;
    const auto close = numbered("Đóng");
    ASSERT_NE(close, 0) << lastScreen();
    const auto answered = command(
        "tap " + std::to_string(close), [] { return !player()->isShowPlayerMp3; }, "the player closed");
    EXPECT_EQ(answered.find("covered"), std::string::npos) << answered;
    EXPECT_EQ(answered.find("has left"), std::string::npos) << answered;
}

// Signed in with a password typed wrong and corrected (never shown), a like shows on the heart.
TEST_F(TerminalAppTest, ACorrectedPasswordSignsInAndALikeShowsOnTheHeart) {
    lvt::testing::answerWithoutPrerollAds(*stub);
    command("tap \"Menu\"", drawerOpen, "the menu open");
    command(
        "tap \"Đăng nhập\"", [] { return shows("(Mật khẩu)"); }, "the sign-in form");
    command("tap \"(Tên đăng nhập)\"");
    EXPECT_NE(lineWith("(Tên đăng nhập)").find("focused"), std::string::npos) << lastScreen();
    command("type thuhuong92");
    command("tap \"(Mật khẩu)\"");
    EXPECT_NE(lineWith("(Mật khẩu)").find("focused"), std::string::npos) << lastScreen();
    EXPECT_EQ(lineWith("thuhuong92").find("focused"), std::string::npos) << "one field has the focus";
    command("type matkhau-00");
    EXPECT_NE(lineWith("\"••••••••••\" focused"), "") << lastScreen();
    command("delete 2");
    EXPECT_NE(lineWith("\"••••••••\" focused"), "") << lastScreen();
    command("clear");
    EXPECT_NE(lineWith("(Mật khẩu)").find("focused"), std::string::npos) << lastScreen();
    command("type matkhau-01");
    command(
        "return", [] { return lvt::GlobalEntity::currentUser() != nullptr; }, "the sign-in");
    EXPECT_EQ(out.str().find("matkhau"), std::string::npos) << "the password was shown";
    EXPECT_NE(out.str().find("> type ••••••••••\n"), std::string::npos);

    command("wait 3");
    command(
        "tap \"Lạc Trôi\"", [] { return playing("Lạc Trôi"); }, "the song playing");
    EXPECT_EQ(lineWith("\"Thích\"").find("selected"), std::string::npos) << lineWith("\"Thích\"");
    command(
        "tap \"Thích\"", [] { return lvt::SongLikeService::shared()->isLiked("1000123"); }, "the like");
    EXPECT_NE(lineWith("\"Thích\" selected"), "") << lastScreen();
}

// The number of the first element of `className` on the screen printed last in `printed`, or 0.
long numberOf(const std::string& printed, const std::string& className) {
    return numberOnLastScreen(printed, &lvt::testing::PrintedElement::className, className);
}

// "mm:ss" in seconds; -1 for anything else.
int seconds(const std::string& time) {
    if (time.size() != 5 || time[2] != ':')
        return -1;
    return std::stoi(time.substr(0, 2)) * 60 + std::stoi(time.substr(3, 2));
}

// A tap on the time slider's number (the middle of its track, away from its thumb) lets the time go on,
// in the screens printed after it as in the player.
TEST_F(TerminalAppTest, ATapOnThePlayersSliderLeavesItsTimeGoingOn) {
    lvt::testing::answerWithoutPrerollAds(*stub);
    command(
        "tap \"Lạc Trôi\"", [] { return playing("Lạc Trôi"); }, "the song playing");
    command("wait 3");
    const auto slider = numberOf(out.str(), "UISlider");
    ASSERT_NE(slider, 0) << lastScreen();
    // The elapsed time is the first time printed on the player's screen.
    const auto elapsed = [&] {
        const std::regex time("\"([0-9]{2}:[0-9]{2})\"");
        std::smatch match;
        const auto screen = lastScreen();
        return std::regex_search(screen, match, time) ? seconds(match[1]) : -1;
    };
    command("tap " + std::to_string(slider));
    EXPECT_FALSE(player()->isSliderMoving);
    command("wait 2");
    command("show");
    const int first = elapsed();
    command("wait 4");
    command("show");
    EXPECT_GE(first, 4) << lastScreen();
    EXPECT_GE(elapsed(), first + 3) << lastScreen();
}

// `slide` drags the player's time slider as a finger would: the song seeks to the seconds given, or to the
// part of its length given as a percentage, and plays on from there.
TEST_F(TerminalAppTest, SlideSeeksTheSongOnThePlayersTimeSlider) {
    lvt::testing::answerWithoutPrerollAds(*stub);
    command(
        "tap \"Lạc Trôi\"", [] { return playing("Lạc Trôi"); }, "the song playing");
    ASSERT_TRUE(until([] { return player()->sliderTime.lock()->maximumValue() > 10; }, "the song's length"));
    command("show");
    const auto slider = numberOf(out.str(), "UISlider");
    ASSERT_NE(slider, 0) << lastScreen();
    const double length = player()->sliderTime.lock()->maximumValue();
    const struct {
        const char* value;
        double seconds;
    } cases[] = {{"20", 20}, {"25%", length / 4}, {"0", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const auto answered = command("slide " + std::to_string(slider) + " " + c.value);
        EXPECT_EQ(answered.find("---- screen"), answered.find('\n') + 1) << "only the screen: " << answered;
        EXPECT_FALSE(player()->isSliderMoving);
        const auto elapsed = player()->playerAudio->itemElapsedSeconds();
        ASSERT_TRUE(elapsed);
        // The screen printed once it settled: the song has played on a little since.
        EXPECT_GE(*elapsed, c.seconds - 0.1);
        EXPECT_LT(*elapsed, c.seconds + 1.5);
        EXPECT_TRUE(playing("Lạc Trôi"));
    }
}

// What came over the screen by itself and closes by its timer, though it let every touch through, leaves
// the screen printed once without it, with no `show`: a notice (a song whose file the service refuses,
// told on the player) and a message toast (a song added to a playlist while signed out).
TEST_F(TerminalAppTest, TheScreenIsPrintedOnceANoticeOrAMessageClosesByItsTimer) {
    lvt::testing::answerWithoutPrerollAds(*stub);
    stub->setFault("GET", "/media-host/mp3/1000123/*", lvt::stub::Fault::withStatus(403));
    const struct {
        const char* toast;
        const char* command;
    } cases[] = {
        {lvt::PlayerMp3ViewController::kBadFileMessage, "tap \"Lạc Trôi\""},
        {"Bạn phải đăng nhập mới sử dụng được chức năng này", "tap \"Thêm vào playlist\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        command(
            c.command, [&] { return shows(c.toast); }, "the toast");
        command("show");
        ASSERT_NE(lastScreen().find(c.toast), std::string::npos) << lastScreen();
        const auto shownAt = out.str().size();
        ASSERT_TRUE(until([&] { return !shows(c.toast); }, "the toast closed by its timer"));
        for (int i = 0; i < 40; ++i) {
            Foundation::RunLoop::main().advance(0.05);
            session.update();
        }
        const auto since = out.str().substr(shownAt);
        EXPECT_EQ(lvt::testing::printedScreens(since).size(), 1u) << since;
        EXPECT_EQ(lastScreen().find(c.toast), std::string::npos) << lastScreen();
        EXPECT_EQ(since.find("The screen has changed"), std::string::npos) << since;
    }
    EXPECT_NE(lineWith("\"Thêm vào playlist\""), "") << "the player printed: " << lastScreen();
}

// The covers of the home are held back until the test lets them go: the first screen is printed without
// them.
class TerminalAppWithSlowCoversTest : public TerminalAppTest {
  protected:
    void beforeLaunch() override {
        lvt::testing::answerWithoutPrerollAds(*stub);
        stub->setFault("GET", "/media-host/*.jpg", lvt::stub::Fault::delay(60));
    }
    // The number of the element whose lines show `text` on the screen printed last, and the line just
    // before that text (a row's cover).
    std::pair<long, std::string> rowShowing(const std::string& text) const {
        std::istringstream screen(lastScreen());
        long number = 0;
        std::string previous;
        for (std::string line; std::getline(screen, line); previous = line) {
            const auto start = line.find_first_not_of(' ');
            if (start != std::string::npos && line[start] == '[')
                number = std::stol(line.substr(start + 1));
            if (line.find("\"" + text + "\"") != std::string::npos)
                return {number, previous};
        }
        return {0, ""};
    }
};

// The number printed for a home row on the first screen still opens it once its cover has come.
TEST_F(TerminalAppWithSlowCoversTest, AHomeRowKeepsTheNumberFirstPrintedAsItsCoverComes) {
    const auto [row, cover] = rowShowing("Lạc Trôi");
    ASSERT_NE(row, 0) << lastScreen();
    ASSERT_NE(cover.find("img_default_song_album"), std::string::npos) << "the cover has come already";
    stub->clearFaults();
    stub->releaseHeldReplies();
    ASSERT_TRUE(until([] { return !shows("\"image img_default_song_album\""); }, "the covers"));
    command("wait 3");
    const auto [after, coverAfter] = rowShowing("Lạc Trôi");
    EXPECT_EQ(coverAfter.find("img_default_song_album"), std::string::npos) << lastScreen();
    EXPECT_EQ(after, row) << lastScreen();
    command(
        "tap " + std::to_string(row), [] { return playing("Lạc Trôi"); }, "the song playing");
}

// Each swipe through the middle of the screen does what the drag it names does: up and down the home
// (a row that was below the screen comes onto it, and a tap plays it), left and right its carousel at the
// top, left and right the main pager further down, and right on the pager's first page opens the menu;
// each screen is printed once the content has come to rest.
TEST_F(TerminalAppTest, SwipesDoWhatTheDragsTheyNameDo) {
    lvt::testing::answerWithoutPrerollAds(*stub);
    auto window = lvt::ScreenActions::window();
    const UIKit::CGPoint middle{window->bounds().size.width / 2, window->bounds().size.height / 2};
    // The scroll views under the middle of the screen, innermost first.
    const auto scrollViews = [&] {
        std::vector<std::shared_ptr<UIKit::UIScrollView>> found;
        for (auto view = window->hitTest(middle, nullptr); view; view = view->superview())
            if (auto scroll = std::dynamic_pointer_cast<UIKit::UIScrollView>(view))
                found.push_back(scroll);
        return found;
    };
    const auto atRest = [&] {
        for (const auto& scroll : scrollViews())
            if (scroll->isDecelerating() || scroll->isDragging())
                return false;
        return true;
    };
    ASSERT_NE(lineWith("\"Sky Tour\""), "");
    EXPECT_EQ(lineWith("\"Có Chắc Yêu Là Đây\""), "") << "a song below the screen";

    // Left and right over the carousel at the top of the home: the next album, then the first again.
    ASSERT_NE(lineWith("UIPageControl"), "");
    EXPECT_NE(lineWith("UIPageControl").find("\"page 1/4\""), std::string::npos) << lastScreen();
    command("swipe left");
    EXPECT_TRUE(atRest()) << "printed before the carousel came to rest";
    EXPECT_NE(lineWith("UIPageControl").find("\"page 2/4\""), std::string::npos) << lastScreen();
    EXPECT_NE(lineWith("UICollectionView").find("origin"), std::string::npos) << lastScreen();
    command("swipe right");
    EXPECT_NE(lineWith("UIPageControl").find("\"page 1/4\""), std::string::npos) << lastScreen();

    // Up the home: the song below the screen comes onto it; a tap on it plays it.
    command("swipe up");
    EXPECT_TRUE(atRest()) << "printed before the home came to rest";
    EXPECT_EQ(lineWith("\"Sky Tour\""), "") << lastScreen();
    EXPECT_NE(lineWith("\"Có Chắc Yêu Là Đây\""), "") << lastScreen();
    command(
        "tap \"Có Chắc Yêu Là Đây\"", [] { return playing("Có Chắc Yêu Là Đây"); }, "the song playing");
    command(
        "tap \"Đóng\"", [] { return !player()->isShowPlayerMp3; }, "the player closed");

    // Left and right there, over the home's rows: the main pager's next page, then the home again.
    command("swipe left");
    EXPECT_TRUE(atRest());
    EXPECT_NE(lineWith("\"Nhạc Trẻ Hot\""), "") << lastScreen();
    command("swipe right");
    EXPECT_EQ(lineWith("\"Nhạc Trẻ Hot\""), "") << lastScreen();
    EXPECT_NE(lineWith("\"Có Chắc Yêu Là Đây\""), "") << lastScreen();

    // Down to the top of the home, and once more: a pull that short springs back to the top. The first
    // swipe's resting place can differ a little from run to run, so the pull's answer may be that the
    // screen has not changed.
    command("swipe down");
    EXPECT_TRUE(atRest()) << "printed before the home came to rest";
    EXPECT_NE(lineWith("\"Sky Tour\""), "") << lastScreen();
    const auto pullAt = out.str().size();
    const auto pulled = command("swipe down");
    EXPECT_TRUE(atRest()) << "printed before the home came to rest";
    EXPECT_NE(lineWith("\"Sky Tour\""), "") << lastScreen();

    // Right on the pager's first page, off the carousel: the menu opens.
    command("scroll 400");
    command("swipe right", drawerOpen, "the menu open");
    EXPECT_NE(lineWith("\"Bảng Xếp Hạng\""), "") << lastScreen();

    auto printed = out.str();
    printed.erase(pullAt, pulled.size());
    EXPECT_EQ(printed.find("has not changed"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("reached nothing"), std::string::npos) << printed;
    lvt::testing::expectStableNumbers(lvt::testing::printedScreens(out.str()));
}

// A refused sign-in leaves the focus in the field return was pressed in, so that `delete` and `clear`
// correct it at once; a field that holds text is tapped by its placeholder.
TEST_F(TerminalAppTest, ARefusedSignInKeepsTheFocusAndAFieldIsTappedByItsPlaceholder) {
    lvt::testing::answerWithoutPrerollAds(*stub);
    command("tap \"Menu\"", drawerOpen, "the menu open");
    command(
        "tap \"Đăng nhập\"", [] { return shows("(Mật khẩu)"); }, "the sign-in form");
    command("tap \"Tên đăng nhập\"");
    command("type thuhuong92");
    command("tap \"Mật khẩu\"");
    command("type matkhau-00");
    command(
        "return", [] { return shows("Tên đăng nhập hoặc mật khẩu không đúng"); }, "the stub's refusal");
    EXPECT_NE(lineWith("\"••••••••••\" focused"), "") << lastScreen();
    command("delete 2");
    EXPECT_NE(lineWith("\"••••••••\" focused"), "") << lastScreen();

    command("tap \"Tên đăng nhập\"");
    EXPECT_NE(lineWith("\"thuhuong92\" focused"), "") << lastScreen();
    command("tap \"(Mật khẩu)\"");
    EXPECT_NE(lineWith("\"••••••••\" focused"), "") << lastScreen();
    command("clear");
    command("type matkhau-01");
    command(
        "return", [] { return lvt::GlobalEntity::currentUser() != nullptr; }, "the sign-in");
    EXPECT_EQ(out.str().find("Nothing to touch"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("Nothing takes typing"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("matkhau"), std::string::npos) << "the password was shown";
}

// Without an answer from the service the home is the no-connection view; a retry that fails again remakes
// it alike, and its button is still reached by the number printed, until a retry loads the home.
class TerminalAppWithoutServiceTest : public TerminalAppTest {
  protected:
    void beforeLaunch() override { stub->setFault("", "/api/home*", lvt::stub::Fault::drop()); }
    std::string firstScreenShows() const override { return "Thử lại"; }
    std::size_t homeRequests() const {
        std::size_t n = 0;
        for (const auto& request : stub->requests())
            n += request.path == "/api/home" ? 1 : 0;
        return n;
    }
};

TEST_F(TerminalAppWithoutServiceTest, TheRetryButtonKeepsItsNumberWhenARetryFailsAgain) {
    const auto retry = numbered("Thử lại");
    ASSERT_NE(retry, 0) << lastScreen();
    const auto tapRetry = "tap " + std::to_string(retry);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const auto before = homeRequests();
        const auto answered = command(
            tapRetry, [&] { return homeRequests() > before && shows("Thử lại"); }, "the retry failed");
        EXPECT_EQ(answered.find("There is no element"), std::string::npos) << answered;
        EXPECT_EQ(answered.find("has left the screen"), std::string::npos) << answered;
    }
    stub->clearFaults();
    command(
        tapRetry, [] { return shows("Em Của Ngày Hôm Qua"); }, "the home page");
}

// A data folder in which no file can be made (a file stands where its parent should be) is told on the
// screen, not only in the start lines, and a download says the song cannot be stored.
class TerminalAppWithoutADataFolderTest : public TerminalAppTest {
  protected:
    void beforeLaunch() override {
        const auto blocker = lvt::testing::testDataFolder() / "blocker";
        std::ofstream(blocker) << "not a folder";
        folder = blocker / "data";
        Foundation::FileManager::defaultManager().setDataFolder(folder);
        lvt::testing::answerWithoutPrerollAds(*stub);
    }
    std::filesystem::path folder;
};

TEST_F(TerminalAppWithoutADataFolderTest, TheScreenTellsItAndADownloadSaysTheSongCannotBeStored) {
    EXPECT_NE(out.str().find(lvt::AppDelegate::unwritableDataFolderMessage(folder.string())),
              std::string::npos)
        << out.str();
    const std::string song = "Em Của Ngày Hôm Qua";
    command(
        "tap \"" + song + "\"", [] { return player() && player()->isShowPlayerMp3; }, "the player");
    command(
        "tap \"Tải về\"", [] { return shows("Download 2 MP3 320kbps"); }, "the download sheet");
    command(
        "tap \"Tải về\"", [] { return shows(lvt::PopupDowloadViewController::kCannotStore); }, "the answer");
    EXPECT_EQ(out.str().find(lvt::PopupDowloadViewController::kFolderFailed), std::string::npos) << out.str();
}

// The about page from the menu: its text printed whole (a long paragraph on wrapped lines, never cut),
// its link listed on the page's line and tapped by its words, which opens the link's address outside.
class TerminalAppAboutPageTest : public TerminalAppTest {
  protected:
    static constexpr const char* paragraph =
        "Nghe nhạc mọi lúc, mọi nơi: hàng triệu bài hát, video và lời bài hát, cùng bảng xếp hạng mới mỗi "
        "tuần, miễn phí cho mọi người nghe.";
    void beforeLaunch() override {
        stub->addRoute(lvt::stub::Route::withBody("GET", "/app/gioithieu.php",
                                                  std::string("<h1>Lyravontel</h1><p>") + paragraph +
                                                      "</p><p>Góp ý xin gửi về <a href=\"lien-he.html\" "
                                                      "title=\"a > b\">Liên hệ với chúng tôi</a>.</p>",
                                                  200, "text/html"));
    }
    // The page's text lines on the screen printed last, joined by spaces.
    std::string pageTextPrinted() const {
        std::istringstream screen(lastScreen());
        std::string joined;
        for (std::string line; std::getline(screen, line);)
            if (const auto bar = line.find("| "); bar != std::string::npos)
                joined += (joined.empty() ? "" : " ") + line.substr(bar + 2);
        return joined;
    }
};

TEST_F(TerminalAppAboutPageTest, ThePageIsPrintedWholeAndItsLinkTappedByItsWords) {
    command("tap \"Menu\"", drawerOpen, "the menu open");
    command("scroll 300");  // the menu's last rows
    command(
        "tap \"Giới thiệu\"", [&] { return pageTextPrinted().find("Lyravontel") != std::string::npos; },
        "the about page");
    if (pageTextPrinted().find(paragraph) == std::string::npos)
        command("show");
    EXPECT_NE(pageTextPrinted().find(std::string("Lyravontel ") + paragraph +
                                     " Góp ý xin gửi về Liên hệ với chúng tôi."),
              std::string::npos)
        << lastScreen();
    EXPECT_NE(lineWith("links \"Liên hệ với chúng tôi\""), "") << lastScreen();

    auto& application = UIKit::UIApplication::shared();
    auto expected = application.openedURLs();
    expected.push_back(lvt::ConstantsJson::staticHost() + "app/lien-he.html");
    command("tap \"Liên hệ với chúng tôi\"");
    EXPECT_EQ(application.openedURLs(), expected);
    EXPECT_NE(pageTextPrinted().find(paragraph), std::string::npos) << "the page stays";
}

}  // namespace

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "SampleScreen.h"
#include "ScreenActions.h"
#include "TerminalHost.h"
#include "TerminalSession.h"
#include "support/PrintedScreens.h"
#include "support/TestSupport.h"
#include "uikit/UIImage.h"
#include "uikit/UILabel.h"
#include "uikit/UITextField.h"
#include "uikit/UIViewController.h"

namespace {

using lvt::TerminalSession;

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
    run("tap " + std::to_string(field) + "\ntype Sơn Tùng\ntype  M-TP\nreturn\n");
    EXPECT_EQ(status(), "Tìm: Sơn Tùng M-TP");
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

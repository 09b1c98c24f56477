#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "DesktopApp.h"
#include "DesktopWindow.h"
#include "MessageWindow.h"
#include "SampleAppDelegate.h"
#include "avfoundation/LiveAudioSink.h"
#include "foundation/FileManager.h"
#include "uikit/UIApplication.h"

namespace {

TEST(DesktopOptions, TakesItsOwnOptionsAndLeavesTheOthers) {
    std::vector<std::string> args = {"--stub", "--tablet", "--api", "http://127.0.0.1:1/", "--terminal"};
    const auto options = lvt::DesktopOptions::take(args);
    EXPECT_TRUE(options.terminal);
    EXPECT_TRUE(options.tablet);
    EXPECT_EQ(args, (std::vector<std::string>{"--stub", "--api", "http://127.0.0.1:1/"}));
    std::vector<std::string> none = {"--help"};
    EXPECT_FALSE(lvt::DesktopOptions::take(none).terminal);
    EXPECT_EQ(none.size(), 1u);
}

TEST(DesktopApp, AWindowWithoutADisplayIsRefusedWithTheReason) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        ::unsetenv(name);
    std::string why;
    EXPECT_EQ(lvt::DesktopWindow::open(lvt::DesktopWindow::phoneSize, why), nullptr);
    EXPECT_NE(why.find("no display"), std::string::npos) << why;
    // Nor does a message wait for a box that cannot show.
    EXPECT_FALSE(lvt::MessageWindow::show("a message"));
}

// The whole run in the terminal: launch, a command, quit, close-down.
TEST(DesktopApp, RunsInTheTerminalUntilQuitAndClosesDown) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string script = "tap \"Bài hát 1\"\nquit\n";
    ASSERT_EQ(::write(fds[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
    ::close(fds[1]);
    std::ostringstream messages;
    lvt::DesktopOptions options;
    options.terminal = true;
    options.tablet = true;
    const int status = lvt::DesktopApp::run(
        0, nullptr, options, [] { return std::make_shared<lvt::SampleAppDelegate>(); }, messages, fds[0]);
    ::close(fds[0]);
    EXPECT_EQ(status, 0);
    const auto text = messages.str();
    EXPECT_NE(text.find("---- screen"), std::string::npos);
    EXPECT_NE(text.find("Đang phát: Bài hát 1"), std::string::npos);
    EXPECT_NE(text.find("(0, 0, 768, 1024)"), std::string::npos);  // the tablet's screen
    EXPECT_EQ(text.find("No window"), std::string::npos);          // asked for the terminal: no reason given
    EXPECT_EQ(text.find("in silence") != std::string::npos, !AVFoundation::LiveAudioSink::isAvailable());
    // Closed down: the application and its window are gone.
    EXPECT_EQ(UIKit::UIApplication::shared().keyWindow(), nullptr);
}

}  // namespace

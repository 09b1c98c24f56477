// The program holds its data folder while it runs: a second start on it ends at once with one line,
// before it touches the folder, in every mode that uses the folder, and where a window would open the
// line is shown whole in a window of its own until it is closed; the folder is free again once the holder
// ends, however it ends; a folder that cannot be written runs as before.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "MessageWindow.h"
#include "foundation/FolderLock.h"
#include "support/TestSupport.h"
#include "support/VirtualDisplay.h"
#include "uikit/NSTextLayout.h"
#include "uikit/UIFont.h"

// Last: Xlib's macros (Bool, None, Status) would change the headers above.
#include "XScreen.h"

namespace fs = std::filesystem;
using lvt::testing::XScreen;

namespace {

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program on `data`, with nothing of the test's environment that steers it, and `environment` (no
// display unless it names one).
std::string commandLine(const fs::path& data, const std::string& arguments, const std::string& environment) {
    return "cd / && exec env -u LVT_RESOURCES_DIR -u LVT_CONFIG -u DISPLAY -u WAYLAND_DISPLAY -u "
           "SDL_VIDEODRIVER "
           "LVT_DATA_DIR=" +
           quoted(data) + " " + environment + " " + quoted(LVT_APP_PROGRAM) + " " + arguments;
}

struct Start {
    int status = -1;
    std::string out;
    std::string err;
};

// A start that runs to its end (within two minutes, so that one that waits fails instead).
Start start(const fs::path& data, const std::string& arguments, const std::string& environment = {}) {
    const auto err = lvt::testing::testDataFolder() / "start.err";
    const auto run = lvt::testing::runCommand(commandLine(data, arguments, environment + " timeout 120") +
                                              " </dev/null 2>" + quoted(err));
    return {run.status, run.text, fileText(err)};
}

// The refusal of a start on a held folder: one line on standard error naming the folder and the way to
// choose another, nothing else, and a status that says it failed.
void expectRefused(const Start& start, const fs::path& data) {
    EXPECT_EQ(start.status, 1) << start.out << start.err;
    EXPECT_EQ(start.out, "");
    EXPECT_EQ(std::count(start.err.begin(), start.err.end(), '\n'), 1) << start.err;
    EXPECT_EQ(start.err.find('\n'), start.err.size() - 1) << start.err;
    for (const std::string& part :
         {"The data folder " + data.string() + " is in use", std::string("LVT_DATA_DIR")})
        EXPECT_NE(start.err.find(part), std::string::npos) << part << " in: " << start.err;
}

void expectRan(const Start& start) {
    EXPECT_EQ(start.status, 0) << start.out << start.err;
    EXPECT_NE(start.out.find("Home (code 200)"), std::string::npos) << start.out;
    EXPECT_EQ(start.err.find("in use"), std::string::npos) << start.err;
}

// Every entry under `folder`: its path, size and time of change.
std::vector<std::tuple<std::string, std::uintmax_t, fs::file_time_type>> contents(const fs::path& folder) {
    std::vector<std::tuple<std::string, std::uintmax_t, fs::file_time_type>> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries.emplace_back(entry.path().string(), entry.is_regular_file() ? entry.file_size() : 0,
                             entry.last_write_time());
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST(OneAppPerDataFolder, ASecondStartEndsAtOnceAndTouchesNothing) {
    const auto data = lvt::testing::testDataFolder() / "data";
    const Foundation::FolderLock holder(data);
    ASSERT_EQ(holder.state(), Foundation::FolderLock::State::held);
    const auto before = contents(data);
    const struct {
        const char* mode;
        const char* arguments;
        const char* environment;
    } cases[] = {
        {"once", "--once", ""},
        {"terminal", "--terminal", ""},
        // A window is asked for, but no box can show on this display: the line alone, at once.
        {"window", "", "DISPLAY=:4091"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        expectRefused(start(data, c.arguments, c.environment), data);
    }
    EXPECT_EQ(contents(data), before);

    // Starts that do not use the folder are not refused.
    const auto help = start(data, "--help");
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find("usage: lyravontel"), std::string::npos) << help.out;
    const auto unknown = start(data, "--colour");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown option: --colour"), std::string::npos) << unknown.err;
    EXPECT_EQ(contents(data), before);
}

// The program running in the terminal on `data` (its input a pipe kept open), started by fork and exec.
class RunningApp {
  public:
    // Its output goes to a file of its own, so that no earlier run's is taken for its.
    explicit RunningApp(const fs::path& data)
        : out_(lvt::testing::testDataFolder() / ("holder-" + std::to_string(++started_) + ".out")) {
        const auto command = commandLine(data, "--terminal", "") + " >" + quoted(out_) + " 2>&1";
        int input[2];
        if (::pipe(input) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(input[0], 0);
            ::close(input[0]);
            ::close(input[1]);
            ::execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(input[0]);
        input_ = input[1];
    }
    ~RunningApp() {
        if (pid_ > 0)
            kill();
        if (input_ >= 0)
            ::close(input_);
    }

    // Once it has said which folder and service it uses (after it took the folder).
    bool isRunning() {
        return pid_ > 0 &&
               lvt::testing::pollFor([this] { return output().find("Service: ") != std::string::npos; },
                                     "the app's start", 60);
    }
    std::string output() const { return fileText(out_); }
    // Its input ends, and so does the app: its exit status.
    int end() {
        ::close(input_);
        input_ = -1;
        return wait();
    }
    int kill() {
        ::kill(pid_, SIGKILL);
        return wait();
    }

  private:
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    static inline int started_ = 0;
    fs::path out_;
    pid_t pid_ = -1;
    int input_ = -1;
};

TEST(OneAppPerDataFolder, TheFolderIsFreeOnceItsHolderEndsOrIsKilled) {
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "ended");
        const auto data = lvt::testing::testDataFolder() / (killed ? "killed" : "ended");
        RunningApp holder(data);
        ASSERT_TRUE(holder.isRunning()) << holder.output();
        expectRefused(start(data, "--once"), data);
        if (killed)
            EXPECT_EQ(holder.kill(), -SIGKILL);
        else
            EXPECT_EQ(holder.end(), 0) << holder.output();
        expectRan(start(data, "--once"));
    }
}

// No lock can be made where no file can: the starts run as before, each saying the folder is not kept.
TEST(OneAppPerDataFolder, AFolderThatCannotBeWrittenRunsAsBefore) {
    const auto file = lvt::testing::testDataFolder() / "a-file";
    std::ofstream(file) << "not a folder";
    const auto data = file / "data";
    RunningApp first(data);
    ASSERT_TRUE(first.isRunning()) << first.output();
    const auto second = start(data, "--once");
    expectRan(second);
    for (const auto& said : {first.output(), second.out})
        EXPECT_NE(said.find("Data folder: " + data.string() + " cannot be written"), std::string::npos)
            << said;
    EXPECT_EQ(first.end(), 0) << first.output();
}

// The refusal's text as the program words it, with a long folder name that no line holds whole.
std::string refusalOf(const std::string& folder) {
    return "The data folder " + folder +
           " is in use by another running Lyravontel: close that one, or start this one with another folder "
           "(LVT_DATA_DIR=<folder>).";
}

// The window lies within the screen on both sides at the display's density, its text whole and wrapped
// to its box; a text too tall for the screen scrolls within its box.
TEST(OneAppPerDataFolder, TheRefusalIsWrappedWholeWithinAnyScreen) {
    const std::string text = refusalOf("/home/nguoi-nghe/" + std::string(90, 'x') + "/lyravontel");
    const std::string longer = refusalOf("/home/nguoi-nghe/" + std::string(2000, 'x') + "/lyravontel");
    const auto letters = [](std::string s) {
        std::erase(s, ' ');
        return s;
    };
    const struct {
        int width, height;
        double dotsPerInch;
        const std::string& text;
        bool scrolls;
    } cases[] = {
        {3840, 2160, 192, text, false}, {1280, 800, 96, text, false}, {1280, 800, 192, text, false},
        {800, 600, 96, text, false},    {320, 480, 96, text, false},  {1280, 800, 96, longer, false},
        {1280, 800, 192, longer, true}, {320, 240, 96, longer, true}, {800, 600, 0, text, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                     std::to_string(c.dotsPerInch) + " dpi, " + std::to_string(c.text.size()) + " bytes");
        const double scale = lvt::MessageWindow::scaleFor(c.dotsPerInch);
        EXPECT_EQ(scale, c.dotsPerInch > 100 ? 2 : 1);
        const auto plan =
            lvt::MessageWindow::plan(c.text, {UIKit::CGFloat(c.width), UIKit::CGFloat(c.height)}, scale);
        EXPECT_EQ(plan.scale, scale);
        EXPECT_LE(plan.size.width * plan.scale, c.width - 2 * lvt::MessageWindow::margin * scale);
        EXPECT_LE(plan.size.height * plan.scale, c.height - 2 * lvt::MessageWindow::margin * scale);
        UIKit::NSTextLayout::Options options;
        options.width = plan.text.width();
        const UIKit::NSTextLayout layout(c.text, UIKit::UIFont::systemFont(lvt::MessageWindow::fontSize),
                                         options);
        std::string shown;
        for (const auto& line : layout.lines()) {
            EXPECT_LE(line.width, plan.text.width()) << line.text;
            shown += line.text;
        }
        EXPECT_EQ(letters(shown), letters(c.text));
        EXPECT_LE(layout.size().height, plan.textHeight);
        EXPECT_EQ(plan.scrollRange() > 0, c.scrolls) << plan.textHeight << " in " << plan.text.height();
        if (!c.scrolls) {
            EXPECT_LE(layout.size().height, plan.text.height());
        }
        EXPECT_GE(plan.button.minY(), plan.text.maxY());
        EXPECT_LE(plan.button.maxY(), plan.size.height);
        EXPECT_LE(plan.button.maxX(), plan.size.width);
        if (c.scrolls) {
            // Scrolled to its end, other words show in the box.
            const auto top = lvt::MessageWindow::draw(c.text, plan, 0);
            const auto end = lvt::MessageWindow::draw(c.text, plan, plan.scrollRange());
            std::vector<std::uint8_t> a(static_cast<std::size_t>(top->pixelWidth() * top->pixelHeight() * 4));
            auto b = a;
            top->copyRGBA(a.data(), top->pixelWidth() * 4);
            end->copyRGBA(b.data(), end->pixelWidth() * 4);
            EXPECT_NE(a, b);
        }
    }
}

// A program started in the background by fork and exec, killed by its id if it has not ended by then.
class Started {
  public:
    explicit Started(const std::string& command) : pid_(::fork()) {
        if (pid_ == 0) {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
            ::_exit(127);
        }
    }
    ~Started() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    // Its exit status once it has ended (-1 for a signal), or nothing while it runs.
    std::optional<int> status() {
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return status_;
    }

  private:
    pid_t pid_;
    std::optional<int> status_;
};

// A start refused where a window would open, on an X server with only its built-in font: the line shows
// whole in a window that lies on the screen, whatever its size and however long the folder's
// name, until a key closes it, or by itself once the folder is free.
TEST(OneAppPerDataFolder, ARefusedStartShowsItsLineWholeInAWindowUntilClosed) {
    const auto shortName = lvt::testing::testDataFolder() / "data";
    const auto longName = lvt::testing::testDataFolder() / std::string(200, 'd') / std::string(200, 'e');
    const struct {
        const char* screen;
        const char* dotsPerInch;
        const fs::path& data;
        KeySym closing;  // none: the folder is let go of instead
    } cases[] = {
        {"800x600x24", "96", shortName, XK_Return},
        {"320x480x24", "96", shortName, XK_Escape},
        {"1280x800x24", "96", longName, NoSymbol},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " at " + c.dotsPerInch + " dpi, " +
                     std::to_string(c.data.string().size()) + " bytes of folder");
        const auto& data = c.data;
        std::optional<Foundation::FolderLock> holder(std::in_place, data);
        ASSERT_EQ(holder->state(), Foundation::FolderLock::State::held);
        const lvt::testing::VirtualDisplay xvfb(c.screen, {"-fp", "built-ins", "-dpi", c.dotsPerInch});
        ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start (scripts/setup installs it)";
        const XScreen screen(xvfb.display());
        ASSERT_TRUE(screen.isOpen());
        const auto err = lvt::testing::testDataFolder() / "refused.err";
        fs::remove(err);
        Started program(commandLine(data, "", "DISPLAY=" + xvfb.display() + " ASAN_OPTIONS=detect_leaks=0") +
                        " </dev/null >/dev/null 2>" + quoted(err));
        Window window = 0;
        ASSERT_TRUE(lvt::testing::pollFor(
            [&] {
                window = screen.find("Lyravontel");
                return window != 0 || program.status();
            },
            "the message's window", 60));
        ASSERT_NE(window, 0u) << "the program ended without a window: " << fileText(err);
        auto line = fileText(err);
        ASSERT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        line.pop_back();

        const auto plan =
            lvt::MessageWindow::plan(line, {UIKit::CGFloat(screen.width()), UIKit::CGFloat(screen.height())},
                                     lvt::MessageWindow::scaleFor(std::stod(c.dotsPerInch)));
        const auto drawn = lvt::MessageWindow::draw(line, plan);
        const int width = drawn->pixelWidth(), height = drawn->pixelHeight();
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4));
        drawn->copyRGBA(rgba.data(), width * 4);
        std::vector<std::uint32_t> expected;
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            expected.push_back(std::uint32_t{rgba[i]} << 16 | std::uint32_t{rgba[i + 1]} << 8 | rgba[i + 2]);
        std::vector<std::uint32_t> shown;
        const bool whole = lvt::testing::pollFor(
            [&] {
                // Found again: a window made before its renderer may be made again.
                window = screen.find("Lyravontel");
                shown = screen.pixels(window);
                return shown == expected;
            },
            "the window to show the message as drawn", 30);
        if (!whole && shown.size() == expected.size())
            ADD_FAILURE() << std::inner_product(shown.begin(), shown.end(), expected.begin(), 0,
                                                std::plus<>(), std::not_equal_to<>())
                          << " of " << shown.size() << " pixels differ";

        const auto at = screen.attributes(window);
        EXPECT_EQ(at.width, width);
        EXPECT_EQ(at.height, height);
        ASSERT_TRUE(at.x >= 0 && at.y >= 0 && at.x + at.width <= screen.width() &&
                    at.y + at.height <= screen.height())
            << at.width << "x" << at.height << " at " << at.x << "," << at.y;
        EXPECT_FALSE(program.status().has_value()) << "it waits to be closed";
        if (c.closing != NoSymbol)
            screen.pressKey(window, c.closing);
        else
            holder.reset();
        ASSERT_TRUE(
            lvt::testing::pollFor([&] { return program.status().has_value(); }, "the program's end", 30));
        EXPECT_EQ(program.status(), 1);
    }
}

// The window ends by itself once its time is up, or once what it tells no longer holds, without a key
// or a click. It runs with the window tests, in this program (SDL keeps blocks past its end).
TEST(MessageWindowTest, ItEndsByItselfOnceItsTimeIsUpOrWhatItTellsNoLongerHolds) {
    const lvt::testing::VirtualDisplay xvfb("800x600x24", {"-fp", "built-ins"});
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start (scripts/setup installs it)";
    const XScreen screen(xvfb.display());
    ASSERT_TRUE(screen.isOpen());
    // This program's display, as the program's would be, for the test's length.
    struct Environment {
        std::vector<std::pair<std::string, std::optional<std::string>>> saved;
        void set(const char* name, const char* value) {
            const char* was = std::getenv(name);
            saved.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
            value ? ::setenv(name, value, 1) : ::unsetenv(name);
        }
        ~Environment() {
            for (const auto& [name, value] : saved)
                value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        }
    } environment;
    environment.set("DISPLAY", xvfb.display().c_str());
    environment.set("WAYLAND_DISPLAY", nullptr);
    environment.set("SDL_VIDEODRIVER", nullptr);

    using namespace std::chrono_literals;
    // Asked while the window shows, what it tells holds no longer from the second time on.
    int seen = 0;
    const struct {
        const char* name;
        lvt::MessageWindow::Options options;
    } cases[] = {
        {"its time up", {.timeout = 300ms, .stillTrue = {}}},
        {"what it tells no longer holds",
         {.timeout = 60s, .stillTrue = [&] { return (seen += screen.find("Lyravontel") != 0) < 2; }}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(lvt::MessageWindow::show(refusalOf("/tmp/lyravontel"), c.options)) << "shown";
        EXPECT_LT(std::chrono::steady_clock::now() - started, 50s) << "before the time given";
        EXPECT_TRUE(lvt::testing::pollFor([&] { return screen.find("Lyravontel") == 0; }, "the window gone"));
    }
    EXPECT_EQ(seen, 2);
}

}  // namespace

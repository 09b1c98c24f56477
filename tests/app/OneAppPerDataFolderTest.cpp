// The program holds its data folder while it runs: a second start on it ends at once with one line,
// before it touches the folder, in every mode that uses the folder; the folder is free again once the
// holder ends, however it ends; a folder that cannot be written runs as before.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/FolderLock.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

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

}  // namespace

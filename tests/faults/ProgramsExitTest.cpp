// The programs against the stub program started with a fault on its command line: they exit non-zero
// when what they were asked to do failed, also when every reply came but none could be read.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

// The stub program on a free port, with `faults`; ended by its process id.
class StubProgram {
  public:
    explicit StubProgram(const std::vector<std::string>& faults) {
        std::vector<std::string> args = {LVT_STUB_PROGRAM, "--port", "0", "--catalogue",
                                         lvt::testing::stubCatalogue().string()};
        for (const auto& fault : faults) {
            args.push_back("--fault");
            args.push_back(fault);
        }
        int out[2];
        if (::pipe(out) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        std::FILE* lines = ::fdopen(out[0], "r");
        char line[512] = {};
        if (std::fgets(line, sizeof line, lines)) {
            // "service-stub listening on http://127.0.0.1:<port>/ (API at …)"
            const std::string text = line;
            const auto start = text.find("http://");
            if (start != std::string::npos)
                base_ = text.substr(start, text.find(' ', start) - start);
        }
        std::fclose(lines);
    }
    ~StubProgram() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    const std::string& baseUrl() const { return base_; }

  private:
    pid_t pid_ = -1;
    std::string base_;
};

int exitStatus(const std::string& commandLine) {
    return lvt::testing::runCommand(commandLine + " >/dev/null 2>&1").status;
}

TEST(ProgramsExit, NonZeroWhenWhatTheyWereAskedFailed) {
    const std::string data = lvt::testing::testDataFolder().string();
    struct Case {
        const char* name;
        std::vector<std::string> faults;
        bool appSucceeds;
        bool playerSucceeds;
    } cases[] = {
        {"no fault", {}, true, true},
        {"every reply unreadable", {"garbage@/api/*"}, false, true},
        {"an HTML error page", {"html500"}, false, false},
        {"one reply unreadable", {"garbage@/api/home"}, false, true},
        {"dropped connections", {"drop"}, false, false},
        {"replies cut", {"cut=20@/api/*"}, false, true},
        // The song's transfer stops at the same byte on every request, early in its sound.
        {"media cut at byte 2000", {"cut=2000@/media/*"}, true, false},
        {"media cut at byte 6000", {"cut=6000@/media/*"}, true, false},
        {"media cut at byte 10000", {"cut=10000@/media/*"}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StubProgram stub(c.faults);
        ASSERT_FALSE(stub.baseUrl().empty());
        const std::string env = "LVT_DATA_DIR='" + data + "' LVT_API_BASE_URL='" + stub.baseUrl() +
                                "api/' LVT_STATIC_HOST='" + stub.baseUrl() + "' ";
        EXPECT_EQ(exitStatus(env + LVT_APP_PROGRAM + std::string(" --once")) == 0, c.appSucceeds);
        EXPECT_EQ(exitStatus(env + LVT_PLAYER_PROGRAM + std::string(" --sink null --fast ") + stub.baseUrl() +
                             "media/sample.mp3") == 0,
                  c.playerSucceeds);
    }
}

TEST(ProgramsExit, TheStubRefusesAFaultItCannotRead) {
    EXPECT_EQ(exitStatus(std::string(LVT_STUB_PROGRAM) + " --port 0 --fault sometimes"), 2);
}

}  // namespace

/*
 * Finds the tests' files, runs shell commands, limits file sizes and waits on the main run loop.
 * The paths come from LVT_FIXTURES and LVT_SOURCE_DIR, or are taken from the working directory
 * when these are not set. Both waits record a timeout as a failure of the running test and also
 * return false, so the caller has to stop by itself if it cannot go on.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "foundation/RunLoop.h"

namespace lvt::testing {

namespace {
std::filesystem::path currentFolder;
}

void setTestDataFolder(const std::filesystem::path& folder) {
    currentFolder = folder;
}

std::filesystem::path testDataFolder() {
    return currentFolder;
}

FileSizeLimit::FileSizeLimit(unsigned long long bytes) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    savedLimit_ = limit.rlim_cur;
    savedHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered, because a process may raise that again up to its hard limit
    // without privileges. It holds for the whole process, other threads included, so nested limits
    // must end in reverse order.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(savedLimit_);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, savedHandler_);
}

std::filesystem::path fixturePath(const std::string& relative) {
    const char* root = std::getenv("LVT_FIXTURES");
    return std::filesystem::path(root ? root : "tests/fixtures") / relative;
}

std::string readFixture(const std::string& relative) {
    std::ifstream in(fixturePath(relative), std::ios::binary);
    // The test goes on after this failure, and the caller gets an empty string.
    EXPECT_TRUE(in.good()) << "missing fixture " << relative;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::filesystem::path stubCatalogue() {
    const char* source = std::getenv("LVT_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "tools/service-stub/catalogue";
}

bool pollFor(const std::function<bool()>& condition, const std::string& what, double realTimeout) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realTimeout);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "timed out waiting for " << what;
            return false;
        }
        // Gives the loop short turns of 0.005 seconds, so a change that posts nothing to it is
        // still seen soon. The condition is asked many times and before the deadline is checked:
        // one that already holds passes even with a timeout of 0.
        Foundation::RunLoop::main().runUntil(condition, 0.005);
    }
    return true;
}

CommandOutput runCommand(const std::string& commandLine) {
    CommandOutput result;
    std::FILE* pipe = ::popen(commandLine.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[256];
    // Lines over 255 characters arrive in pieces and are joined again. Reading to the end before
    // closing keeps the command from blocking on a full pipe.
    while (std::fgets(buffer, sizeof buffer, pipe))
        result.text += buffer;
    const int status = ::pclose(pipe);
    // The program's own exit status; -1 when it did not exit (a signal ended it).
    result.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool waitFor(const std::function<bool()>& condition, const std::string& what, double realTimeout) {
    bool ok = Foundation::RunLoop::main().runUntil(condition, realTimeout);
    EXPECT_TRUE(ok) << "timed out waiting for " << what;
    return ok;
}

}  // namespace lvt::testing

#pragma once
// Helpers for tests: the fresh state every test starts with, and paths to fixtures.

#include <filesystem>
#include <functional>
#include <string>

namespace lvt::testing {

// The temporary data folder of the running test (removed when the test ends).
std::filesystem::path testDataFolder();
// tests/fixtures/<relative>.
std::filesystem::path fixturePath(const std::string& relative);
std::string readFixture(const std::string& relative);

// The sample catalogue the service stub serves.
std::filesystem::path stubCatalogue();

// Pumps the main run loop (and waits for workers' posts) until `condition` holds; fails the test with
// `what` when it does not within `realTimeout` seconds.
bool waitFor(const std::function<bool()>& condition, const std::string& what, double realTimeout = 10.0);
// Like waitFor, for conditions that change on other threads without posting to the main loop (a request
// log, a sink written by a worker): looks again every few milliseconds.
bool pollFor(const std::function<bool()>& condition, const std::string& what, double realTimeout = 10.0);

// Files may grow no larger than `bytes` while it lives: a full disk as a write sees it (the write fails
// with "file too large", and the signal that would end the process is ignored meanwhile).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(unsigned long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    unsigned long long savedLimit_ = 0;
    void (*savedHandler_)(int) = nullptr;
};

// Runs a shell command line; its exit status and what it printed on standard output.
struct CommandOutput {
    int status = -1;
    std::string text;
};
CommandOutput runCommand(const std::string& commandLine);

}  // namespace lvt::testing

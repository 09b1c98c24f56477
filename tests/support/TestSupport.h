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

// Runs a shell command line; its exit status and what it printed on standard output.
struct CommandOutput {
    int status = -1;
    std::string text;
};
CommandOutput runCommand(const std::string& commandLine);

}  // namespace lvt::testing

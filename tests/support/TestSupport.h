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

// Pumps the main run loop (and waits for workers' posts) until `condition` holds; fails the test with
// `what` when it does not within `realTimeout` seconds.
bool waitFor(const std::function<bool()>& condition, const std::string& what, double realTimeout = 10.0);

// Lines printed to standard output while it lives.
class CapturedOutput {
  public:
    CapturedOutput();
    ~CapturedOutput();
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;
    std::string text() const;

  private:
    struct Impl;
    Impl* impl_;
};

}  // namespace lvt::testing

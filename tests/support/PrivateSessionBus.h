#pragma once
// A private session bus for one test: a dbus-daemon on a socket in a temporary folder, named by
// DBUS_SESSION_BUS_ADDRESS while it lives and ended by its process id.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace lvt::testing {

class PrivateSessionBus {
  public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Empty when the daemon runs; else why it does not (for GTEST_SKIP).
    const std::string& whyNot() const { return why_; }
    const std::string& address() const { return address_; }
    // Ends the daemon now, as when the desktop's bus goes away.
    void stop();

  private:
    std::filesystem::path folder_;
    std::string address_;
    std::string why_;
    pid_t pid_ = 0;
};

}  // namespace lvt::testing

#pragma once
// A connection to the desktop's session bus. It is made, set up and served on a thread of its own, so
// the main thread never waits on the bus: the owner's set-up (names, objects, proxies) runs there once
// connected, handlers of incoming calls and signals run there too and hand their work to the main run
// loop through post(). Sending (signals, replies, calls) is safe from the main thread once the
// connection is up. The bus is the one named by DBUS_SESSION_BUS_ADDRESS; without it there is none.
//
// The owner keeps the objects and proxies its set-up made, calls close() before destroying them, and
// destroys them before the connection.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <sdbus-c++/sdbus-c++.h>

namespace SessionBus {

class SessionBusConnection {
  public:
    // Runs on the bus thread; `self` is the connection for the handlers it registers to post with.
    using Setup = std::function<void(sdbus::IConnection&, SessionBusConnection& self)>;
    // Main thread: true once the set-up is done; false with the reason when no bus answered, the set-up
    // failed or the bus went away later. Called at most once with true and once with false.
    using StateHandler = std::function<void(bool up, const std::string& why)>;

    // The session bus address of the environment; empty when there is none.
    static std::string sessionBusAddress();

    // Starts connecting to `address` at once. Null only when `address` is empty.
    static std::shared_ptr<SessionBusConnection> open(const std::string& address, Setup setup,
                                                      StateHandler onState);

    SessionBusConnection(const SessionBusConnection&) = delete;
    SessionBusConnection& operator=(const SessionBusConnection&) = delete;
    ~SessionBusConnection();

    // Main thread: whether the set-up is done and the bus has not gone away.
    bool isUp() const { return up_; }
    // Any thread: runs `block` on the main run loop unless this connection is gone by then.
    void post(std::function<void()> block);
    // Stops serving the bus and waits for the bus thread. Idempotent.
    void close();

  private:
    SessionBusConnection() = default;
    void serve(std::string address, Setup setup);
    void report(bool up, std::string why);

    std::weak_ptr<SessionBusConnection> self_;
    StateHandler onState_;
    bool up_ = false;
    bool reportedDown_ = false;
    std::thread thread_;
    std::mutex mutex_;  // guards connection_ and closing_ between the main and the bus thread
    std::unique_ptr<sdbus::IConnection> connection_;
    bool closing_ = false;
};

}  // namespace SessionBus

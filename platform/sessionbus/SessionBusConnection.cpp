/*
 * Runs one D-Bus connection on a thread of its own and reports its state on the main run loop.
 * open() starts the thread, serve() connects, runs the owner's set-up and stays in the event loop,
 * and close() ends the loop and joins the thread. The up and down flags are changed on the main
 * thread, while the connection pointer and the closing flag are shared under the mutex.
 */
#include "sessionbus/SessionBusConnection.h"

#include <cstdlib>

#include "foundation/RunLoop.h"

namespace SessionBus {

std::string SessionBusConnection::sessionBusAddress() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address ? address : "";
}

std::shared_ptr<SessionBusConnection> SessionBusConnection::open(const std::string& address, Setup setup,
                                                                 StateHandler onState) {
    if (address.empty())
        return nullptr;
    std::shared_ptr<SessionBusConnection> connection(new SessionBusConnection());
    // Both members are set before the thread starts, since serve() may report, and so post, at
    // once.
    connection->self_ = connection;
    connection->onState_ = std::move(onState);
    connection->thread_ =
        std::thread(&SessionBusConnection::serve, connection.get(), address, std::move(setup));
    return connection;
}

SessionBusConnection::~SessionBusConnection() {
    close();
    // The owner's objects are gone by now; the connection goes last.
    connection_.reset();
}

void SessionBusConnection::post(std::function<void()> block) {
    Foundation::RunLoop::main().async([weak = self_, block = std::move(block)] {
        if (weak.lock())
            block();
    });
}

void SessionBusConnection::close() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        // The lock is released before the join: serve() takes the same mutex on its way out, and
        // joining while holding it would deadlock.
        if (connection_)
            connection_->leaveEventLoop();
    }
    if (thread_.joinable())
        thread_.join();
    up_ = false;
}

void SessionBusConnection::report(bool up, std::string why) {
    post([this, up, why = std::move(why)] {
        // Down is final: a later report, up or down, is dropped, and so is a second up.
        if (reportedDown_ || (up && up_))
            return;
        up_ = up;
        reportedDown_ = !up;
        if (onState_)
            onState_(up, why);
    });
}

void SessionBusConnection::serve(std::string address, Setup setup) {
    sdbus::IConnection* connection = nullptr;
    try {
        auto made = sdbus::createSessionBusConnectionWithAddress(address);
        std::lock_guard lock(mutex_);
        // close() may have run while the connection was being made; it found no loop to stop, so
        // the thread must leave here.
        if (closing_)
            return;
        connection_ = std::move(made);
        connection = connection_.get();
    } catch (const sdbus::Error& error) {
        report(false, "no session bus answered (" + error.getMessage() + ")");
        return;
    }
    try {
        if (setup)
            setup(*connection, *this);
    } catch (const sdbus::Error& error) {
        report(false, "the session bus refused the set-up (" + error.getMessage() + ")");
        return;
    }
    report(true, "");
    try {
        connection->enterEventLoop();
    } catch (const sdbus::Error& error) {
        report(false, "the session bus went away (" + error.getMessage() + ")");
        return;
    }
    std::lock_guard lock(mutex_);
    // The loop also returns when close() stops it, and that is not reported as a loss.
    if (!closing_)
        report(false, "the session bus went away");
}

}  // namespace SessionBus

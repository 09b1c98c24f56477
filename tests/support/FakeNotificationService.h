/*
 * Requests from the program under test arrive on the connection's own event loop thread, which
 * appends them to two lists; the test's thread reads copies of those lists, and one mutex guards
 * them and the id counter. Signals go the other way, sent from whichever thread asks for them. The
 * bus must already be running, since the constructor connects to it and takes the service's name
 * before it returns.
 */
#pragma once
// A desktop's notification service on a test's private session bus, as a program linking sdbus-c++ uses
// it: it records what it is asked to show or close and reports actions and closings when told.

#include <sdbus-c++/sdbus-c++.h>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lvt::testing {

inline constexpr const char* kNotificationService = "org.freedesktop.Notifications";

class FakeNotificationService {
  public:
    struct Shown {
        std::string appName;
        std::uint32_t replaces;
        std::string icon, summary, body;
        std::vector<std::string> actions;
        std::uint32_t id;
    };

    explicit FakeNotificationService(const std::string& address)
        : connection_(sdbus::createSessionBusConnectionWithAddress(address)),
          object_(sdbus::createObject(*connection_, "/org/freedesktop/Notifications")) {
        object_->registerMethod("Notify")
            .onInterface(kNotificationService)
            .implementedAs([this](const std::string& app, std::uint32_t replaces, const std::string& icon,
                                  const std::string& summary, const std::string& body,
                                  const std::vector<std::string>& actions,
                                  const std::map<std::string, sdbus::Variant>&, std::int32_t) {
                std::lock_guard lock(mutex_);
                // Zero means that nothing is replaced, so new ids start at 1. Requests that
                // replace 0, 0 and 1 get the ids 1, 2 and 1, and all three stay in the list.
                const std::uint32_t id = replaces ? replaces : ++lastId_;
                shown_.push_back({app, replaces, icon, summary, body, actions, id});
                return id;
            });
        object_->registerMethod("CloseNotification")
            .onInterface(kNotificationService)
            .implementedAs([this](std::uint32_t id) {
                std::lock_guard lock(mutex_);
                // Ids are kept in the order of the calls, unknown or repeated ones too; no
                // NotificationClosed signal follows by itself.
                closed_.push_back(id);
            });
        object_->registerSignal("ActionInvoked")
            .onInterface(kNotificationService)
            .withParameters<std::uint32_t, std::string>();
        object_->registerSignal("NotificationClosed")
            .onInterface(kNotificationService)
            .withParameters<std::uint32_t, std::uint32_t>();
        object_->finishRegistration();
        // The name is taken only once the methods are registered, so a client that sees it owned
        // finds them in place.
        connection_->requestName(kNotificationService);
        connection_->enterEventLoopAsync();
    }
    ~FakeNotificationService() {
        // The loop's thread must end before the lists and the mutex its handlers use are
        // destroyed; the object then goes before the connection it was created on.
        connection_->leaveEventLoop();
        object_.reset();
    }

    std::vector<Shown> shown() {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    std::vector<std::uint32_t> closed() {
        std::lock_guard lock(mutex_);
        return closed_;
    }
    void invoke(std::uint32_t id, const std::string& key) {
        object_->emitSignal("ActionInvoked").onInterface(kNotificationService).withArguments(id, key);
    }
    // Reason 2 is the desktop notification standard's code for a notification dismissed by the
    // user. The id is not looked up, and closed() does not gain it.
    void closedByUser(std::uint32_t id) {
        object_->emitSignal("NotificationClosed")
            .onInterface(kNotificationService)
            .withArguments(id, std::uint32_t{2});
    }

  private:
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IObject> object_;
    std::mutex mutex_;
    std::vector<Shown> shown_;
    std::vector<std::uint32_t> closed_;
    std::uint32_t lastId_ = 0;
};

}  // namespace lvt::testing

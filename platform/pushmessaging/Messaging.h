#pragma once
// The push-messaging client. Scripted: the registration token is what the test sets (none by default),
// subscriptions are recorded in order, data messages are delivered by tests to the delegate. Every call
// is written to the log (category "platform.pushmessaging") in order; the tokens never are.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pushmessaging/MessagingDelegate.h"
#include "pushmessaging/MessagingRemoteMessage.h"

namespace PushMessaging {

class Messaging {
  public:
    // Dropped by the process reset.
    static Messaging& messaging();

    void setDelegate(const std::shared_ptr<MessagingDelegate>& delegate);
    std::shared_ptr<MessagingDelegate> delegate() const { return delegate_.lock(); }

    void setShouldEstablishDirectChannel(bool establish);
    bool shouldEstablishDirectChannel() const { return directChannel_; }

    // The token of the platform's push service for this device.
    void setAPNSToken(const std::string& token);
    const std::optional<std::string>& apnsToken() const { return apnsToken_; }

    // The client's own registration token, or none before it has one.
    std::optional<std::string> fcmToken() const;

    void subscribeToTopic(const std::string& topic);

    // --- Test hooks ----------------------------------------------------------------------------------
    void setFCMToken(std::optional<std::string> token) { fcmToken_ = std::move(token); }
    const std::vector<std::string>& subscribedTopics() const { return topics_; }
    // False without a delegate.
    bool simulateDataMessage(const MessagingRemoteMessage& message);

  private:
    Messaging() = default;
    std::weak_ptr<MessagingDelegate> delegate_;
    bool directChannel_ = false;
    std::optional<std::string> apnsToken_;
    std::optional<std::string> fcmToken_;
    std::vector<std::string> topics_;
};

}  // namespace PushMessaging

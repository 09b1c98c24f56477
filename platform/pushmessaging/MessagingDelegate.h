#pragma once
// The receiver of the push client's data messages.

namespace PushMessaging {

class Messaging;
struct MessagingRemoteMessage;

class MessagingDelegate {
  public:
    virtual ~MessagingDelegate() = default;
    virtual void didReceiveMessage(Messaging&, const MessagingRemoteMessage&) {}
};

}  // namespace PushMessaging

#pragma once
// The receiver of the push client's data messages.

#include "pushmessaging/MessagingRemoteMessage.h"

namespace PushMessaging {

class Messaging;

class MessagingDelegate {
  public:
    virtual ~MessagingDelegate() = default;
    virtual void didReceiveMessage(Messaging&, const MessagingRemoteMessage&) {}
};

}  // namespace PushMessaging

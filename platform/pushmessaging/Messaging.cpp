/*
 * Keeps push settings, tokens and topics in memory and hands simulated messages to the delegate.
 * The state lives in one instance that messaging() makes on first use, and the delegate is held
 * weakly, so its owner must keep it alive.
 */
#include "pushmessaging/Messaging.h"

#include "foundation/Log.h"
#include "foundation/ProcessReset.h"
#include "pushmessaging/FirebaseApp.h"

namespace PushMessaging {

using Foundation::Log;

Messaging& Messaging::messaging() {
    static std::unique_ptr<Messaging> instance;
    if (!instance) {
        instance.reset(new Messaging());
        // A reset destroys the instance, so references must not be kept across it; the next call
        // makes a fresh one and registers again.
        Foundation::ProcessReset::add("pushmessaging.Messaging", [] { instance.reset(); });
    }
    return *instance;
}

void Messaging::setDelegate(const std::shared_ptr<MessagingDelegate>& delegate) {
    delegate_ = delegate;
    Log::info(kLogCategory, delegate ? "Messaging.delegate" : "Messaging.delegate none");
}

void Messaging::setShouldEstablishDirectChannel(bool establish) {
    directChannel_ = establish;
    Log::info(kLogCategory,
              std::string("Messaging.shouldEstablishDirectChannel ") + (establish ? "true" : "false"));
}

void Messaging::setAPNSToken(const std::string& token) {
    apnsToken_ = token;
    Log::info(kLogCategory, "Messaging.apnsToken");
}

std::optional<std::string> Messaging::fcmToken() const {
    Log::info(kLogCategory, "Messaging.fcmToken");
    return fcmToken_;
}

void Messaging::subscribeToTopic(const std::string& topic) {
    topics_.push_back(topic);
    Log::info(kLogCategory, "Messaging.subscribe " + topic);
}

bool Messaging::simulateDataMessage(const MessagingRemoteMessage& message) {
    // The locked pointer keeps the delegate alive until didReceiveMessage() returns.
    auto receiver = delegate_.lock();
    if (!receiver)
        return false;
    Log::info(kLogCategory, "Messaging.didReceiveMessage");
    receiver->didReceiveMessage(*this, message);
    return true;
}

}  // namespace PushMessaging

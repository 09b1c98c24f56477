/*
 * Keeps one process-wide flag, set by configure() and read by isConfigured(), in a function-local
 * static.
 */
#include "pushmessaging/FirebaseApp.h"

#include "foundation/Log.h"
#include "foundation/ProcessReset.h"

namespace PushMessaging {

namespace {

bool& configured() {
    static bool flag = [] {
        // Runs once, at first use of the flag.
        Foundation::ProcessReset::add("pushmessaging.FirebaseApp", [] { configured() = false; });
        return false;
    }();
    return flag;
}

}  // namespace

void FirebaseApp::configure() {
    configured() = true;
    Foundation::Log::info(kLogCategory, "FirebaseApp.configure");
}

bool FirebaseApp::isConfigured() {
    return configured();
}

}  // namespace PushMessaging

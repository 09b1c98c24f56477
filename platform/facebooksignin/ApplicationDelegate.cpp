/*
 * Answers the application's launch and open-URL calls by recording them in a lazily made shared
 * instance, with a preset reply for URLs.
 */
#include "facebooksignin/ApplicationDelegate.h"

#include <memory>

#include "foundation/Log.h"
#include "foundation/ProcessReset.h"

namespace FacebookSignIn {

ApplicationDelegate& ApplicationDelegate::shared() {
    // A pointer rather than a plain static lets the reset destroy the object and the next call
    // make a fresh one, so do not keep the reference across a reset.
    static std::unique_ptr<ApplicationDelegate> instance;
    if (!instance) {
        instance = std::make_unique<ApplicationDelegate>();
        Foundation::ProcessReset::add("facebooksignin.ApplicationDelegate", [] { instance.reset(); });
    }
    return *instance;
}

bool ApplicationDelegate::didFinishLaunching(UIKit::UIApplication&, const UIKit::UserInfoDictionary&) {
    Foundation::Log::debug(kLogCategory, "ApplicationDelegate.didFinishLaunching");
    launched_ = true;
    return true;
}

bool ApplicationDelegate::openURL(UIKit::UIApplication&, const std::string&,
                                  const UIKit::UserInfoDictionary&) {
    // The URL may carry the session's secrets: only the call is recorded.
    Foundation::Log::debug(kLogCategory, "ApplicationDelegate.openURL");
    ++openURLs_;
    return openURLAnswer_;
}

}  // namespace FacebookSignIn

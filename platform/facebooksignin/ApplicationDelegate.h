#pragma once
// The Facebook client's hooks into the application's life: launch and open-URL. Both are recorded in the
// log; open-URL answers what a test set (false by default: no URL is the client's).

#include <string>

#include "uikit/UIApplication.h"

namespace FacebookSignIn {

inline constexpr const char* kLogCategory = "platform.facebooksignin";

class ApplicationDelegate {
  public:
    // Dropped by the process reset.
    static ApplicationDelegate& shared();

    bool didFinishLaunching(UIKit::UIApplication& application, const UIKit::UserInfoDictionary& options);
    bool openURL(UIKit::UIApplication& application, const std::string& url,
                 const UIKit::UserInfoDictionary& options);

    bool hasLaunched() const { return launched_; }
    int openURLCount() const { return openURLs_; }
    void setOpenURLAnswer(bool answer) { openURLAnswer_ = answer; }

  private:
    bool launched_ = false;
    int openURLs_ = 0;
    bool openURLAnswer_ = false;
};

}  // namespace FacebookSignIn

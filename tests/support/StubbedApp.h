#pragma once
// The service stub with its sample catalogue, started for a test with the app's settings pointing at it,
// and the app itself (every screen in the shell's slots) launched against it.

#include <gtest/gtest.h>

#include <memory>

#include "app/AppScreens.h"
#include "foundation/BuildSettings.h"
#include "service-stub/ServiceStub.h"
#include "shell/AppDelegate.h"
#include "support/TestSupport.h"
#include "uikit/UIApplication.h"

namespace lvt::testing {

// Starts the stub into `stub` and points the service's settings at it; a failure is fatal.
inline void startTheStub(std::unique_ptr<stub::ServiceStub>& stub) {
    stub::ServiceStub::Options options;
    options.catalogue = stubCatalogue();
    stub = std::make_unique<stub::ServiceStub>(options);
    ASSERT_TRUE(stub->start());
    auto& settings = Foundation::BuildSettings::shared();
    settings.set("api_base_url", stub->apiBaseUrl());
    settings.set("static_host", stub->baseUrl());
}

// Launches the app on the stub started; a failure is fatal.
inline void launchTheApp() {
    AppScreens::install();
    auto& app = UIKit::UIApplication::shared();
    app.setDelegate(UIKit::make<AppDelegate>());
    ASSERT_TRUE(app.simulateLaunch());
    app.simulateDidBecomeActive();
}

// Starts the stub into `stub` and launches the app on it; a failure is fatal.
inline void launchAppOnTheStub(std::unique_ptr<stub::ServiceStub>& stub) {
    ASSERT_NO_FATAL_FAILURE(startTheStub(stub));
    ASSERT_NO_FATAL_FAILURE(launchTheApp());
}

}  // namespace lvt::testing

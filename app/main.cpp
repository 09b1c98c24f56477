// The Lyravontel client on a desktop: a window (or the terminal) over the app's screens, against the
// service (the local stub in this process unless an API base URL is configured). The application
// delegate builds the drawer over the swipe navigation with the main pager at its root.

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "DesktopApp.h"
#include "foundation/BuildSettings.h"
#include "foundation/RunLoop.h"
#include "service-stub/ServiceStub.h"
#include "shell/AppDelegate.h"

int main(int argc, char** argv) {
    using namespace Foundation;
    std::vector<std::string> args(argv + 1, argv + argc);
    const auto options = lvt::DesktopOptions::take(args);
    for (const auto& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::cout << "Usage: lyravontel [options]\n" << lvt::DesktopOptions::usage();
            return 0;
        }
        std::cerr << "Unknown option " << arg << " (see --help).\n";
        return 2;
    }
    RunLoop::main().useRealClock();

    auto& settings = BuildSettings::shared();
    std::unique_ptr<lvt::stub::ServiceStub> stub;
    if (!settings.isOverridden("api_base_url")) {
        lvt::stub::ServiceStub::Options stubOptions;
        stubOptions.catalogue = LVT_STUB_CATALOGUE;
        stub = std::make_unique<lvt::stub::ServiceStub>(stubOptions);
        if (!stub->start()) {
            std::cerr << "The local service stub could not start.\n";
            return 1;
        }
        settings.set("api_base_url", stub->apiBaseUrl());
        settings.set("static_host", stub->baseUrl());
    }
    lvt::AppDelegate::registerInterfaceFiles();
    const int status = lvt::DesktopApp::run(
        argc, argv, options, [] { return UIKit::make<lvt::AppDelegate>(); }, std::cout);
    if (stub)
        stub->stop();
    return status;
}

// The Lyravontel client on a desktop: a window (or the terminal) over the app's screens, against the
// service (the local stub in this process unless an API base URL is given or configured). The application
// delegate builds the drawer over the swipe navigation with the main pager at its root. With --once (the
// default when standard output is not a terminal and there is no display to open a window on) it launches
// headless, loads the first screen's lists, prints their sections and exits with their outcome. `--help`
// lists the options. One app runs per data folder: a start on a folder in use ends at once, saying so.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DesktopApp.h"
#include "MessageWindow.h"
#include "app/AppConfiguration.h"
#include "app/AppLog.h"
#include "app/AppOptions.h"
#include "app/AppScreens.h"
#include "foundation/BuildSettings.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/FolderLock.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "security/FileSecureStore.h"
#include "security/Keychain.h"
#include "service-stub/ServiceStub.h"
#include "service/ConstantsJson.h"
#include "service/JsonMapper.h"
#include "service/Reachability.h"
#include "service/ServiceHttpClient.h"
#include "service/model/HomeEntity.h"
#include "service/model/ListTopicEntity.h"
#include "shell/AppDelegate.h"
#include "shell/MainViewController.h"
#include "shell/SwipeNavigationController.h"
#include "tasks/Task.h"
#include "uikit/UIApplication.h"
#include "uikit/UIWindow.h"

namespace {

using lvt::SongEntity;
using SongList = std::optional<std::vector<std::shared_ptr<SongEntity>>>;

std::string displayName(const SongEntity& song) {
    for (const std::string* text : {&song.musicTitle, &song.musicAlbum, &song.musicArtist})
        if (!text->empty())
            return *text;
    return "?";
}

void printSection(const std::string& name, const SongList& list) {
    if (!list)
        return;
    std::cout << "  " << name << ": " << list->size();
    if (!list->empty())
        std::cout << " (" << displayName(*list->front()) << (list->size() > 1 ? ", ..." : "") << ")";
    std::cout << "\n";
}

bool printHome(const std::string& title, const std::string& text) {
    auto home = lvt::JsonMapper::map<lvt::HomeEntity>(text);
    if (!home || !home->data) {
        std::cout << title << ": the reply could not be read\n";
        return false;
    }
    const auto& d = *home->data;
    std::cout << title << " (code " << home->code << "):\n";
    printSection("album_hot_home", d.albumHotHome);
    printSection("album_new_home", d.albumNewHome);
    printSection("music_new_home", d.musicNewHome);
    printSection("video_new_home", d.videoNewHome);
    printSection("album_cat_new_vn", d.albumCatNewVN);
    printSection("album_cat_new_us_uk", d.albumCatNewUS);
    printSection("album_cat_new_china", d.albumCatNewCN);
    printSection("album_cat_new_k_pop", d.albumCatNewKR);
    printSection("album_cat_new_japan", d.albumCatNewJP);
    printSection("music_new_tab", d.musicNewTab);
    printSection("album_new_tab", d.albumNewTab);
    return true;
}

bool printTopics(const std::string& text) {
    auto topics = lvt::JsonMapper::map<lvt::ListTopicEntity>(text);
    if (!topics) {
        std::cout << "Topics: the reply could not be read\n";
        return false;
    }
    std::cout << "Topics (code " << topics->code << "): " << topics->data.size() << "\n";
    for (const auto& topic : topics->data)
        std::cout << "  " << topic->label << "\n";
    return true;
}

const char* statusText(lvt::Reachability::NetworkStatus status) {
    switch (status) {
        case lvt::Reachability::NetworkStatus::reachableViaWiFi:
            return "reachable";
        case lvt::Reachability::NetworkStatus::reachableViaWWAN:
            return "reachable over mobile data";
        case lvt::Reachability::NetworkStatus::notReachable:
            break;
    }
    return "not reachable";
}

// The controllers from the window's root down to the screen on top.
std::string screenPath(const std::shared_ptr<lvt::AppDelegate>& app) {
    if (!app || !app->window || !app->window->rootViewController())
        return "none";
    std::string path = app->window->rootViewController()->className();
    if (app->rootViewController) {
        path += " > " + app->rootViewController->className();
        if (auto top = app->rootViewController->topViewController())
            path += " > " + top->className();
    }
    return path;
}

// The service to run against: the stub in this process (its catalogue from --catalogue or shipped with
// the program) unless an API was given on the command line or in the configuration, whose root stands
// for its API. False when the stub cannot start or the address given is not one.
bool chooseService(const lvt::AppOptions& options, std::unique_ptr<lvt::stub::ServiceStub>& stub) {
    auto& settings = Foundation::BuildSettings::shared();
    if (!options.apiBaseUrl.empty())
        settings.set("api_base_url", options.apiBaseUrl);
    if (!options.stub && settings.isOverridden("api_base_url")) {
        const auto api = lvt::AppConfiguration::apiBaseUrlOf(lvt::AppConfiguration::apiBaseUrl());
        const auto address = lvt::AppConfiguration::serviceAddress(api);
        if (!address) {
            std::cerr << "The service's address (--api, or api_base_url in the settings) is not an http or "
                         "https address with a host, such as http://127.0.0.1:8080/."
                      << std::endl;
            return false;
        }
        settings.set("api_base_url", api);
        std::cout << "Service: " << *address << "\n";
        return true;
    }
    lvt::stub::ServiceStub::Options stubOptions;
    stubOptions.printRequests = true;  // to the log
    stubOptions.keepRequests = false;  // nothing reads them, and a session of hours would pile them up
    auto& bundle = Foundation::Bundle::main();
    if (auto catalogue = options.catalogue ? options.catalogue : bundle.shippedFolder("catalogue")) {
        stubOptions.catalogue = *catalogue;
    } else {
        const auto folder = bundle.bundlePath();
        std::cerr << "The local service stub cannot start: its catalogue folder is neither "
                  << (folder / "catalogue").string() << " (beside the program) nor "
                  << (folder.parent_path() / "share" / "lyravontel" / "catalogue").string()
                  << " (as installed); name it with --catalogue DIR." << std::endl;
        return false;
    }
    stub = std::make_unique<lvt::stub::ServiceStub>(stubOptions);
    if (!stub->start()) {
        std::cerr << "The local service stub could not start: " << stub->failure() << "." << std::endl;
        return false;
    }
    settings.set("api_base_url", stub->apiBaseUrl());
    settings.set("static_host", stub->baseUrl());
    std::cout << "Service: the local stub on 127.0.0.1:" << stub->port() << "\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace Foundation;
    // The window's and terminal's options first, then --once, then the service's and log's.
    std::vector<std::string> args(argv + 1, argv + argc);
    auto desktop = lvt::DesktopOptions::take(args);
    // Output to a file or a pipe with nothing to show a window on: a script asks, and gets the summary.
    bool once = !::isatty(STDOUT_FILENO) && !desktop.terminal && !lvt::DesktopOptions::hasDisplay();
    if (auto it = std::find(args.begin(), args.end(), "--once"); it != args.end()) {
        once = true;
        args.erase(it);
    }
    std::vector<const char*> rest{argv[0]};
    for (const auto& arg : args)
        rest.push_back(arg.c_str());
    const auto parsed = lvt::AppOptions::parse(static_cast<int>(rest.size()), rest.data());
    const auto usage = lvt::AppOptions::usage();
    if (!parsed.error.empty()) {
        std::cerr << parsed.error << "\n" << usage;
        return 2;
    }
    if (parsed.options.help) {
        std::cout << usage;
        return 0;
    }
    // One app per data folder, held until the program ends: a second start ends before it touches the
    // folder. A folder that takes no lock (one that cannot be written) is told below, as before.
    const auto dataFolder = FileManager::defaultManager().dataFolder();
    const FolderLock dataFolderLock(dataFolder);
    if (dataFolderLock.state() == FolderLock::State::heldElsewhere) {
        const std::string refusal = "The data folder " + dataFolder.string() +
                                    " is in use by another running Lyravontel: close that one, or start this "
                                    "one with another folder (LVT_DATA_DIR=<folder>).";
        std::cerr << refusal << std::endl;
        // The window ends by itself after a minute, or once the other app has let go of the folder: a
        // refused start never stays behind.
        if (!once && !desktop.terminal)
            lvt::MessageWindow::show(refusal, {.stillTrue = [&dataFolder] {
                                         return FolderLock(dataFolder).state() ==
                                                FolderLock::State::heldElsewhere;
                                     }});
        return 1;
    }
    lvt::AppConfiguration::declare();
    const lvt::AppLog log(dataFolder, parsed.options.verbose);
    RunLoop::main().useRealClock();
    auto& bundle = Bundle::main();
    std::cout << "Lyravontel " << bundle.infoString("CFBundleShortVersionString").value_or("?") << " ("
              << bundle.infoString("CFBundleVersion").value_or("?") << ")\n";
    if (const auto why = FileManager::defaultManager().cannotWriteIn(dataFolder))
        std::cout << "Data folder: " << dataFolder.string() << " cannot be written (" << why.message()
                  << "): downloads, the local library, settings and the log are not kept.\n";
    else
        std::cout << "Data folder: " << dataFolder.string() << "\n";
    // Without a keyring the sign-in secrets are kept in a file whose key lies beside it.
    if (std::dynamic_pointer_cast<Security::FileSecureStore>(Security::Keychain::store())) {
        std::cout
            << "Secrets: no keyring answers; the saved sign-in is kept in an encrypted file with its key "
               "beside it (Library/Keychain): whoever can read this user's files can read it.\n";
    }
    std::cout << "Platform: main run loop, timers, tasks, notifications, user defaults, files, URL session, "
                 "reachability.\n";
    std::cout << "Network: " << statusText(lvt::Reachability::make()->currentStatus()) << "\n";

    std::unique_ptr<lvt::stub::ServiceStub> stub;
    if (!chooseService(parsed.options, stub))
        return 1;
    std::cout << std::flush;
    lvt::AppScreens::install();
    desktop.verbose = parsed.options.verbose;
    if (!once) {
        const int status = lvt::DesktopApp::run(
            argc, argv, desktop, [] { return UIKit::make<lvt::AppDelegate>(); }, std::cout);
        if (stub)
            stub->stop();
        return status;
    }

    // The main pager's first load: home page, album page and topic list.
    struct Load {
        std::string title;
        std::string url;
        std::function<bool(const std::string&, const std::string&)> print;  // false: unreadable
    };
    const std::vector<Load> loads = {
        {"Home", lvt::ConstantsJson::homeUrl(), printHome},
        {"Albums", lvt::ConstantsJson::albumPageUrl(), printHome},
        {"Topics", lvt::ConstantsJson::topicListUrl(),
         [](const std::string&, const std::string& t) { return printTopics(t); }},
    };
    std::vector<Tasks::Task<std::string>> tasks;
    for (const auto& load : loads)
        tasks.push_back(lvt::ServiceHttpClient::get(load.url).task);
    int status = 0;
    Tasks::whenAll(tasks).continueWith([&](const Tasks::Task<void>&) {
        for (std::size_t i = 0; i < loads.size(); ++i) {
            if (tasks[i].isSucceeded()) {
                if (!loads[i].print(loads[i].title, tasks[i].result()))
                    status = 1;
            } else {
                std::cout << loads[i].title << ": the request failed"
                          << (tasks[i].error() ? " (" + tasks[i].error()->localizedDescription + ")" : "")
                          << "\n";
                status = 1;
            }
        }
        std::cout << std::flush;
        RunLoop::main().stop();
    });
    // Runs once the application has launched.
    RunLoop::main().async(
        [] { std::cout << "Screens: " << screenPath(lvt::AppDelegate::shared()) << std::endl; });
    UIKit::UIApplicationMain(argc, argv, [] { return UIKit::make<lvt::AppDelegate>(); });
    if (stub)
        stub->stop();
    return status;
}

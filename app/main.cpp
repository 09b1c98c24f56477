// The Lyravontel client on this machine: a headless run of the app against the service (the local stub
// by default), printing what it does.

#include <iostream>

#include "foundation/Bundle.h"
#include "foundation/BuildSettings.h"
#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "foundation/Timer.h"
#include "tasks/Task.h"

int main() {
    using namespace Foundation;
    RunLoop::main().useRealClock();
    auto& bundle = Bundle::main();
    std::cout << "Lyravontel " << bundle.infoString("CFBundleShortVersionString").value_or("?") << " ("
              << bundle.infoString("CFBundleVersion").value_or("?") << ")\n";
    std::cout << "Data folder: " << FileManager::defaultManager().dataFolder().string() << "\n";
    std::cout << "Settings:\n" << BuildSettings::shared().describe();

    std::cout << "Platform core: main run loop, timers, tasks, notifications, user defaults, files.\n";
    Tasks::TaskCompletionSource<std::string> ready;
    auto timer = Timer::scheduledTimer(0.05, false, [&](Timer&) { ready.trySetResult("run loop and tasks ok"); });
    ready.task().continueOnSuccessWith([](const std::string& text) {
        std::cout << text << std::endl;
        RunLoop::main().stop();
    });
    RunLoop::main().run();
    return 0;
}

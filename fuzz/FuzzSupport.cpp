#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <system_error>

#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

namespace lvt::fuzz {

namespace {

std::filesystem::path makeFolder() {
    std::random_device rd;
    auto folder = std::filesystem::temp_directory_path() /
                  ("lvt-fuzz-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(folder);
    Foundation::FileManager::defaultManager().setDataFolder(folder);
    Foundation::RunLoop::main().useVirtualClock(0);
    return folder;
}

}  // namespace

const std::filesystem::path& dataFolder() {
    // Never destroyed: the exit handler registered here runs after the destructor of a static whose
    // initialisation was under way at its registration, so a path held by value would be gone by then.
    static const std::filesystem::path* const folder = [] {
        const auto* made = new std::filesystem::path(makeFolder());
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dataFolder(), ec);
        });
        return made;
    }();
    return *folder;
}

void freshState() {
    const auto& folder = dataFolder();
    Foundation::ProcessReset::resetAll();
    Foundation::NotificationCenter::defaultCenter().removeAllObservers();
    Foundation::UserDefaults::resetStandard();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        std::filesystem::remove_all(entry.path(), ec);
    Foundation::FileManager::defaultManager().setDataFolder(folder);
    Foundation::RunLoop::main().useVirtualClock(0);
}

void broken(std::string_view what) {
    std::fprintf(stderr, "broken: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

}  // namespace lvt::fuzz

// The main of every test program. Before each test: a virtual clock at zero, a fresh temporary data
// folder, no observers, fresh defaults and every registered process-wide state reset. After each test:
// pending work is dropped and the folder removed.

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/AppConfiguration.h"
#include "foundation/BuildSettings.h"
#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

namespace lvt::testing {
void setTestDataFolder(const std::filesystem::path& folder);
}

namespace {

class FreshState : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        std::random_device rd;
        folder_ = std::filesystem::temp_directory_path() /
                  ("lvt-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(folder_);
        lvt::testing::setTestDataFolder(folder_);
        Foundation::FileManager::defaultManager().setDataFolder(folder_);
        Foundation::RunLoop::main().useVirtualClock(0);
        Foundation::ProcessReset::resetAll();
        Foundation::NotificationCenter::defaultCenter().removeAllObservers();
        Foundation::UserDefaults::resetStandard();
        Foundation::BuildSettings::shared().reload();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        Foundation::ProcessReset::resetAll();
        Foundation::RunLoop::main().useVirtualClock(0);
        Foundation::NotificationCenter::defaultCenter().removeAllObservers();
        Foundation::UserDefaults::resetStandard();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::filesystem::path folder_;
};

// Run by ctest, a test program is told where the tree, its fixtures and the app's resources are; run by
// itself (under a debugger, say) it finds them through the link to the tree in its build folder. A sanitizer
// build then starts itself again with the tree's leak suppressions, which the sanitizer reads only at the
// start (the programs a test runs inherit them too).
void findTheTree([[maybe_unused]] char** argv) {
    if (std::getenv("LVT_SOURCE_DIR"))
        return;
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return;
    for (auto folder = program.parent_path(); folder != folder.root_path(); folder = folder.parent_path()) {
        const auto tree = std::filesystem::canonical(folder / "lvt-source", error);
        if (error)
            continue;
        setenv("LVT_SOURCE_DIR", tree.c_str(), 0);
        setenv("LVT_FIXTURES", (tree / "tests/fixtures").c_str(), 0);
        setenv("LVT_RESOURCES_DIR", (tree / "resources").c_str(), 0);
#ifdef __SANITIZE_ADDRESS__
        if (!std::getenv("LSAN_OPTIONS")) {
            const std::string options =
                "suppressions=" + (tree / "tests/lsan.supp").string() + ":print_suppressions=0";
            setenv("LSAN_OPTIONS", options.c_str(), 1);
            ::execv(program.c_str(), argv);
        }
#endif
        return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    findTheTree(argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Settings must not come from the developer's own environment.
    std::vector<std::string> names;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (name.rfind("LVT_", 0) == 0 && name != "LVT_FIXTURES" && name != "LVT_SOURCE_DIR" &&
            name != "LVT_RESOURCES_DIR")
            names.push_back(name);
    }
    for (const auto& name : names)
        unsetenv(name.c_str());
    // Nor a session bus: tests that need one start their own.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    lvt::AppConfiguration::declare();
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshState);
    return RUN_ALL_TESTS();
}

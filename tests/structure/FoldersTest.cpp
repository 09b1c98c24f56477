// The README's folder table names every folder of src/ and platform/, and nothing else.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/TestSupport.h"

namespace {

std::filesystem::path sourceRoot() {
    const char* root = std::getenv("LVT_SOURCE_DIR");
    return root ? root : ".";
}

TEST(Folders, TheReadmeTableListsEveryFolderOfTheSystemAndThePlatform) {
    std::set<std::string> listed;
    std::ifstream readme(sourceRoot() / "README.md");
    ASSERT_TRUE(readme) << "no README.md";
    for (std::string line; std::getline(readme, line);) {
        // Rows look like: | `src/service` | what it is |
        if (line.rfind("| `", 0) != 0)
            continue;
        const auto end = line.find('`', 3);
        const std::string folder = line.substr(3, end - 3);
        if (folder.rfind("src/", 0) == 0 || folder.rfind("platform/", 0) == 0)
            listed.insert(folder);
    }
    std::set<std::string> present;
    for (const char* top : {"src", "platform"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(sourceRoot() / top)) {
            if (entry.is_directory())
                present.insert(std::filesystem::relative(entry.path(), sourceRoot()).generic_string());
        }
    }
    for (const auto& folder : present)
        EXPECT_TRUE(listed.count(folder)) << folder << " is missing from the README's folder table";
    for (const auto& folder : listed)
        EXPECT_TRUE(present.count(folder))
            << folder << " is in the README's folder table but not in the tree";
}

// Run by itself, from anywhere and with nothing of ctest's environment, a test program finds the tree, its
// fixtures and the app's resources (as a developer runs one under a debugger).
TEST(Folders, ATestProgramRunByItselfFindsTheTree) {
    const auto program = std::filesystem::read_symlink("/proc/self/exe");
    const auto run =
        lvt::testing::runCommand("cd / && env -u LVT_SOURCE_DIR -u LVT_FIXTURES -u LVT_RESOURCES_DIR '" +
                                 program.string() + "' --gtest_filter='Folders.TheReadmeTable*' 2>&1");
    EXPECT_EQ(run.status, 0) << run.text;
    EXPECT_NE(run.text.find("[  PASSED  ] 1 test"), std::string::npos) << run.text;
}

}  // namespace

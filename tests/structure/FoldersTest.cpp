// The README's folder table names every folder of src/ and platform/, and nothing else.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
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

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every fuzz target the build makes is one scripts/fuzz runs, with its seeds and its folder of kept crash
// inputs in the tree (libFuzzer ends at once on a folder that is missing, as a fresh clone lacks an empty
// one git does not keep).
TEST(Folders, EveryFuzzTargetIsRunByTheScriptWithItsFolders) {
    const auto build = fileText(sourceRoot() / "fuzz" / "CMakeLists.txt");
    const auto script = fileText(sourceRoot() / "scripts" / "fuzz");
    const std::regex listed(R"(all=\(([^)]*)\))");
    std::smatch all;
    ASSERT_TRUE(std::regex_search(script, all, listed)) << "scripts/fuzz lists no targets";
    std::set<std::string> run;
    std::istringstream words(all[1].str());
    for (std::string word; words >> word;)
        run.insert(word);
    const std::regex target(R"(\nlvt_fuzz_target\((\w+))");
    std::set<std::string> built;
    for (auto it = std::sregex_iterator(build.begin(), build.end(), target); it != std::sregex_iterator();
         ++it)
        built.insert((*it)[1].str());
    ASSERT_FALSE(built.empty()) << "fuzz/CMakeLists.txt makes no targets";
    EXPECT_EQ(run, built) << "scripts/fuzz runs other targets than the build makes";
    for (const auto& name : built) {
        const auto corpus = sourceRoot() / "fuzz" / "corpus" / name;
        EXPECT_TRUE(std::filesystem::is_directory(corpus) && !std::filesystem::is_empty(corpus))
            << name << " has no seeds in fuzz/corpus";
        EXPECT_TRUE(std::filesystem::exists(sourceRoot() / "fuzz" / "regressions" / name / ".keep"))
            << name << " has no fuzz/regressions folder kept in the tree";
    }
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

// The model needs no user interface: neither its sources nor this program's link closure reach the UIKit
// stand-in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/TestSupport.h"

namespace lvt {
namespace {

std::set<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::set<std::string> out;
    for (std::string word; in >> word;) {
        out.insert(word);
    }
    return out;
}

TEST(ModelDependencies, TheProgramLinksNoUserInterface) {
    const std::set<std::string> linked = words(LVT_LINKED_TARGETS);
    EXPECT_TRUE(linked.contains("lvt_service")) << LVT_LINKED_TARGETS;
    EXPECT_TRUE(linked.contains("pf_coregraphics")) << LVT_LINKED_TARGETS;
    for (const char* ui : {"pf_uikit", "pf_hud", "pf_gifview", "pf_imageloader", "lvt_ui", "lvt_shell"}) {
        EXPECT_FALSE(linked.contains(ui)) << ui << " in " << LVT_LINKED_TARGETS;
    }
}

TEST(ModelDependencies, NoSourceOfTheServiceNamesUIKit) {
    const char* root = std::getenv("LVT_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    const std::filesystem::path service = std::filesystem::path(root) / "src" / "service";
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(service)) {
        const auto extension = entry.path().extension();
        if (extension != ".h" && extension != ".cpp") {
            continue;
        }
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            EXPECT_EQ(line.find("uikit/"), std::string::npos) << entry.path() << ":" << number;
            EXPECT_EQ(line.find("UIKit"), std::string::npos) << entry.path() << ":" << number;
        }
    }
    EXPECT_GT(files, 100);
}

}  // namespace
}  // namespace lvt

// The app as shipped: copied to another folder with what it ships with, it runs against its own stub,
// and the program carries no path of the source tree.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TestSupport.h"

namespace {

std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the app with its own data folder and nothing of the test's environment that steers it (no
// display either: with its output read here, it prints its summary and exits).
lvt::testing::CommandOutput runApp(const std::filesystem::path& program, const std::string& arguments,
                                   const std::filesystem::path& data, const std::string& environment = {}) {
    return lvt::testing::runCommand(
        "cd / && env -u LVT_RESOURCES_DIR -u LVT_CONFIG -u DISPLAY -u WAYLAND_DISPLAY LVT_DATA_DIR=" +
        quoted(data) + " " + environment + " " + quoted(program) + " " + arguments + " </dev/null 2>&1");
}

TEST(ShippedApp, CopiedElsewhereWithItsCatalogueItRunsAgainstItsOwnStub) {
    const auto folder = lvt::testing::testDataFolder() / "installed";
    std::filesystem::create_directories(folder);
    const std::filesystem::path built = LVT_APP_FOLDER;
    std::filesystem::copy_file(LVT_APP_PROGRAM, folder / "lyravontel");
    std::filesystem::permissions(folder / "lyravontel", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    std::filesystem::copy(built / "catalogue", folder / "catalogue",
                          std::filesystem::copy_options::recursive);
    const auto data = lvt::testing::testDataFolder() / "data";

    const auto run = runApp(folder / "lyravontel", "--verbose", data);
    EXPECT_EQ(run.status, 0) << run.text;
    EXPECT_NE(run.text.find("Service: the local stub on 127.0.0.1:"), std::string::npos) << run.text;
    EXPECT_NE(run.text.find("Home (code 200)"), std::string::npos) << run.text;
    EXPECT_NE(run.text.find("Topics (code"), std::string::npos) << run.text;
    EXPECT_EQ(run.text.find("the request failed"), std::string::npos) << run.text;
    // The stub's request lines went to the log file, and with --verbose to the terminal too.
    const std::string log = fileText(data / "logs" / "lyravontel.log");
    EXPECT_NE(log.find("[stub]"), std::string::npos) << log;

    // Without its catalogue it says so, and where it looked, instead of serving nothing.
    std::filesystem::remove_all(folder / "catalogue");
    const auto bare = runApp(folder / "lyravontel", "", data);
    EXPECT_NE(bare.status, 0);
    EXPECT_NE(bare.text.find("--catalogue DIR"), std::string::npos) << bare.text;
    EXPECT_NE(bare.text.find((folder / "catalogue").string()), std::string::npos) << bare.text;
    const auto missing = runApp(folder / "lyravontel", "--catalogue " + quoted(folder / "nowhere"), data);
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.text.find("the catalogue folder " + (folder / "nowhere").string() + " does not exist"),
              std::string::npos)
        << missing.text;
    const auto named = runApp(folder / "lyravontel", "--catalogue " + quoted(built / "catalogue"), data);
    EXPECT_EQ(named.status, 0) << named.text;
}

TEST(ShippedApp, TheOptionsAreExplainedAndAnUnknownOneRefused) {
    const auto data = lvt::testing::testDataFolder() / "data";
    const auto help = runApp(LVT_APP_PROGRAM, "--help", data);
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--stub", "--api URL", "--catalogue DIR", "--verbose", "--help"})
        EXPECT_NE(help.text.find(option), std::string::npos) << option << " in:\n" << help.text;
    const auto unknown = runApp(LVT_APP_PROGRAM, "--colour", data);
    EXPECT_NE(unknown.status, 0);
    EXPECT_NE(unknown.text.find("unknown option: --colour"), std::string::npos) << unknown.text;
}

// A data folder that cannot be written is told at the start, with what follows; the app still runs.
TEST(ShippedApp, SaysAtTheStartThatTheDataFolderCannotBeWritten) {
    const auto file = lvt::testing::testDataFolder() / "a-file";
    std::ofstream(file) << "not a folder";
    const auto run = runApp(LVT_APP_PROGRAM, "", file / "data");
    EXPECT_EQ(run.status, 0) << run.text;
    EXPECT_NE(run.text.find("Data folder: " + (file / "data").string() + " cannot be written"),
              std::string::npos)
        << run.text;
    EXPECT_NE(run.text.find("downloads, the local library, settings and the log are not kept"),
              std::string::npos);
    const auto writable = runApp(LVT_APP_PROGRAM, "", lvt::testing::testDataFolder() / "data");
    EXPECT_EQ(writable.text.find("cannot be written"), std::string::npos) << writable.text;
}

// Output read by a program, but a display named: the window is what a person asked for (here it cannot
// open, so the app says why and runs in the terminal, whose input has ended).
TEST(ShippedApp, WithADisplayItOpensTheWindowEvenWhenItsOutputIsNotATerminal) {
    const auto run =
        runApp(LVT_APP_PROGRAM, "", lvt::testing::testDataFolder() / "data", "DISPLAY=:4091 timeout 120");
    EXPECT_EQ(run.status, 0) << "the input's end is a clean end:\n" << run.text;
    EXPECT_NE(run.text.find("No window could open"), std::string::npos) << run.text;
    EXPECT_EQ(run.text.find("Home (code"), std::string::npos) << run.text;
}

TEST(ShippedApp, TheProgramCarriesNoPathOfTheSourceTree) {
    const char* root = std::getenv("LVT_SOURCE_DIR");
    ASSERT_TRUE(root && *root);
    const auto found = lvt::testing::runCommand("strings -a " + quoted(LVT_APP_PROGRAM) + " | grep -F -e " +
                                                quoted(std::filesystem::canonical(root)) + " | head -5");
    EXPECT_EQ(found.text, "") << "source paths in the program";
}

}  // namespace

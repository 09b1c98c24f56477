/*
 * Checks stored preferences and file operations against real files on disk. Values set through the
 * shared UserDefaults must come back after resetStandard drops the instance, because the next
 * standard() reads the file again. The unreadable-file test writes that file itself, in the
 * preferences folder FileManager names, so both types must agree on its place. The rest pins down
 * what FileManager refuses: overwriting a target, and paths that lead out of the documents folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/FileManager.h"
#include "foundation/UserDefaults.h"
#include "support/TestSupport.h"

using Foundation::FileManager;
using Foundation::UserDefaults;
namespace fs = std::filesystem;

namespace {

TEST(UserDefaults, ValuesSurviveARestart) {
    UserDefaults::standard().set("true", "MUSIC_RANDOM");
    UserDefaults::standard().set("Nguyễn Văn A", "SAVED_USERNAME");
    // An empty string is a stored value, so it must come back as "" below, while a key that was
    // not set gives nullopt.
    UserDefaults::standard().set("", "SAVED_QR_CODE");
    UserDefaults::resetStandard();  // a new process reads the file again
    auto& again = UserDefaults::standard();
    EXPECT_EQ(again.string("MUSIC_RANDOM"), "true");
    EXPECT_EQ(again.string("SAVED_USERNAME"), "Nguyễn Văn A");
    EXPECT_EQ(again.string("SAVED_QR_CODE"), "");
    EXPECT_EQ(again.string("MISSING"), std::nullopt);
    again.removeObject("MUSIC_RANDOM");
    UserDefaults::resetStandard();
    EXPECT_EQ(UserDefaults::standard().string("MUSIC_RANDOM"), std::nullopt);
}

TEST(UserDefaults, AnUnreadableFileIsKeptAsideAndTheDefaultsStartEmpty) {
    // Broken syntax, valid JSON that is not an object, an object whose value is a number rather
    // than a string, and a file of no length: all four must be treated alike.
    const char* cases[] = {"{not json", "[\"an array\"]", "{\"MUSIC_REPEAT\": 3}", ""};
    for (const char* content : cases) {
        SCOPED_TRACE(content);
        // Without this, standard() below could return the previous round's instance and not read
        // the new content.
        UserDefaults::resetStandard();
        auto file = FileManager::defaultManager().preferencesDirectory() / "standard.defaults.json";
        fs::remove_all(FileManager::defaultManager().preferencesDirectory());
        fs::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before the defaults read it.
        std::ofstream(file) << content;

        auto& defaults = UserDefaults::standard();
        EXPECT_EQ(defaults.string("MUSIC_REPEAT"), std::nullopt);
        ASSERT_TRUE(defaults.keptAsideFile().has_value());
        std::ifstream aside(*defaults.keptAsideFile());
        std::string kept((std::istreambuf_iterator<char>(aside)), {});
        EXPECT_EQ(kept, content);

        // Keeping the bad file aside must not stop later saves: this value has to be found in the
        // file after the reset.
        defaults.set("1", "MUSIC_REPEAT");
        UserDefaults::resetStandard();
        EXPECT_EQ(UserDefaults::standard().string("MUSIC_REPEAT"), "1");
    }
}

TEST(FileManager, FoldersLiveUnderTheDataFolder) {
    auto& fm = FileManager::defaultManager();
    EXPECT_EQ(fm.documentsDirectory(), lvt::testing::testDataFolder() / "Documents");
    EXPECT_TRUE(fm.isDirectory(fm.documentsDirectory()));
    auto url = fm.documentsURLString();
    // rfind from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(url.rfind("file:///", 0), 0u);
    EXPECT_EQ(url.back(), '/');
}

TEST(FileManager, CopyAndMoveRefuseAnExistingTarget) {
    auto& fm = FileManager::defaultManager();
    auto docs = fm.documentsDirectory();
    ASSERT_TRUE(fm.writeAtomically(docs / "a.mp3", "A"));
    ASSERT_TRUE(fm.writeAtomically(docs / "b.mp3", "B"));
    Foundation::NSError error;
    EXPECT_FALSE(fm.copyItem(docs / "a.mp3", docs / "b.mp3", &error));
    EXPECT_FALSE(fm.moveItem(docs / "a.mp3", docs / "b.mp3", &error));
    // A refusal leaves the target's content as it was; the source stays too, since the move
    // further down still needs a.mp3.
    EXPECT_EQ(fm.contentsOfFile(docs / "b.mp3"), "B");
    EXPECT_TRUE(fm.createDirectory(docs / "mp3" / "x", true));
    EXPECT_TRUE(fm.createDirectory(docs / "mp3" / "x", true));  // existing: no error
    EXPECT_TRUE(fm.moveItem(docs / "a.mp3", docs / "mp3" / "x" / "a.mp3"));
    EXPECT_FALSE(fm.fileExists(docs / "a.mp3"));
    // The folder goes with everything in it, here x/a.mp3; the second removal fails because
    // nothing is left to remove.
    EXPECT_TRUE(fm.removeItem(docs / "mp3"));
    EXPECT_FALSE(fm.removeItem(docs / "mp3", &error));
}

TEST(FileManager, PathsUnderDocumentsCannotEscapeIt) {
    auto& fm = FileManager::defaultManager();
    auto docs = fm.documentsDirectory();
    fs::create_directories(docs / "mp3");
    fs::create_directories(lvt::testing::testDataFolder() / "outside");
    fs::create_symlink(lvt::testing::testDataFolder() / "outside", docs / "link-out");
    fs::create_symlink(docs / "mp3", docs / "link-in");

    struct Case {
        const char* relative;
        bool accepted;
    } cases[] = {
        {"mp3/song.mp3", true},
        {"images/cover.jpg", true},
        {"mp3/../mp3/a.mp3", false},
        {"../outside/x", false},
        {"/etc/passwd", false},
        {"", false},
        {"link-out/x.mp3", false},
        {"link-in/x.mp3", true},
        {"mp3/./a.mp3", true},
        {"..", false},
        {".", false},
    };
    // "mp3/../mp3/a.mp3" is refused although it would end inside, while "." as a middle part does
    // no harm. "link-out/x.mp3" looks harmless as text, so links have to be followed to judge it.
    // The files need not exist, but the documents folder itself, as "" or ".", is not an accepted
    // answer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        auto resolved = fm.resolveInDocuments(c.relative);
        EXPECT_EQ(resolved.has_value(), c.accepted);
    }
}

}  // namespace

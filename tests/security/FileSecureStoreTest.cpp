/*
 * Checks the store that keeps secrets in files, first directly and then through the keychain in
 * front of it. The fixture builds a store on the test's data folder, and the tests change its
 * files behind its back, reopen the folder with a second store, and compare what is read back.
 * Damage must read as an absent item, be kept aside and not stop later writes. The keychain tests
 * cover the choice of the file store when no session bus is set, and the encoding of values that
 * are not text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "security/FileSecureStore.h"
#include "security/Keychain.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using Security::FileSecureStore;

namespace {

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// store next reads it.
void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The mask drops the file type: a regular file's 0100600 becomes 0600. If stat fails, the zeroed
// struct gives 0, which matches none of the expected modes.
unsigned mode(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

// Matches ".damaged" anywhere in the name, so whatever stands before or after it is free to
// change. The folder must exist, or the iterator throws.
bool anythingKeptAside(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".damaged") != std::string::npos)
            return true;
    }
    return false;
}

class FileSecureStoreTest : public ::testing::Test {
  protected:
    fs::path folder = lvt::testing::testDataFolder() / "Library" / "Keychain";
    // Declared after the folder, because members are initialised in order and the store is built
    // from it.
    FileSecureStore store{folder};
};

}  // namespace

TEST_F(FileSecureStoreTest, AddsReadsUpdatesAndDeletesItemsInPrivateFiles) {
    EXPECT_FALSE(store.item("SAVED_PASSWORD"));
    // Removing an item that is not there counts as success.
    EXPECT_TRUE(store.removeItem("SAVED_PASSWORD"));

    ASSERT_TRUE(store.setItem("SAVED_PASSWORD", "mật khẩu 1"));
    ASSERT_TRUE(store.setItem("SAVED_QR_CODE", "qr-42"));
    ASSERT_TRUE(store.setItem("SAVED_PASSWORD", "mật khẩu 2"));

    // A second store on the same folder sees just what reached the disk. The removal made through
    // it must then show in the first store, so neither may answer from values it remembers.
    FileSecureStore reopened{folder};
    EXPECT_EQ(reopened.item("SAVED_PASSWORD"), "mật khẩu 2");
    EXPECT_EQ(reopened.item("SAVED_QR_CODE"), "qr-42");
    EXPECT_TRUE(reopened.removeItem("SAVED_QR_CODE"));
    EXPECT_FALSE(store.item("SAVED_QR_CODE"));
    EXPECT_EQ(store.item("SAVED_PASSWORD"), "mật khẩu 2");

    EXPECT_EQ(mode(store.itemsFile()), 0600u);
    EXPECT_EQ(mode(store.keyFile()), 0600u);
    EXPECT_EQ(mode(folder), 0700u);
    // A successful write leaves no temporary file behind.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

TEST_F(FileSecureStoreTest, TheValueIsNeitherInTheFileNorInTheLog) {
    Foundation::LogCapture log;
    ASSERT_TRUE(store.setItem("SAVED_PASSWORD", "hunter2-secret"));
    EXPECT_EQ(store.item("SAVED_PASSWORD"), "hunter2-secret");
    // Forces the damage path as well, whose log message must not give the value away either.
    writeAll(store.itemsFile(), "garbage");
    EXPECT_FALSE(store.item("SAVED_PASSWORD"));

    EXPECT_FALSE(log.contains("hunter2-secret"));
    EXPECT_TRUE(log.contains("kept aside"));
    // Covers the key and the file kept aside too, and looks for just the start of the value, so a
    // partial copy is also found.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(readAll(entry.path()).find("hunter2"), std::string::npos) << entry.path();
}

TEST_F(FileSecureStoreTest, ADamagedFileOrKeyReadsAbsentIsKeptAsideAndWritingStartsAgain) {
    struct Case {
        const char* name;
        std::function<void(const FileSecureStore&)> damage;
    };
    // The cases damage either the items or the key: without the right key, intact items are as
    // unreadable as broken ones.
    const Case cases[] = {
        {"garbage", [](const FileSecureStore& s) { writeAll(s.itemsFile(), "not a sealed file at all"); }},
        {"empty", [](const FileSecureStore& s) { writeAll(s.itemsFile(), ""); }},
        {"truncated",
         [](const FileSecureStore& s) {
             auto bytes = readAll(s.itemsFile());
             writeAll(s.itemsFile(), bytes.substr(0, bytes.size() - 5));
         }},
        {"one byte flipped",
         [](const FileSecureStore& s) {
             auto bytes = readAll(s.itemsFile());
             // Flips the lowest bit of the middle byte. The length stays the same, so a check of
             // size alone would not notice.
             bytes[bytes.size() / 2] ^= 0x01;
             writeAll(s.itemsFile(), bytes);
         }},
        {"key missing", [](const FileSecureStore& s) { fs::remove(s.keyFile()); }},
        {"key too short", [](const FileSecureStore& s) { writeAll(s.keyFile(), "short"); }},
        {"another key", [](const FileSecureStore& s) { writeAll(s.keyFile(), std::string(32, 'k')); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a file kept aside in an earlier round would satisfy the check below. It
        // also makes the store create its folder and key anew.
        fs::remove_all(folder);
        ASSERT_TRUE(store.setItem("SAVED_QR_CODE", "code"));
        c.damage(store);

        // Reading comes before the check for a kept file, since the store can only notice the
        // damage when it opens its files.
        EXPECT_FALSE(store.item("SAVED_QR_CODE"));
        EXPECT_TRUE(anythingKeptAside(folder));
        ASSERT_TRUE(store.setItem("SAVED_QR_CODE", "new code"));
        // Read by a new store, which shows that the key and items now on disk belong together.
        EXPECT_EQ(FileSecureStore{folder}.item("SAVED_QR_CODE"), "new code");
    }
}

TEST(KeychainTest, WithoutASessionBusItemsGoToTheFileUnderTheDataFolder) {
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied before the variable is unset, since the pointer from getenv may not stay valid after
    // that. The pointer itself then serves only to tell unset from empty.
    std::string previous = saved ? saved : "";
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");

    ASSERT_TRUE(Security::Keychain::setPassword("SAVED_PASSWORD", "pw"));
    EXPECT_EQ(Security::Keychain::store()->kind(), "file");
    EXPECT_EQ(Security::Keychain::password("SAVED_PASSWORD"), "pw");
    EXPECT_TRUE(fs::exists(Foundation::FileManager::defaultManager().dataFolder() / "Library" / "Keychain" /
                           "items.bin"));
    EXPECT_TRUE(Security::Keychain::deletePassword("SAVED_PASSWORD"));
    EXPECT_FALSE(Security::Keychain::password("SAVED_PASSWORD"));

    if (saved)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", previous.c_str(), 1);
}

TEST_F(FileSecureStoreTest, AValueThatIsNotTextIsRefusedAndTheFileKept) {
    ASSERT_TRUE(store.setItem("SAVED_PASSWORD", "pw"));
    const auto before = readAll(store.itemsFile());
    // The bytes 0xFF and 0xFE never occur in UTF-8. The refusal must come before anything is
    // written: the file stays the same byte for byte, and the older item stays readable.
    EXPECT_FALSE(store.setItem("SAVED_QR_CODE", "code\xff\xfe"));
    EXPECT_EQ(readAll(store.itemsFile()), before);
    EXPECT_EQ(store.item("SAVED_PASSWORD"), "pw");
    EXPECT_FALSE(store.item("SAVED_QR_CODE"));
    EXPECT_FALSE(anythingKeptAside(folder));
}

// A scanned code is kept as its bytes were read; text reaches the store as it is.
TEST(KeychainTest, AnyBytesReadBackAsKeptAndTextReachesTheStoreUnchanged) {
    // The test keeps its own pointer to the store, to compare what the keychain returns with what
    // is really held underneath.
    auto store = std::make_shared<FileSecureStore>(lvt::testing::testDataFolder() / "Library" / "Keychain");
    Security::Keychain::setStore(store);
    struct Case {
        const char* name;
        std::string value;
        // True when the store should hold the value as given, false when it should hold another
        // form of it.
        bool text;
    };
    // The NUL case gives its length, 5, as a plain literal would end after "ab". The malformed
    // ones each break one UTF-8 rule: C0 AF spells "/" in two bytes, ED A0 80 is U+D800 and F4 90
    // 80 80 is U+110000. The literal after "\x1b" is split because the "b" of "bytes" would be
    // read as another hex digit.
    const Case cases[] = {
        {"empty", "", true},
        {"Vietnamese", "mã đăng nhập ✓ 𝄞", true},
        {"NUL inside", std::string("ab\0cd", 5), false},
        {"byte 0xFF", "web\xff", false},
        {"lone continuation byte", "\x80qr", false},
        {"overlong slash", "a\xc0\xaf", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", false},
        {"cut sequence", "m\xe1\xba", false},
        {"text that looks encoded",
         "\x1b"
         "bytes:AAAA",
         false},
        {"every byte once",
         [] {
             std::string all;
             // The counter is an int, since an unsigned char would wrap from 255 to 0 and never
             // end the loop.
             for (int b = 0; b < 256; ++b)
                 all += static_cast<char>(b);
             return all;
         }(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Security::Keychain::setPassword("SAVED_QR_CODE", c.value));
        EXPECT_EQ(Security::Keychain::password("SAVED_QR_CODE"), c.value);
        const auto held = store->item("SAVED_QR_CODE");
        ASSERT_TRUE(held);
        // Checks both directions: text must be held unchanged, and anything else must not be.
        EXPECT_EQ(*held == c.value, c.text);
    }
    EXPECT_TRUE(Security::Keychain::deletePassword("SAVED_QR_CODE"));
    EXPECT_FALSE(Security::Keychain::password("SAVED_QR_CODE"));
}

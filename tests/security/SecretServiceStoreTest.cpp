/*
 * Runs the keyring-backed store against a real gnome-keyring-daemon on a session bus of its own,
 * so the user's keyring is not touched. A helper starts the bus and daemon, waits until the
 * secrets service has an owner, and records a reason if a step is not possible, which the test
 * turns into a skip. The test then does a round trip through the store, checks that data folders
 * are kept apart, and checks that the keychain picks the keyring. The session bus address is put
 * back once the helper is gone.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/Log.h"
#include "security/Keychain.h"
#include "security/SecretServiceStore.h"
#include "support/PrivateSessionBus.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// A private session bus with an unlocked keyring on it, both ended by their process ids.
class PrivateKeyring {
  public:
    PrivateKeyring() {
        if (!bus_.whyNot().empty()) {
            why_ = bus_.whyNot();
            return;
        }
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/lvt-keyring-XXXXXX";
        if (!::mkdtemp(pattern)) {
            why_ = "no temporary folder";
            return;
        }
        // Set only once the folder exists, so the destructor has nothing to remove after an
        // earlier return.
        folder_ = pattern;
        if (lvt::testing::runCommand("command -v gnome-keyring-daemon").status != 0) {
            why_ = "gnome-keyring-daemon is not installed (scripts/setup installs it)";
            return;
        }
        const auto& address = bus_.address();
        fs::create_directories(folder_ / "home");
        fs::create_directories(folder_ / "run");
        // A runtime directory is meant for its owner alone; "replace" also drops whatever the
        // umask had left to others.
        fs::permissions(folder_ / "run", fs::perms::owner_all, fs::perm_options::replace);
        // "--unlock" reads the keyring password, "test", from standard input. "env -i" hides the
        // real home and bus from the daemon. Its output goes to a file, so the text returned holds
        // just the process id that "echo $!" prints.
        auto keyring = lvt::testing::runCommand(
            "printf test | env -i PATH=\"$PATH\" HOME=" + (folder_ / "home").string() +
            " XDG_DATA_HOME=" + (folder_ / "home/data").string() +
            " XDG_RUNTIME_DIR=" + (folder_ / "run").string() + " DBUS_SESSION_BUS_ADDRESS=" + address +
            " gnome-keyring-daemon --unlock --foreground --components=secrets > " +
            (folder_ / "keyring.log").string() + " 2>&1 & echo $!");
        // atoi gives 0 for text that is no number. Such an id must not reach kill, where 0 means
        // the caller's whole process group.
        keyringPid_ = std::atoi(keyring.text.c_str());
        if (keyringPid_ <= 0) {
            why_ = "gnome-keyring-daemon did not start";
            return;
        }
        // The process id is known before the daemon is ready, so this waits until the service name
        // has an owner on the bus.
        lvt::testing::pollFor(
            [this] {
                return lvt::testing::runCommand(
                           "dbus-send --session --print-reply --dest=org.freedesktop.DBus "
                           "/ org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets")
                           .text.find("true") != std::string::npos;
            },
            "the keyring on the private bus", 10.0);
    }

    ~PrivateKeyring() {
        if (keyringPid_ > 0)
            ::kill(keyringPid_, SIGTERM);
        if (!folder_.empty()) {
            // The error code form does not throw on a file system error, which a destructor must
            // not let out.
            std::error_code ec;
            fs::remove_all(folder_, ec);
        }
    }

    // Empty when the keyring answers on the private bus.
    const std::string& whyNot() const { return why_; }

  private:
    // Declared first and so destroyed last: the daemon is told to stop while its bus is still
    // there.
    lvt::testing::PrivateSessionBus bus_;
    fs::path folder_;
    std::string why_;
    pid_t keyringPid_ = 0;
};

}  // namespace

TEST(SecretServiceStoreTest, RoundTripInAnUnlockedKeyringOnAPrivateBus) {
    const char* outer = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // A copy, as the pointer from getenv may not survive a change to the environment. The inner
    // block ends the keyring before the old address is set again.
    std::string previous = outer ? outer : "";
    {
        PrivateKeyring keyring;
        if (!keyring.whyNot().empty())
            GTEST_SKIP() << keyring.whyNot();
        auto store = Security::SecretServiceStore::connect("/data/one");
        if (!store)
            GTEST_SKIP() << "the keyring did not answer on the private bus";

        Foundation::LogCapture log;
        EXPECT_FALSE(store->item("SAVED_PASSWORD"));
        ASSERT_TRUE(store->setItem("SAVED_PASSWORD", "secret-one"));
        // Setting the same name twice must replace the value, not leave two items of which the
        // older might be found.
        ASSERT_TRUE(store->setItem("SAVED_PASSWORD", "secret-two"));
        EXPECT_EQ(store->item("SAVED_PASSWORD"), "secret-two");
        // Another data folder keeps its own items.
        EXPECT_FALSE(Security::SecretServiceStore("/data/two").item("SAVED_PASSWORD"));
        EXPECT_TRUE(store->removeItem("SAVED_PASSWORD"));
        EXPECT_FALSE(store->item("SAVED_PASSWORD"));
        EXPECT_TRUE(store->removeItem("SAVED_PASSWORD"));

        // The keychain chooses the keyring when it answers.
        ASSERT_TRUE(Security::Keychain::setPassword("SAVED_QR_CODE", "qr-secret"));
        EXPECT_EQ(Security::Keychain::store()->kind(), "secret-service");
        EXPECT_EQ(Security::Keychain::password("SAVED_QR_CODE"), "qr-secret");
        // The absent folder shows that the keychain did not also write the value to the file
        // store.
        EXPECT_FALSE(fs::exists(lvt::testing::testDataFolder() / "Library" / "Keychain"));
        for (const char* value : {"secret-one", "secret-two", "qr-secret"})
            EXPECT_FALSE(log.contains(value));
    }
    if (outer)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", previous.c_str(), 1);
}

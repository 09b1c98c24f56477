// The settings in the user defaults and the current user.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ServiceRequestsTestSupport.h"
#include "foundation/UserDefaults.h"
#include "service/GlobalEntity.h"

namespace lvt {
namespace {

using testing::waitFor;

using G = GlobalEntity;

// Checks that settings kept as text in the user defaults are parsed with a fallback for each key,
// and that setting the current user depends on the user's id. The setting tests write raw text and
// read it back through the typed getters, or write through the setters and look at the stored
// text. Both directions meet in the shared standard defaults, so each check depends on what was
// stored before it. The user test runs against the stub server, because setting a user with a
// known id again sends a profile request.
struct SettingCase {
    const char* key;
    // Called anew for each check, so it sees what was stored a moment before and not a value taken
    // when the table was built.
    std::function<std::string()> read;  // the value read, as text
    // Expected for missing, blank or malformed text; "true" or "false" here also marks the setting
    // as boolean.
    std::string fallback;
};

std::string text(bool value) {
    return value ? "true" : "false";
}
// Needs an exact int64_t: a plain int converts equally well to bool, which would make the call
// ambiguous. The table casts the login provider for this reason.
std::string text(int64_t value) {
    return std::to_string(value);
}

// Row order matters: the restart test pairs rows with its expected values by index, so a new row
// needs a value at the same place there.
const std::vector<SettingCase>& settings() {
    static const std::vector<SettingCase> all = {
        {G::keyMusicRandom, [] { return text(G::musicRandom()); }, "false"},
        {G::keyMusicRepeat, [] { return text(G::musicRepeat()); }, "0"},
        {G::keyIsCheckSaveHistory, [] { return text(G::isCheckSaveHistory()); }, "true"},
        {G::keyIsCheckHeadphone, [] { return text(G::isCheckHeadphone()); }, "true"},
        {G::keyIsCheckListen3G, [] { return text(G::isCheckListen3G()); }, "false"},
        {G::keyIsCheckDownload3G, [] { return text(G::isCheckDownload3G()); }, "false"},
        {G::keyMusicBitrateMp3, [] { return text(G::musicBitrateMp3()); }, "0"},
        {G::keyMusicBitrateMp3Download, [] { return text(G::musicBitrateMp3Download()); }, "0"},
        {G::keyMusicBitrateVideo, [] { return text(G::musicBitrateVideo()); }, "1"},
        {G::keyMusicBitrateVideoDownload, [] { return text(G::musicBitrateVideoDownload()); }, "1"},
        {G::keyCurrentLyricsMode, [] { return text(G::currentLyricsMode()); }, "3"},
        {G::keySubActive, [] { return text(G::subActive()); }, "true"},
        {G::keyLoginProvider, [] { return text(static_cast<int64_t>(G::loginProvider())); }, "0"},
        {G::keyAppId, [] { return G::appId(); }, ""},
    };
    return all;
}

bool isBoolean(const SettingCase& s) {
    return s.fallback == "true" || s.fallback == "false";
}

// Goes past the typed setters, so a test can store text that a bool or integer setter has no way
// to express.
void store(const char* key, const std::string& value) {
    Foundation::UserDefaults::standard().set(value, key);
}

TEST(GlobalEntitySettings, DefaultsAndParseRules) {
    for (const auto& s : settings()) {
        SCOPED_TRACE(s.key);
        // Must come before the first store for this key, while nothing is saved under it.
        EXPECT_EQ(s.read(), s.fallback) << "fresh installation";
        for (const char* blank : {"", "   ", "\n"}) {
            store(s.key, blank);
            EXPECT_EQ(s.read(), s.fallback) << "blank";
        }
        // Blank text gave the empty fallback above, yet the spaces around 123 stay: being blank is
        // a test on the whole text, not a trim of the value. The malformed cases below do not
        // apply to free text.
        if (s.key == std::string(G::keyAppId)) {
            store(s.key, " 123 ");
            EXPECT_EQ(s.read(), " 123 ") << "the app id is read as stored";
            continue;
        }
        if (isBoolean(s)) {
            // Stores the opposite of the fallback, since reading the fallback back would look just
            // like a failed parse.
            const std::string other = s.fallback == "true" ? "false" : "true";
            store(s.key, other);
            EXPECT_EQ(s.read(), other);
            for (const std::string& bad :
                 std::vector<std::string>{other + " ", "TRUE", "False", "1", "yes"}) {
                store(s.key, bad);
                EXPECT_EQ(s.read(), s.fallback) << "'" << bad << "'";
            }
        } else {
            // The integer fallbacks are 0, 1 and 3, so reading 2 proves that the stored text was
            // used.
            store(s.key, "2");
            EXPECT_EQ(s.read(), "2");
            // The last value has twenty digits, more than int64_t can hold; overflow gives the
            // fallback and not a clamped number.
            for (const char* bad : {" 2", "2 ", "x", "2a", "99999999999999999999"}) {
                store(s.key, bad);
                EXPECT_EQ(s.read(), s.fallback) << "'" << bad << "'";
            }
        }
    }
}

TEST(GlobalEntitySettings, IntegersTakeSignsAndTheProviderOnlyZeroToFour) {
    store(G::keyMusicRepeat, "-7");
    EXPECT_EQ(G::musicRepeat(), -7);
    store(G::keyMusicBitrateMp3, "+3");
    EXPECT_EQ(G::musicBitrateMp3(), 3);
    store(G::keyLoginProvider, "4");
    EXPECT_EQ(G::loginProvider(), LoginProviderType::Username);
    // One step outside each end of the range 0 to 4.
    for (const char* outside : {"5", "-1"}) {
        store(G::keyLoginProvider, outside);
        EXPECT_EQ(G::loginProvider(), LoginProviderType::none) << outside;
    }
}

TEST(GlobalEntitySettings, WritesStoreTextAndSurviveARestart) {
    // Each value written here differs from its fallback in the table, so a lost write cannot pass
    // unnoticed after the restart.
    G::setMusicRandom(true);
    G::setMusicRepeat(2);
    G::setIsCheckSaveHistory(false);
    G::setIsCheckHeadphone(false);
    G::setIsCheckListen3G(true);
    G::setIsCheckDownload3G(true);
    G::setMusicBitrateMp3(3);
    G::setMusicBitrateMp3Download(2);
    G::setMusicBitrateVideo(0);
    G::setMusicBitrateVideoDownload(3);
    G::setCurrentLyricsMode(2);
    G::setSubActive(false);
    G::setLoginProvider(LoginProviderType::Qr);
    G::setAppId("1234567");
    EXPECT_EQ(Foundation::UserDefaults::standard().string(G::keyMusicRandom), "true");
    EXPECT_EQ(Foundation::UserDefaults::standard().string(G::keyLoginProvider), "3");

    // Each write was synchronized: a second instance (a restart) reads the same.
    Foundation::UserDefaults::resetStandard();
    const std::vector<std::string> expected = {"true", "2", "false", "false", "true",  "true", "3",
                                               "2",    "0", "3",     "2",     "false", "3",    "1234567"};
    // Stops before the loop if a row was added on one side only, as the index would then pair the
    // wrong values or leave rows unchecked.
    ASSERT_EQ(settings().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(settings()[i].read(), expected[i]) << settings()[i].key;
    }
}

TEST(GlobalEntitySettings, LyricsModeWritesWrapToZero) {
    // The 4 separates a reset from a remainder: 4 % 3 would store 1, but 0 is expected. The
    // fallback 3 is thus a value that this setter does not store.
    for (auto [written, stored] : {std::pair{0, "0"}, {2, "2"}, {3, "0"}, {4, "0"}}) {
        G::setCurrentLyricsMode(written);
        EXPECT_EQ(Foundation::UserDefaults::standard().string(G::keyCurrentLyricsMode), stored) << written;
    }
}

class GlobalEntityUser : public testing::ServiceStubTest {};

TEST_F(GlobalEntityUser, SetCurrentUserKeepsTheSameIdReplacesAnotherAndClearsOnNone) {
    EXPECT_FALSE(G::currentUser());
    EXPECT_EQ(G::currentSid(), "");

    auto first = signedInUser("42", "sid-a");
    // Without this the profile would count as merged already, and setting the same id again would
    // send no request.
    first->isUpdated = false;
    G::setCurrentUser(first);
    EXPECT_EQ(G::currentUser(), first) << "no user yet: it becomes the current one";

    auto same = signedInUser("42", "sid-b");
    // A different object with a newer session but an equal id. The request below still carries
    // sid-a, so neither the object nor its session was taken over.
    G::setCurrentUser(same);
    EXPECT_EQ(G::currentUser(), first) << "the same id keeps the current object";
    EXPECT_TRUE(waitForRequests(1));
    EXPECT_EQ(stub->requests()[0].target, "/api/user/profile/42&sid=sid-a") << "and refreshes it";
    EXPECT_TRUE(waitFor([&] { return first->isUpdated; }, "the profile merge"));

    auto other = signedInUser("43", "sid-c");
    G::setCurrentUser(other);
    EXPECT_EQ(G::currentUser(), other);
    EXPECT_EQ(G::currentSid(), "sid-c");

    G::setCurrentUser(nullptr);
    EXPECT_FALSE(G::currentUser());
    EXPECT_EQ(G::currentUserId(), "");
}

}  // namespace
}  // namespace lvt

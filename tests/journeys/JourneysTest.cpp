// Journeys through the app, end to end. A journey whose screens are not built yet is skipped with the
// reason; the screens' own work turns it on.

#include <filesystem>

#include "JourneyTest.h"

namespace {

using Journeys = lvt::testing::JourneyTest;
using SampleJourneys = lvt::testing::SampleJourneyTest;

TEST_F(Journeys, HomeToPlayerAndBackToTheMiniPlayer) {
    GTEST_SKIP() << "The home, player and mini-player screens are not built yet.";
}

TEST_F(Journeys, SearchATitleAndPlayAResult) {
    GTEST_SKIP() << "The search screen is not built yet.";
}

TEST_F(Journeys, DownloadASongAndPlayItOffline) {
    GTEST_SKIP() << "Downloads and the local library screens are not built yet.";
}

TEST_F(Journeys, SignInLikeASongAndSignOut) {
    GTEST_SKIP() << "Sign-in, the menu and the favourites screen are not built yet.";
}

// The harness itself, on the screen the app shows for now: touches at screen points, typing, and a
// record of every step.
TEST_F(SampleJourneys, TheHarnessDrivesTheScreenAndRecordsEachStep) {
    step("start");
    ASSERT_TRUE(shows("Bài hát 1"));
    tap("Bài hát 2");
    EXPECT_TRUE(shows("Đang phát: Bài hát 2"));
    step("row-tapped");
    tapAt({180, 82});  // the search field
    type("Mỹ Tâm", true);
    EXPECT_TRUE(shows("Tìm: Mỹ Tâm"));
    step("searched");
    EXPECT_TRUE(std::filesystem::exists(outputFolder() / "01-start.txt"));
    EXPECT_TRUE(std::filesystem::exists(outputFolder() / "03-searched.txt"));
}

}  // namespace

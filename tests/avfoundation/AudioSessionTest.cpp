/*
 * Drives the one shared audio session through its setters and its simulated events, then checks
 * the state it reports, the list of calls it keeps and the notifications observers receive. The
 * setters return an optional error, so EXPECT_FALSE on a call means it succeeded. No test here
 * resets the session: category, active state and kept calls pass from one test to the next in the
 * same process, and the first test's exact list of two calls holds only if no earlier call was
 * recorded.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "avfoundation/AVAudioSession.h"
#include "avfoundation/AVPlayer.h"
#include "foundation/NotificationCenter.h"

using namespace AVFoundation;

namespace {

TEST(AudioSession, RecordsCategoryAndActivationUnlessAFailureIsInjected) {
    auto& session = AVAudioSession::sharedInstance();
    EXPECT_FALSE(
        session.setCategory(AVAudioSessionCategoryPlayback, AVAudioSessionCategoryOptionDefaultToSpeaker));
    EXPECT_FALSE(session.setActive(true));
    EXPECT_EQ(session.category(), AVAudioSessionCategoryPlayback);
    EXPECT_EQ(session.categoryOptions(), 8u);
    EXPECT_TRUE(session.isActive());

    session.failNextCalls(
        Foundation::NSError{"NSOSStatusErrorDomain", 560557684, "Session activation failed"});
    auto error = session.setActive(false);
    // The refused call changes nothing: the session stays active, and the list below has no
    // "active 0" entry.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 560557684);
    EXPECT_TRUE(session.isActive());
    EXPECT_EQ(session.calls(),
              (std::vector<std::string>{"category AVAudioSessionCategoryPlayback 8", "active 1"}));
}

// A long session (calls at each song played) keeps only the last calls.
TEST(AudioSession, KeepsOnlyTheLastCalls) {
    auto& session = AVAudioSession::sharedInstance();
    // Even turns activate and odd ones deactivate. With the category call after the loop,
    // keptCalls + 11 calls are made, so the oldest 11 (turns 0 to 10) drop out and the front is
    // turn 11, an odd one: "active 0".
    for (std::size_t i = 0; i < AVAudioSession::keptCalls + 10; ++i)
        EXPECT_FALSE(session.setActive(i % 2 == 0));
    EXPECT_FALSE(session.setCategory(AVAudioSessionCategoryPlayback));
    ASSERT_EQ(session.calls().size(), AVAudioSession::keptCalls);
    EXPECT_EQ(session.calls().back(), "category AVAudioSessionCategoryPlayback 0");
    EXPECT_EQ(session.calls().front(), "active 0");
}

TEST(AudioSession, HooksPostTheNotificationsWithTheirUserInfo) {
    auto& session = AVAudioSession::sharedInstance();
    auto& center = Foundation::NotificationCenter::defaultCenter();
    std::vector<Foundation::Notification> seen;
    // Declared after the vector, so destroyed before it: the handlers write to the vector by
    // reference.
    Foundation::ObserverBag bag;
    for (const auto& name : {AVAudioSessionInterruptionNotification, AVAudioSessionRouteChangeNotification,
                             AVAudioSessionMediaServicesWereLostNotification,
                             AVAudioSessionMediaServicesWereResetNotification}) {
        bag.add(
            center.addObserver(name, nullptr, [&](const Foundation::Notification& n) { seen.push_back(n); }));
    }
    session.simulateInterruptionBegan();
    session.simulateInterruptionEnded(AVAudioSessionInterruptionOptionShouldResume);
    // An end without an option leaves the option key out of the user info, so the lookup below
    // gives null and not a zero.
    session.simulateInterruptionEnded(std::nullopt);
    session.simulateRouteChange(AVAudioSessionRouteChangeReasonOldDeviceUnavailable);
    session.simulateMediaServicesLost();
    session.simulateMediaServicesReset();
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(*seen[0].value<std::uint64_t>(AVAudioSessionInterruptionTypeKey), 1u);
    EXPECT_EQ(*seen[1].value<std::uint64_t>(AVAudioSessionInterruptionTypeKey), 0u);
    EXPECT_EQ(*seen[1].value<std::uint64_t>(AVAudioSessionInterruptionOptionKey), 1u);
    EXPECT_EQ(seen[2].value<std::uint64_t>(AVAudioSessionInterruptionOptionKey), nullptr);
    EXPECT_EQ(*seen[3].value<std::uint64_t>(AVAudioSessionRouteChangeReasonKey), 2u);
    EXPECT_EQ(seen[4].name, AVAudioSessionMediaServicesWereLostNotification);
    EXPECT_EQ(seen[5].name, AVAudioSessionMediaServicesWereResetNotification);
}

TEST(AudioSession, AnUnpluggedDeviceCanPausePlayersBeforeTheNotice) {
    auto player = std::make_shared<AVPlayer>();
    player->play();
    // No rate the player reports here is negative, so -1 left over would mean the handler never
    // ran.
    float rateAtNotice = -1;
    auto token = Foundation::NotificationCenter::defaultCenter().addObserver(
        AVAudioSessionRouteChangeNotification, nullptr,
        [&](const Foundation::Notification&) { rateAtNotice = player->rate(); });
    // The second argument asks for the pause. The handler reads the rate during the post, so a
    // pause made after the notice would show up as a rate other than 0.
    AVAudioSession::sharedInstance().simulateRouteChange(AVAudioSessionRouteChangeReasonOldDeviceUnavailable,
                                                         true);
    EXPECT_EQ(rateAtNotice, 0);
}

}  // namespace

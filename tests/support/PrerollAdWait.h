// Waiting out the pre-roll ad that a signed-out listener gets over the player: its view takes the
// player's touches until the clip has played, so tests that tap the player's buttons wait for it to go.

#pragma once

#include "adsclient/AdsManager.h"
#include "foundation/RunLoop.h"
#include "players/PlayerMp3ViewController.h"
#include "service-stub/ServiceStub.h"

namespace lvt::testing {

// Lets the ad's clip play on the app's clock (and its media reach the player in real time) until its
// view is gone and a song plays again; false when either is not so after 30 seconds of the app's clock.
inline bool waitForThePrerollAdToEnd(const PlayerMp3ViewController& player) {
    auto adUp = [&] {
        auto ad = player.prerollAds ? player.prerollAds->adsManager() : nullptr;
        return ad && ad->adView();
    };
    for (int i = 0; i < 300 && adUp(); ++i) {
        Foundation::RunLoop::main().runUntil([] { return false; }, 0.01);
        Foundation::RunLoop::main().advance(0.1);
    }
    if (adUp())
        return false;
    // The song may have ended under the ad and the next one be on its way: wait until one plays.
    for (int i = 0; i < 300 && !player.playerAudio->state().is(AudioPlayerState::Kind::playing); ++i) {
        Foundation::RunLoop::main().runUntil([] { return false; }, 0.01);
        Foundation::RunLoop::main().advance(0.1);
    }
    return player.playerAudio->state().is(AudioPlayerState::Kind::playing);
}

// Tests that drive the player's buttons at once, or songs of a few seconds that would bring an ad with
// each, ask the stub for no ad list (the ads have tests and a journey of their own).
inline void answerWithoutPrerollAds(stub::ServiceStub& stub) {
    stub.addRoute(stub::Route::withBody("*", "/api/code_ads/ios_preroll", "", 404));
}

}  // namespace lvt::testing

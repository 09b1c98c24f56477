#pragma once
// The shell under test: the service stub answering at the API base, the screens' and headers'
// interface files, and recording doubles in every slot of the shell factory (a player, a mini player,
// a downloads screen whose queue holds three transfers left from an earlier run, a favourites holder).
// launch() runs the application main with the application delegate until the launch has settled.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/BuildSettings.h"
#include "foundation/RunLoop.h"
#include "service-stub/ServiceStub.h"
#include "shell/AppDelegate.h"
#include "shell/AudioSmallViewBase.h"
#include "shell/DowloadingViewControllerBase.h"
#include "shell/PlayerMp3ViewControllerBase.h"
#include "shell/ShellFactory.h"
#include "shell/SongLikeServiceBase.h"
#include "support/TestSupport.h"
#include "ui/ProcessView.h"
#include "uikit/UIApplication.h"
#include "uikit/UILabel.h"

namespace lvt::testing {

struct RecordingPlayer : PlayerMp3ViewControllerBase {
    RecordingPlayer() { isPopup = true; }
    std::string className() const override { return "RecordingPlayer"; }
    std::vector<std::string> calls;
    int loads = 0;
    void viewDidLoad() override {
        PlayerMp3ViewControllerBase::viewDidLoad();
        ++loads;
    }
    // Only the on-screen flags: the player screen's own appearance work is not the shell's.
    void viewWillAppear(bool animated) override {
        UIViewController::viewWillAppear(animated);
        isShowPlayer = true;
    }
    void viewDidAppear(bool animated) override {
        UIViewController::viewDidAppear(animated);
        isShowPlayerMp3 = true;
    }
    void viewWillDisappear(bool animated) override {
        UIViewController::viewWillDisappear(animated);
        isShowPlayer = false;
    }
    void viewDidDisappear(bool animated) override {
        UIViewController::viewDidDisappear(animated);
        isShowPlayerMp3 = false;
    }
    void remotePause() override { calls.push_back("remotePause"); }
    void remotePlay() override { calls.push_back("remotePlay"); }
    void togglePlayPause() override { calls.push_back("togglePlayPause"); }
    void playPrevious() override { calls.push_back("playPrevious"); }
    void playNext() override { calls.push_back("playNext"); }
    void stopPlayback() override { calls.push_back("stopPlayback"); }
    // Holds a song unless a test says otherwise.
    bool loaded = true;
    bool holdsSong() const override { return loaded; }

    // The queue operations record their call and do what the shell relies on.
    static std::string typeName(ListentType type) { return std::to_string(static_cast<int>(type)); }
    void setTrackList(const std::vector<std::shared_ptr<SongEntity>>& list, ListentType type) override {
        calls.push_back("setTrackList " + std::to_string(list.size()) + " " + typeName(type));
        track_list = list;
    }
    void markPlayingTrack() override {
        calls.push_back("markPlayingTrack");
        markCurrent();
    }
    void refreshPlayingTrack() override {
        calls.push_back("refreshPlayingTrack");
        markCurrent();
    }
    // The reply's suggestions become the queue.
    void loadSuggestionQueue() override {
        calls.push_back("loadSuggestionQueue");
        auto data = songListenEntity ? songListenEntity->data : nullptr;
        track_list = data && data->_sugessgion ? *data->_sugessgion : SongList{};
    }
    void playCurrent() override {
        auto data = songListenEntity ? songListenEntity->data : nullptr;
        calls.push_back("playCurrent " + (data && data->music ? data->music->musicId : std::string("-")));
    }
    // Every song plays but those named in `unplayable`; a refusal is recorded with what it told.
    std::set<std::string> unplayable;
    bool checkPlayable(const std::shared_ptr<SongEntity>& song, const std::string& message) override {
        if (song && !unplayable.contains(song->musicId))
            return true;
        calls.push_back("told " + (message.empty() ? std::string("cannot play") : message));
        return false;
    }
    void buildShuffleOrder() override { calls.push_back("buildShuffleOrder"); }
    void loadArtistSongs(const std::string& artistKey, const std::shared_ptr<SongEntity>&) override {
        calls.push_back("loadArtistSongs " + artistKey);
    }
    void resetArtistProfile(const std::string& key) override { calls.push_back("resetArtistProfile " + key); }

  private:
    void markCurrent() {
        auto data = songListenEntity ? songListenEntity->data : nullptr;
        if (!data || !data->music)
            return;
        for (std::size_t i = 0; i < track_list.size(); ++i) {
            if (track_list[i]->musicId == data->music->musicId)
                indexPlaying = static_cast<int>(i);
        }
    }
};

struct RecordingMiniPlayer : AudioSmallViewBase {
    using AudioSmallViewBase::AudioSmallViewBase;
    std::string className() const override { return "RecordingMiniPlayer"; }
    int updates = 0;
    std::vector<bool> playPauseUpdates;
    void loadView() override {}
    void update() override { ++updates; }
    void updatePlayPause(bool isPlaying) override { playPauseUpdates.push_back(isPlaying); }
};

// Transfers by identity, as many as an earlier run left (none unless a test says). Cancelling takes a
// transfer off the list at once, or leaves it listed.
struct RecordingQueue : DownloadManagerBase {
    explicit RecordingQueue(int leftoverCount = 0, std::vector<std::string> titles = {}) {
        for (int i = 0; i < leftoverCount; ++i) {
            transfers.push_back(std::make_shared<int>(i + 1));
            descriptions.push_back(static_cast<std::size_t>(i) < titles.size() ? titles[i] : "");
        }
        leftovers = transfers;
    }
    std::vector<std::shared_ptr<const void>> transfers;
    // The description of each transfer, at its index.
    std::vector<std::string> descriptions;
    std::vector<std::shared_ptr<const void>> leftovers;
    std::vector<std::shared_ptr<const void>> cancelled;
    bool removesAtOnce = true;
    int indexErrors = 0;

    std::vector<std::shared_ptr<const void>> downloadingArray() const override { return transfers; }
    void cancelTaskAtIndex(std::size_t index) override {
        if (index >= transfers.size()) {
            ++indexErrors;
            return;
        }
        cancelled.push_back(transfers[index]);
        if (removesAtOnce) {
            transfers.erase(transfers.begin() + static_cast<long>(index));
            descriptions.erase(descriptions.begin() + static_cast<long>(index));
        }
    }
    std::string taskDescription(std::size_t index) const override {
        return index < descriptions.size() ? descriptions[index] : "";
    }
    LostTransfers lostTransfers() const override { return lost; }
    // What a damaged list of an earlier run's transfers could not give back.
    LostTransfers lost;
};

struct RecordingDownloads : DowloadingViewControllerBase {
    std::shared_ptr<RecordingQueue> queue = std::make_shared<RecordingQueue>();
    std::shared_ptr<DownloadManagerBase> downloadManager() override { return queue; }
};

struct CountingFavourites : SongLikeServiceBase {};

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        stub::ServiceStub::Options options;
        options.catalogue = stubCatalogue();
        stub = std::make_unique<stub::ServiceStub>(options);
        ASSERT_TRUE(stub->start());
        Foundation::BuildSettings::shared().set("api_base_url", stub->apiBaseUrl());
        Foundation::BuildSettings::shared().set("static_host", stub->baseUrl());
        AppDelegate::registerInterfaceFiles();
        auto& factory = ShellFactory::shared();
        factory.playerMp3ViewController = [this](const std::shared_ptr<BaseViewController>& parent) {
            ++playersMade;
            player = UIKit::make<RecordingPlayer>();
            player->parenViewController = parent;
            return player;
        };
        factory.audioSmallView = [this](const UIKit::CGRect& frame) {
            miniPlayer = UIKit::make<RecordingMiniPlayer>(frame);
            return miniPlayer;
        };
        factory.dowloadingViewController = [this] {
            downloads = UIKit::make<RecordingDownloads>();
            downloads->queue = std::make_shared<RecordingQueue>(queueLeftovers, queueTitles);
            downloads->queue->removesAtOnce = queueRemovesAtOnce;
            downloads->queue->lost = queueLost;
            return downloads;
        };
        factory.songLikeService = [this] {
            ++favouritesMade;
            return std::make_shared<CountingFavourites>();
        };
    }

    void TearDown() override {
        // Let the version checks end before the stub goes.
        waitFor([] { return BaseViewController::isUpgradeChecked() || !AppDelegate::shared(); },
                "the version check", 5);
        // A reply that came late may have started a presentation: let it end, since a transition holds
        // its screens until it does.
        settle();
        stub->stop();
    }

    // The application main, stopped once the launch's own work has run.
    void launch() {
        Foundation::RunLoop::main().async([] { Foundation::RunLoop::main().stop(); });
        UIKit::UIApplicationMain(0, nullptr, [] { return UIKit::make<AppDelegate>(); });
        app = AppDelegate::shared();
    }

    static void settle(double seconds = 1.0) { Foundation::RunLoop::main().advance(seconds); }

    // Takes down whatever the drawer at the window's root presents, top down.
    void dismissPresented() {
        if (!app)
            return;
        while (auto top = app->sideDrawerController()->presentedViewController()) {
            while (auto above = top->presentedViewController())
                top = above;
            top->dismiss(false);
            settle();
            if (top->presentingViewController())
                break;
        }
    }

    // The text of the overlay's latest message; empty when none is on screen.
    static std::string message() {
        auto hud = ProcessView::sharedHud();
        auto label = hud ? std::dynamic_pointer_cast<UIKit::UILabel>(hud->customView()) : nullptr;
        if (!label || !hud->superview())
            return "";
        return label->text().value_or("");
    }

    // How many requests the stub has seen for this raw path.
    std::size_t requestsTo(const std::string& path) const {
        auto all = stub->requests();
        return static_cast<std::size_t>(
            std::count_if(all.begin(), all.end(), [&](const auto& r) { return r.path == path; }));
    }

    std::unique_ptr<stub::ServiceStub> stub;
    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<RecordingPlayer> player;
    std::shared_ptr<RecordingMiniPlayer> miniPlayer;
    std::shared_ptr<RecordingDownloads> downloads;
    bool queueRemovesAtOnce = true;
    // The transfers an earlier run left, which the launch cancels.
    int queueLeftovers = 0;
    // Their descriptions (the songs' titles), in order; none when shorter.
    std::vector<std::string> queueTitles;
    // The transfers a damaged list of them could not give back.
    DownloadManagerBase::LostTransfers queueLost;
    int playersMade = 0;
    int favouritesMade = 0;
};

}  // namespace lvt::testing

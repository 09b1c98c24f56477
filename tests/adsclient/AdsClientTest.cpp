// The ads client against the local service stub: documents read and wrappers followed, the ad played over
// its container on the virtual clock, and the faults that must fetch or read nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "adsclient/AdView.h"
#include "adsclient/AdsCallRecord.h"
#include "adsclient/AdsLoader.h"
#include "adsclient/VASTDocument.h"
#include "avfoundation/AVPlayerLayer.h"
#include "avkit/AVPlayerViewController.h"
#include "foundation/RunLoop.h"
#include "service-stub/ServiceStub.h"
#include "support/TestSupport.h"
#include "uikit/UIViewController.h"

using namespace AdsClient;
using Foundation::RunLoop;
using lvt::testing::waitFor;

namespace {

// Plays every loaded ad as a screen would: initialise, start on LOADED; records what it was told.
class Owner : public AdsLoaderDelegate,
              public AdsManagerDelegate,
              public std::enable_shared_from_this<Owner> {
  public:
    std::shared_ptr<AdsManager> manager;
    std::vector<std::string> failures;
    std::vector<std::string> told;
    bool play = true;  // false: keeps the manager without initialising it (no media is fetched)

    void adsLoaderAdsLoaded(AdsLoader&, const std::shared_ptr<AdsManager>& loaded) override {
        manager = loaded;
        manager->setDelegate(weak_from_this());
        if (play)
            manager->initialize();
    }
    void adsLoaderFailedWithError(AdsLoader&, const AdError& error) override {
        failures.push_back(error.message());
    }
    void adsManagerDidReceiveAdEvent(AdsManager& m, const AdEvent& event) override {
        told.push_back(event.typeString());
        if (event.type() == AdEventType::LOADED)
            m.start();
    }
    void adsManagerDidReceiveAdError(AdsManager&, const AdError& error) override {
        told.push_back("error");
        (void)error;
    }
    void adsManagerDidRequestContentPause(AdsManager&) override { told.push_back("pause"); }
    void adsManagerDidRequestContentResume(AdsManager&) override { told.push_back("resume"); }
};

class AdsClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        lvt::stub::ServiceStub::Options options;
        options.catalogue = lvt::testing::stubCatalogue();
        stub = std::make_unique<lvt::stub::ServiceStub>(options);
        ASSERT_TRUE(stub->start());
        screen = UIKit::make<UIKit::UIViewController>();
        screen->view()->setFrame({0, 0, 375, 667});
        loader = std::make_shared<AdsLoader>();
        owner = std::make_shared<Owner>();
        loader->setDelegate(owner);
        contentPlayer = std::make_shared<AVFoundation::AVPlayer>(
            *Foundation::URL::fromString(stub->baseUrl() + "content/sample.m3u8"));
        playhead = std::make_shared<AVPlayerContentPlayhead>(contentPlayer);
    }
    void TearDown() override { stub->stop(); }

    void request(const std::string& tag) {
        auto container = std::make_shared<AdDisplayContainer>(screen->view(), screen);
        loader->requestAds(AdsRequest(tag, container, playhead));
    }
    bool settled() const { return owner->manager != nullptr || !owner->failures.empty(); }
    // Lets the media clock run until the ad has ended (real seconds at most).
    bool playThrough(double realTimeout = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realTimeout);
        auto done = [&] {
            const auto& t = owner->told;
            return std::find(t.begin(), t.end(), "ALL_ADS_COMPLETED") != t.end() ||
                   std::find(t.begin(), t.end(), "error") != t.end();
        };
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            RunLoop::main().runUntil([] { return false; }, 0.01);
            RunLoop::main().advance(0.1);
        }
        RunLoop::main().runUntilIdle();
        return true;
    }
    std::vector<std::string> targets() const {
        std::vector<std::string> list;
        for (const auto& r : stub->requests())
            list.push_back(r.target);
        return list;
    }
    void document(const std::string& path, const std::string& body) {
        stub->addRoute(lvt::stub::Route::withBody("GET", path, body, 200, "application/xml"));
    }

    std::unique_ptr<lvt::stub::ServiceStub> stub;
    std::shared_ptr<UIKit::UIViewController> screen;
    std::shared_ptr<AdsLoader> loader;
    std::shared_ptr<Owner> owner;
    std::shared_ptr<AVFoundation::AVPlayer> contentPlayer;
    std::shared_ptr<AVPlayerContentPlayhead> playhead;
};

TEST_F(AdsClientTest, InlineAdPlaysOverTheContainerAndGoesAtItsEnd) {
    request(stub->baseUrl() + "ads/tag/inline.xml?slot=preroll&n=1");
    ASSERT_TRUE(waitFor([&] { return settled(); }, "the ad to load"));
    ASSERT_TRUE(owner->manager) << (owner->failures.empty() ? "" : owner->failures[0]);
    EXPECT_EQ(owner->manager->mediaUrl(), stub->baseUrl() + "media-host/video/ad.mp4")
        << "the first playable file";

    ASSERT_TRUE(waitFor([&] { return owner->manager->adView() != nullptr; }, "the ad view"));
    const auto view = owner->manager->adView();
    EXPECT_EQ(view->superview(), screen->view());
    EXPECT_EQ(view->frame(), screen->view()->bounds()) << "over the whole container";
    EXPECT_EQ(screen->view()->subviews().back(), view) << "the ad shows on top";
    // The ad's pictures and time left show as it plays.
    const auto layer = std::dynamic_pointer_cast<AVFoundation::AVPlayerLayer>(view->layer());
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->player(), owner->manager->adPlayer());
    // The ad's clock is taken to 0.8 s a tenth at a time, each step once the decoder has caught up, then the
    // picture of that moment is waited for: on busy cores the decoder lags the clock, which must not run on
    // past the second the badge is read at.
    const auto played = [&] { return owner->manager->adPlayer()->currentTime().seconds(); };
    const auto caughtUp = [&] {
        return layer->isReadyForDisplay() && layer->currentFrameTime().seconds() + 0.2 >= played();
    };
    for (int i = 0; i < 100 && played() < 0.8; ++i) {
        RunLoop::main().runUntil(caughtUp, 5);
        RunLoop::main().advance(0.1);
    }
    ASSERT_LT(played(), 1.0);
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] { return layer->isReadyForDisplay() && layer->currentFrameTime().seconds() >= 0.7; }, 10));
    EXPECT_EQ(layer->currentFrame()->width(), 160);
    EXPECT_EQ(view->badge()->text(), "Quảng cáo · 0:02");
    EXPECT_GT(view->progressBar()->progress(), 0.3f);
    EXPECT_LT(view->progressBar()->progress(), 0.7f);
    ASSERT_TRUE(playThrough());
    EXPECT_EQ(owner->told, (std::vector<std::string>{"LOADED", "pause", "STARTED", "COMPLETE", "resume",
                                                     "ALL_ADS_COMPLETED"}));
    EXPECT_EQ(owner->manager->adView(), nullptr);
    EXPECT_TRUE(screen->view()->subviews().empty()) << "the ad view is gone";
    EXPECT_FALSE(layer->player()) << "and holds none of the ad's pictures";

    const std::string tag = stub->baseUrl() + "ads/tag/inline.xml?slot=preroll&n=1";
    EXPECT_EQ(
        AdsCallRecord::lines(),
        (std::vector<std::string>{
            "AdsLoader.requestAds " + tag, "AdsLoader.loaded " + stub->baseUrl() + "media-host/video/ad.mp4",
            "AdsManager.initialize", "event LOADED", "AdsManager.start", "contentPause", "event STARTED",
            "event COMPLETE", "contentResume", "event ALL_ADS_COMPLETED"}));
    EXPECT_EQ(targets(),
              (std::vector<std::string>{"/ads/tag/inline.xml?slot=preroll&n=1", "/media-host/video/ad.mp4"}))
        << "the content player fetched nothing";
}

TEST_F(AdsClientTest, WrappersAreFollowedUpToThreeLevels) {
    // preroll-2 wraps wrapper.xml, which wraps the inline ad.
    owner->play = false;
    request(stub->baseUrl() + "ads/vast/preroll-2.xml");
    ASSERT_TRUE(waitFor([&] { return settled(); }, "the ad to load"));
    ASSERT_TRUE(owner->manager);
    EXPECT_EQ(targets(),
              (std::vector<std::string>{"/ads/vast/preroll-2.xml", "/ads/tag/wrapper.xml?slot=preroll&n=2",
                                        "/ads/tag/inline.xml?slot=wrapped"}));

    // Four wrappers in a row: the fourth is not followed.
    for (int i = 1; i <= 4; ++i) {
        document("/w/" + std::to_string(i), "<VAST><Ad><Wrapper><VASTAdTagURI>" + stub->baseUrl() + "w/" +
                                                std::to_string(i + 1) +
                                                "</VASTAdTagURI></Wrapper></Ad></VAST>");
    }
    document("/w/5", "<VAST/>");
    owner->manager.reset();
    stub->clearRequests();
    request(stub->baseUrl() + "w/1");
    ASSERT_TRUE(waitFor([&] { return settled(); }, "the failure"));
    EXPECT_EQ(owner->manager, nullptr);
    EXPECT_EQ(owner->failures, (std::vector<std::string>{"The ad has too many wrappers."}));
    EXPECT_EQ(targets(), (std::vector<std::string>{"/w/1", "/w/2", "/w/3", "/w/4"}));
}

TEST_F(AdsClientTest, FaultyDocumentsAndTagsFailWithAMessageAndFetchNothingFurther) {
    const auto secret = lvt::testing::testDataFolder() / "secret.txt";
    std::ofstream(secret) << "https://127.0.0.1:1/leak.mp4";
    auto redirect = [&](int i, const std::string& to) {
        auto r = lvt::stub::Route::withBody("GET", "/hop/" + std::to_string(i), "moved", 302, "text/plain");
        r.headers = {{"Location", to}};
        stub->addRoute(r);
    };
    for (int i = 1; i <= 4; ++i)
        redirect(i, i == 4 ? "/ads/tag/inline.xml" : "/hop/" + std::to_string(i + 1));
    document("/bad/not-well-formed",
             "<VAST><Ad><InLine><MediaFile>" + stub->baseUrl() + "media-host/video/ad.mp4");
    document("/bad/empty", "");
    document("/bad/no-ad", "<VAST version=\"3.0\"/>");
    document("/bad/external", "<!DOCTYPE VAST [<!ENTITY x SYSTEM \"file://" + secret.string() +
                                  "\">]><VAST><Ad><InLine><MediaFile>&x;</MediaFile></InLine></Ad></VAST>");
    document("/bad/bomb",
             "<!DOCTYPE VAST [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
             "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><VAST>&c;</VAST>");
    document("/bad/large", "<VAST>" + std::string(2 << 20, ' ') + "</VAST>");
    document("/bad/unplayable-media",
             "<VAST><Ad><InLine><MediaFile type=\"video/mp4\">ftp://127.0.0.1/ad.mp4"
             "</MediaFile></InLine></Ad></VAST>");

    struct Case {
        std::string name;
        std::string tag;
        std::vector<std::string> fetched;
    } cases[] = {
        {"not well formed", stub->baseUrl() + "bad/not-well-formed", {"/bad/not-well-formed"}},
        {"empty", stub->baseUrl() + "bad/empty", {"/bad/empty"}},
        {"no ad", stub->baseUrl() + "bad/no-ad", {"/bad/no-ad"}},
        {"external entity", stub->baseUrl() + "bad/external", {"/bad/external"}},
        {"entity bomb", stub->baseUrl() + "bad/bomb", {"/bad/bomb"}},
        {"2 MiB document", stub->baseUrl() + "bad/large", {"/bad/large"}},
        {"only an ftp media file", stub->baseUrl() + "bad/unplayable-media", {"/bad/unplayable-media"}},
        {"four redirects", stub->baseUrl() + "hop/1", {"/hop/1", "/hop/2", "/hop/3", "/hop/4"}},
        {"file tag", "file://" + secret.string(), {}},
        {"ftp tag", "ftp://127.0.0.1/ads/tag/inline.xml", {}},
        {"blank tag", "  ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stub->clearRequests();
        owner->failures.clear();
        owner->manager.reset();
        request(c.tag);
        ASSERT_TRUE(waitFor([&] { return settled(); }, "the outcome"));
        EXPECT_EQ(owner->manager, nullptr);
        EXPECT_EQ(owner->failures.size(), 1u);
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(targets(), c.fetched);
    }
    EXPECT_TRUE(AdsCallRecord::linesStartingWith("AdsLoader.loaded").empty());
}

TEST_F(AdsClientTest, MediaThatCannotPlayReportsAnErrorAndTheViewGoes) {
    document("/ads/broken.xml", "<VAST><Ad><InLine><MediaFile type=\"video/mp4\">" + stub->baseUrl() +
                                    "media/notes.txt</MediaFile></InLine></Ad></VAST>");
    request(stub->baseUrl() + "ads/broken.xml");
    ASSERT_TRUE(waitFor([&] { return settled(); }, "the ad to load"));
    ASSERT_TRUE(owner->manager);
    ASSERT_TRUE(playThrough());
    EXPECT_EQ(owner->told, (std::vector<std::string>{"LOADED", "pause", "error", "resume"}));
    EXPECT_TRUE(screen->view()->subviews().empty());
}

// A session of many ads keeps only the last lines of the record.
TEST(AdsCallRecord, KeepsOnlyTheLastLines) {
    AdsCallRecord::clear();
    for (std::size_t i = 0; i < AdsCallRecord::keptLines + 5; ++i)
        AdsCallRecord::add("event " + std::to_string(i));
    const auto lines = AdsCallRecord::lines();
    ASSERT_EQ(lines.size(), AdsCallRecord::keptLines);
    EXPECT_EQ(lines.front(), "event 5");
    EXPECT_EQ(lines.back(), "event " + std::to_string(AdsCallRecord::keptLines + 4));
    AdsCallRecord::clear();
}

TEST(AdView, TheBadgeTellsTheWholeSecondsLeft) {
    struct Case {
        double played, length;
        const char* text;
    } cases[] = {
        {0, 0, "Quảng cáo"},  // the length not known yet
        {0, 4, "Quảng cáo · 0:04"},
        {0.2, 4, "Quảng cáo · 0:04"},
        {1, 4, "Quảng cáo · 0:03"},
        {3.99, 4, "Quảng cáo · 0:01"},
        {5, 4, "Quảng cáo · 0:00"},
        {0, 75, "Quảng cáo · 1:15"},
        {0, std::numeric_limits<double>::infinity(), "Quảng cáo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdView::badgeText(c.played, c.length), c.text) << c.played << " of " << c.length;
}

TEST(VASTDocument, ReadsMediaFilesAndTheWrapperTag) {
    struct Case {
        const char* name;
        std::string xml;
        std::optional<std::string> media;
        std::string tag;
    } cases[] = {
        {"CDATA media, unplayable type skipped",
         "<VAST><MediaFile type=\"video/webm\">https://a.test/x.webm</MediaFile><MediaFile "
         "type=\"video/mp4\">"
         "<![CDATA[ https://a.test/x.mp4 ]]></MediaFile></VAST>",
         "https://a.test/x.mp4", ""},
        {"no type is playable", "<VAST><MediaFile>\n https://a.test/y.mp4\n</MediaFile></VAST>",
         "https://a.test/y.mp4", ""},
        {"only http and https", "<VAST><MediaFile>file:///etc/passwd</MediaFile></VAST>", std::nullopt, ""},
        {"wrapper tag with &amp; kept whole",
         "<VAST><VASTAdTagURI> https://a.test/t?a=1&amp;b=2 </VASTAdTagURI></VAST>", std::nullopt,
         "https://a.test/t?a=1&b=2"},
        {"blank tag skipped",
         "<VAST><VASTAdTagURI> </VASTAdTagURI><VASTAdTagURI>https://b.test/</VASTAdTagURI></VAST>",
         std::nullopt, "https://b.test/"},
    };
    for (const auto& c : cases) {
        auto d = VASTDocument::read(c.xml);
        ASSERT_TRUE(d) << c.name;
        EXPECT_EQ(d->firstPlayableMediaUrl(), c.media) << c.name;
        EXPECT_EQ(d->wrapperTagUrl(), c.tag) << c.name;
    }
}

TEST(ContentPlayer, APlayerNeverStartedFetchesNothingAndItsControllerKeepsItOutOfTheTree) {
    lvt::stub::ServiceStub::Options options;
    options.catalogue = lvt::testing::stubCatalogue();
    lvt::stub::ServiceStub stub(options);
    ASSERT_TRUE(stub.start());
    auto player = std::make_shared<AVFoundation::AVPlayer>(
        *Foundation::URL::fromString(stub.baseUrl() + "media/sample.mp3"));
    player->setVolume(0);
    auto screen = UIKit::make<UIKit::UIViewController>();
    auto holder = UIKit::make<AVKit::AVPlayerViewController>();
    holder->setPlayer(player);
    screen->addChild(holder);
    holder->view()->setFrame(screen->view()->frame());
    holder->didMoveToParent(screen);
    AdsClient::AVPlayerContentPlayhead playhead(player);
    for (int i = 0; i < 20; ++i) {
        RunLoop::main().runUntil([] { return false; }, 0.01);
        RunLoop::main().advance(0.5);
    }
    EXPECT_EQ(stub.requestCount(), 0u);
    EXPECT_EQ(playhead.currentTime(), 0);
    EXPECT_EQ(holder->player(), player);
    EXPECT_EQ(holder->view()->superview(), nullptr);
    EXPECT_TRUE(screen->view()->subviews().empty());
    stub.stop();
}

}  // namespace

// The pre-roll ads of the player screen against the service stub: the ad list asked once, the documents in
// rotation with a browser's header fields, tag URLs read and requested, the retry over later links, and
// the faults that must fetch, read or request nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AdRoad.h"
#include "adsclient/AdsCallRecord.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "players/PrerollAds.h"
#include "service/GlobalEntity.h"
#include "service_requests/ServiceRequestsTestSupport.h"
#include "uikit/UIViewController.h"

using AdsClient::AdsCallRecord;
using Foundation::RunLoop;
using lvt::PrerollAds;
using lvt::testing::waitFor;

namespace {

using Lines = std::vector<std::string>;

// Runs PrerollAds against a local HTTP stub and checks the path from the ad list to a document, to
// the tag URLs in it, to the ad shown on the screen. Evidence comes from three places: the
// requests the stub received, the lines in AdsCallRecord and the captured log. The links and the
// rotation counter are static state of PrerollAds, so tests set them before calling
// loadPrerollAds(), then let the run loop finish the transfers before reading results. A last test
// without the fixture checks how console text is shortened.
class PrerollAdsTest : public lvt::testing::ServiceStubTest {
  protected:
    void SetUp() override {
        ServiceStubTest::SetUp();
        // Has to follow the base SetUp, which provides the stub. The base URL already ends in a
        // slash, so paths are appended without one.
        Foundation::BuildSettings::shared().set("ads_content_url", stub->baseUrl() + "content/sample.m3u8");
        screen = UIKit::make<UIKit::UIViewController>();
        screen->view()->setFrame({0, 0, 375, 667});
        ads = PrerollAds::make();
        // The screen must be handed over before any ad is loaded, because the ad view is added to
        // this screen's view.
        ads->setupAds(screen);
    }

    // The requests of the ad road that reached the stub (list, documents, tags), by raw target.
    Lines adTargets() const {
        // Filters on the path but keeps the target, so the query stays visible. The order is that
        // in which the stub holds the requests, and tests compare it exactly.
        Lines list;
        for (const auto& r : stub->requests()) {
            if (r.path.starts_with("/api/code_ads") || r.path.starts_with("/ads/") ||
                r.path.starts_with("/doc/") || r.path.starts_with("/tag/") || r.path.starts_with("/hop/"))
                list.push_back(r.target);
        }
        return list;
    }
    Lines requestedTags() const {
        Lines tags;
        // The prefix includes its trailing space, so cutting its length leaves just the URL.
        for (const auto& line : AdsCallRecord::linesStartingWith("AdsLoader.requestAds "))
            tags.push_back(line.substr(std::string("AdsLoader.requestAds ").size()));
        return tags;
    }
    std::size_t count(const std::string& line) const {
        const auto lines = AdsCallRecord::lines();
        // Compares whole lines, so a record line with extra text after the event name is not
        // counted.
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }
    bool runUntil(const std::function<bool()>& done, const std::string& what) {
        return lvt::testing::runClockUntil(done, what);
    }
    // Lets every transfer started so far end and its outcome be handled.
    void settle() {
        // The predicate is never true, so each of the 30 turns runs to its 0.01 limit. Tests that
        // expect nothing to happen have no event to wait for and rely on this.
        for (int i = 0; i < 30; ++i)
            RunLoop::main().runUntil([] { return false; }, 0.01);
        RunLoop::main().runUntilIdle();
    }
    void document(const std::string& path, const std::string& body, int status = 200) {
        stub->addRoute(lvt::stub::Route::withBody("GET", path, body, status, "application/xml"));
    }

    Foundation::LogCapture log;
    std::shared_ptr<UIKit::UIViewController> screen;
    std::shared_ptr<PrerollAds> ads;
};

TEST_F(PrerollAdsTest, SignedOutListenerSeesAnAdForEachSongWithTheListAskedOnce) {
    const std::string base = stub->baseUrl();
    for (std::size_t song = 1; song <= 3; ++song) {
        SCOPED_TRACE(song);
        ads->loadPrerollAds();
        // The manager may not exist yet while this is polled, so it is checked before its view.
        ASSERT_TRUE(
            runUntil([&] { return ads->adsManager() && ads->adsManager()->adView(); }, "the ad view"));
        EXPECT_EQ(ads->adsManager()->adView()->superview(), screen->view());
        // The record grows over the whole test, so the second song waits for a count of 2, not 1.
        ASSERT_TRUE(runUntil([&] { return count("event ALL_ADS_COMPLETED") == song; }, "the ad's end"));
        RunLoop::main().runUntilIdle();
        EXPECT_TRUE(screen->view()->subviews().empty())
            << "the ad view went; the content player never came in";
    }
    EXPECT_EQ(adTargets(), lvt::testing::kThreeSongsAdTargets);
    for (const auto& r : stub->requests()) {
        if (r.path.starts_with("/ads/vast/"))
            lvt::testing::expectBrowserFields(r);
    }
    // Songs one and three use the same document: counters 0, 1 and 2 over two links pick links 0,
    // 1 and 0.
    EXPECT_EQ(requestedTags(), (Lines{base + "ads/tag/inline.xml?slot=preroll&n=1",
                                      base + "ads/tag/wrapper.xml?slot=preroll&n=2",
                                      base + "ads/tag/inline.xml?slot=preroll&n=1"}));
    // The counter itself is not wrapped to the number of links; only the choice of link is.
    EXPECT_EQ(PrerollAds::prerollAdIndex(), 3);
    for (const auto& r : stub->requests())
        EXPECT_FALSE(r.path.starts_with("/content/")) << "the content player is never started";

    const auto lines = log.messages("players");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "value: 1"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "value: 2"), lines.end());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "parsed ok"), 3);
    for (const auto& line : lines) {
        // Tag and document URLs may carry a query, which must be cut before anything is logged.
        EXPECT_EQ(line.find("slot="), std::string::npos) << "no query on the console: " << line;
        const auto at = line.find(" response value: ");
        if (at != std::string::npos) {
            EXPECT_EQ(
                line.substr(0, at),
                base + "ads/vast/preroll-" + (line.find("-2.xml") != std::string::npos ? "2" : "1") + ".xml");
            // The marker " response value: " is 17 characters long, so what remains after it is
            // the length of the document excerpt.
            EXPECT_LE(line.size() - at - 17, PrerollAds::kDocumentExcerpt);
        }
    }
}

TEST_F(PrerollAdsTest, SignedInListenerStartsTenSongsWithoutAnyAdRequest) {
    lvt::GlobalEntity::setCurrentUser(signedInUser());
    for (int song = 0; song < 10; ++song)
        ads->loadPrerollAds();
    // Without this the checks below could pass merely because no transfer had had time to start.
    settle();
    EXPECT_TRUE(adTargets().empty());
    EXPECT_TRUE(AdsCallRecord::lines().empty());
    // No value means that no list was ever stored, which is different from a stored list that is
    // empty.
    EXPECT_FALSE(PrerollAds::prerollAdLinks().has_value());
}

TEST_F(PrerollAdsTest, RotationTakesTheCounterModuloTheLinks) {
    // These documents name no tag, so each song ends with its document request and no ad follows.
    for (int i = 0; i < 3; ++i)
        document("/doc/" + std::to_string(i), "<VAST/>");
    PrerollAds::setPrerollAdLinks(
        Lines{stub->baseUrl() + "doc/0", stub->baseUrl() + "doc/1", stub->baseUrl() + "doc/2"});
    // 4 modulo 3 links is 1, so doc/1 is fetched. The log shows the counter before the step, 4,
    // and afterwards it is 5.
    PrerollAds::setPrerollAdIndex(4);
    ads->loadPrerollAds();
    // Read before the run loop turns: the counter moves on within the call, not when the document
    // arrives.
    EXPECT_EQ(PrerollAds::prerollAdIndex(), 5);
    settle();
    EXPECT_EQ(adTargets(), Lines{"/doc/1"});
    EXPECT_TRUE(log.contains("value: 4"));
}

TEST_F(PrerollAdsTest, ALoadingFailureRetriesTheNextLinksThenResetsTheCounter) {
    // The documents parse well and all name this tag, whose own content is cut off, so the failure
    // comes from loading the ad and not from reading the document.
    document("/tag/broken", "<VAST><Ad>");
    for (int i = 0; i < 3; ++i) {
        document("/doc/" + std::to_string(i), "<VAST><Ad><Wrapper><VASTAdTagURI>" + stub->baseUrl() +
                                                  "tag/broken</VASTAdTagURI></Wrapper></Ad></VAST>");
    }
    PrerollAds::setPrerollAdLinks(
        Lines{stub->baseUrl() + "doc/0", stub->baseUrl() + "doc/1", stub->baseUrl() + "doc/2"});
    PrerollAds::setPrerollAdIndex(1);
    ads->loadPrerollAds();  // doc/1, counter 2; its ad fails at 2: doc/2, counter 3; that one fails: 0
    ASSERT_TRUE(runUntil([&] { return AdsCallRecord::linesStartingWith("AdsLoader.failed").size() == 2; },
                         "two loading failures"));
    // Leaves room for a third attempt to show up. The retry must stop at the end of the links and
    // not wrap round to doc/0.
    settle();
    EXPECT_EQ(adTargets(), (Lines{"/doc/1", "/tag/broken", "/doc/2", "/tag/broken"}));
    EXPECT_EQ(PrerollAds::prerollAdIndex(), 0);
    const auto lines = log.messages("players");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("Error loading ads: "); }),
              2);
    EXPECT_EQ(ads->adsManager(), nullptr);
}

TEST_F(PrerollAdsTest, DocumentFaultsRequestOnlyWhatTheDocumentReallyNames) {
    const std::string tag = stub->baseUrl() + "tag/broken";
    document("/tag/broken", "<VAST><Ad>");
    const auto secret = lvt::testing::testDataFolder() / "secret.txt";
    // The file holds a usable tag URL, so if the entity were resolved, a request or a log line
    // with "leak" would give it away. The temporary stream closes at the end of this statement, so
    // the content is on disk before the first load.
    std::ofstream(secret) << tag << "?leak=1";
    // Builds a chain from hop/1 to hop/4, with hop/4 pointing at a good document: four redirects
    // in all.
    for (int i = 1; i <= 4; ++i) {
        auto r = lvt::stub::Route::withBody("GET", "/hop/" + std::to_string(i), "moved", 302, "text/plain");
        r.headers = {{"Location", i == 4 ? std::string("/doc/plain") : "/hop/" + std::to_string(i + 1)}};
        stub->addRoute(r);
    }
    // Each case pairs a body with the exact tag requests it may cause and a log text that must
    // appear. Several failing bodies contain a complete tag URL, such as the unclosed element and
    // the 2 MiB one, and still expect no request, because tags are requested only once the whole
    // document has been accepted.
    struct Case {
        std::string name;
        std::string body;  // served at /doc/case
        Lines tags;
        std::string line;  // a console line that must be there
        std::string link = "doc/case";
    } cases[] = {
        {"&amp; stays inside one URL",
         "<VAST><VASTAdTagURI>" + tag + "?a=1&amp;b=2</VASTAdTagURI></VAST>",
         {tag + "?a=1&b=2"},
         "parsed ok"},
        {"white space after the end tag",
         "<VAST><VASTAdTagURI>\n  " + tag + "\n</VASTAdTagURI>\n   \n<Extensions/></VAST>",
         {tag},
         "parsed ok"},
        {"CDATA",
         "<VAST><VASTAdTagURI><![CDATA[ " + tag + "?x=1 ]]></VASTAdTagURI></VAST>",
         {tag + "?x=1"},
         "CDATABlock value: "},
        {"two elements",
         "<VAST><VASTAdTagURI>" + tag + "?n=1</VASTAdTagURI><VASTAdTagURI>" + tag +
             "?n=2</VASTAdTagURI></VAST>",
         {tag + "?n=1", tag + "?n=2"},
         "parsed ok"},
        {"blank element", "<VAST><VASTAdTagURI>  </VASTAdTagURI></VAST>", {}, "parsed ok"},
        {"ftp tag",
         "<VAST><VASTAdTagURI>ftp://127.0.0.1/tag</VASTAdTagURI></VAST>",
         {},
         "ad tag refused: ftp://127.0.0.1/tag"},
        {"external entity naming a local file",
         "<!DOCTYPE VAST [<!ENTITY x SYSTEM \"file://" + secret.string() +
             "\">]><VAST><VASTAdTagURI>&x;</VASTAdTagURI></VAST>",
         {},
         "parsed failed"},
        {"nested-entity bomb",
         "<!DOCTYPE VAST [<!ENTITY a \"" + tag +
             "\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
             "<VAST><VASTAdTagURI>&b;</VASTAdTagURI></VAST>",
         {},
         "parsed failed"},
        {"unclosed element", "<VAST><VASTAdTagURI>" + tag, {}, "parsed failed"},
        {"empty document", "", {}, "parsed failed"},
        {"2 MiB document",
         "<VAST><VASTAdTagURI>" + tag + "</VASTAdTagURI>" + std::string(2 << 20, ' ') + "</VAST>",
         {},
         " failed: The resource exceeds the maximum size."},
        {"four redirects", "", {}, " failed: too many HTTP redirects", "hop/1"},
    };
    // The end of the redirect chain names a valid tag, so reaching it would show up as further
    // requests.
    document("/doc/plain", "<VAST><VASTAdTagURI>" + tag + "</VASTAdTagURI></VAST>");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three records are emptied for each case; a "parsed ok" left by an earlier case would
        // end the wait below at once.
        stub->clearRequests();
        AdsCallRecord::clear();
        log.clear();
        // Registers the same path again on each pass and relies on the newest body being served.
        stub->addRoute(lvt::stub::Route::withBody("GET", "/doc/case", c.body, 200, "application/xml"));
        PrerollAds::setPrerollAdLinks(Lines{stub->baseUrl() + c.link});
        // With one link, loading moves the counter from 0 to 1, past the last link. The failing ad
        // behind the broken tag therefore brings no retry, and each tag is requested just once.
        PrerollAds::setPrerollAdIndex(0);
        ads->loadPrerollAds();
        // "parsed " matches both parser outcomes, while " failed: " catches a transfer that ended
        // before there was anything to parse.
        ASSERT_TRUE(runUntil([&] { return log.contains("parsed ") || log.contains(" failed: "); },
                             "the document to be handled"));
        settle();
        EXPECT_EQ(requestedTags(), c.tags);
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        EXPECT_FALSE(log.contains("leak")) << "nothing read from the local file";
    }
    // Requests were cleared when the last case began, so these four are hop/1 to hop/4, and
    // doc/plain was not reached.
    EXPECT_EQ(adTargets().size(), 4u) << "the last case stopped after the third redirect";
}

TEST_F(PrerollAdsTest, LinksThatAreNotWebAddressesAreNeverFetched) {
    PrerollAds::setPrerollAdLinks(Lines{"file:///etc/passwd", "ftp://127.0.0.1/ads/vast/preroll-1.xml", "  ",
                                        "/ads/vast/preroll-1.xml"});
    // Four songs from counter 0 use each of the four links once.
    for (int song = 0; song < 4; ++song)
        ads->loadPrerollAds();
    settle();
    // Counts every request, so it also shows that links already set keep the list from being asked
    // for.
    EXPECT_EQ(stub->requestCount(), 0u);
    // A refused link still uses up its turn, so the next song moves on to the next link.
    EXPECT_EQ(PrerollAds::prerollAdIndex(), 4);
    EXPECT_TRUE(log.contains("ad link refused: file:///etc/passwd"));
}

TEST_F(PrerollAdsTest, ListRepliesThatFailAreAskedAgainAndAListWithoutLinksIsHeldEmpty) {
    // A failed reply must leave the links unset, since that is what makes the next song ask again.
    stub->addRoute(lvt::stub::Route::withBody("GET", "/api/code_ads/ios_preroll", "{not json", 500));
    ads->loadPrerollAds();
    settle();
    EXPECT_FALSE(PrerollAds::prerollAdLinks().has_value());

    stub->addRoute(
        lvt::stub::Route::withBody("GET", "/api/code_ads/ios_preroll", R"({"code":200,"data":{}})"));
    // The first of these songs asks and stores an empty list. The other two find it and ask
    // nothing, which gives two list requests in the whole test.
    for (int song = 0; song < 3; ++song) {
        ads->loadPrerollAds();
        settle();
    }
    // Must hold before the next line dereferences the optional.
    ASSERT_TRUE(PrerollAds::prerollAdLinks().has_value());
    EXPECT_TRUE(PrerollAds::prerollAdLinks()->empty());
    EXPECT_EQ(adTargets(), (Lines{"/api/code_ads/ios_preroll", "/api/code_ads/ios_preroll"}))
        << "asked again after the bad reply, then never";
    // Four loads have run, yet the counter stands still because there was no link to take.
    EXPECT_EQ(PrerollAds::prerollAdIndex(), 0);
}

TEST(PrerollAdsConsole, LinksLoseTheirQueryAndTextIsCut) {
    // A query is cut from its question mark up to a space, a "<" or the end of the text, and what
    // follows is kept. The limit counts characters, not bytes: "Sơn" is three characters but four
    // bytes in UTF-8, so cutting at three bytes would lose the "n".
    struct Case {
        std::string in;
        std::size_t limit;
        std::string out;
    } cases[] = {
        {"https://a.vn/x.xml?sid=secret&b=2", 200, "https://a.vn/x.xml"},
        {"<?xml version=\"1.0\"?><T>https://a.vn/t?k=v</T>", 200,
         "<?xml version=\"1.0\"?><T>https://a.vn/t</T>"},
        {"go https://a.vn/?q=1 then", 200, "go https://a.vn/ then"},
        {"Sơn Tùng", 3, "Sơn"},
        {std::string(300, 'x'), 200, std::string(200, 'x')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrerollAds::consoleText(c.in, c.limit), c.out) << c.in;
}

}  // namespace

/*
 * Loads pages into a web view, from a stub server or from strings, and checks the delegate's
 * calls, the page's text, the drawn pixels and the effect of touches. Loading ends some time after
 * it is asked for, so a test starts a load, waits for the log or the picture to show the end of
 * it, and only then looks at results. Touch tests find a link by the colour of its pixels in a
 * snapshot or by the point the page gives for it, and inject a tap there. The log gathers calls
 * over a whole test, so it is cleared where only later calls are to be compared.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/URL.h"
#include "service-stub/ServiceStub.h"
#include "support/TestSupport.h"
#include "uikit/UIImage.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWebView.h"
#include "uikit/UIWindow.h"
#include "uikit/WebPageView.h"

using namespace UIKit;

namespace {

struct PageLog : UIWebViewDelegate {
    std::vector<std::string> calls;
    // The address of each request asked about.
    std::vector<std::string> addresses;
    std::optional<Foundation::NSError> error;
    bool followLinks = true;

    bool shouldStartLoadWith(UIWebView&, const std::optional<Foundation::URLRequest>& request,
                             UIWebViewNavigationType type) override {
        // Navigation types other than a click are all logged as "load".
        bool link = type == UIWebViewNavigationType::linkClicked;
        calls.push_back(std::string(link ? "link " : "load ") +
                        (request ? request->url().path() : "(no address)"));
        if (request)
            addresses.push_back(request->url().absoluteString());
        // Only clicked links can be refused; a load started from code goes ahead even when
        // followLinks is false.
        return !link || followLinks;
    }
    void webViewDidStartLoad(UIWebView&) override { calls.push_back("start"); }
    void webViewDidFinishLoad(UIWebView&) override { calls.push_back("finish"); }
    void webViewDidFailLoadWithError(UIWebView&, const Foundation::NSError& e) override {
        calls.push_back("fail");
        error = e;
    }
};

class WebViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        lvt::stub::ServiceStub::Options options;
        options.catalogue = lvt::testing::stubCatalogue();
        stub = std::make_unique<lvt::stub::ServiceStub>(options);
        // A failure here leaves SetUp before web and log are made. GoogleTest then skips the
        // test's body but still runs TearDown, which needs only the stub.
        ASSERT_TRUE(stub->start());
        web = make<UIWebView>(CGRect{0, 0, 320, 400});
        log = std::make_shared<PageLog>();
        web->setDelegate(log);
    }
    // The refused connection test has stopped the stub by itself before this runs, so stop() has
    // to bear a second call.
    void TearDown() override { stub->stop(); }

    Foundation::URLRequest aboutPage(const std::string& base) const {
        // The base has to end in a slash, as baseUrl() does, because the path is appended without
        // one.
        return Foundation::URLRequest(Foundation::URL::fromString(base + "app/gioithieu.php?v=1.0").value(),
                                      Foundation::URLRequest::CachePolicy::useProtocolCachePolicy, 60);
    }
    // True once a finish or a failure follows the last start. An empty log is not settled, but one
    // ending in "load ..." would be, so the waits rely on "start" being logged by the time they
    // first look.
    bool settled() const { return !log->calls.empty() && log->calls.back() != "start"; }

    std::unique_ptr<lvt::stub::ServiceStub> stub;
    std::shared_ptr<UIWebView> web;
    std::shared_ptr<PageLog> log;
};

}  // namespace

TEST_F(WebViewTest, LoadsTheAboutPageAndReportsFinish) {
    web->loadRequest(aboutPage(stub->baseUrl()));
    EXPECT_TRUE(web->isLoading());
    ASSERT_TRUE(lvt::testing::waitFor([&] { return settled(); }, "the page"));

    EXPECT_EQ(log->calls, (std::vector<std::string>{"load /app/gioithieu.php", "start", "finish"}));
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->statusCode(), 200);
    EXPECT_NE(web->pageText().find("Nghe nhạc và xem video ca nhạc Việt Nam"), std::string::npos)
        << web->pageText();
    // The text is what a reader sees, without the tags of the source.
    EXPECT_EQ(web->pageText().find("<p>"), std::string::npos);
    ASSERT_EQ(stub->requests().size(), 1u);
    EXPECT_EQ(stub->requests()[0].queryValue("v"), "1.0");
}

TEST_F(WebViewTest, ReportsFailureWhenTheConnectionIsRefused) {
    std::string base = stub->baseUrl();
    stub->stop();  // nothing listens on the port any more
    web->loadRequest(aboutPage(base));
    ASSERT_TRUE(lvt::testing::waitFor([&] { return settled(); }, "the failure"));

    // The delegate is asked and the start reported before the connection is tried, so a refusal
    // shows as a failure after "start" and leaves no source behind.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"load /app/gioithieu.php", "start", "fail"}));
    ASSERT_TRUE(log->error);
    EXPECT_NE(log->error->code, 0);
    EXPECT_FALSE(web->pageSource());
}

TEST_F(WebViewTest, LinksAskTheDelegateAndMayBeKeptOut) {
    web->loadHTMLString("<p>Hi <a href=\"x\">there</a></p><script>document.write('no')</script>",
                        std::nullopt);
    ASSERT_TRUE(lvt::testing::waitFor([&] { return settled(); }, "the local page"));
    // The script's source must not show as text, and it must not run either, as that would have
    // added "no" to the page.
    EXPECT_EQ(web->pageText(), "Hi there");

    log->followLinks = false;
    log->calls.clear();
    // The delegate is asked about both clicks, even the one without an address, and its refusal is
    // what simulateLinkClick returns. The page stays and the stub sees no request.
    EXPECT_FALSE(web->simulateLinkClick(Foundation::URL::fromString(stub->baseUrl() + "app/gioithieu.php")));
    EXPECT_FALSE(web->simulateLinkClick(std::nullopt));
    EXPECT_EQ(log->calls, (std::vector<std::string>{"link /app/gioithieu.php", "link (no address)"}));
    EXPECT_EQ(web->pageText(), "Hi there");
    EXPECT_EQ(stub->requestCount(), 0u);
}

namespace {

// The boxes of the bands of rows of `picture` holding pixels that `take` picks (rows a few pixels apart
// are one band: an underline with its word), top to bottom, within the columns from `left` on.
std::vector<CGRect> bandsOf(const CoreGraphics::CGImage& picture,
                            const std::function<bool(const CoreGraphics::CGColor&)>& take, int left = 0) {
    std::vector<CGRect> bands;
    // Far enough above row 0 that the first picked pixel opens a band (0 + 100 > 3), so
    // bands.back() is not reached while the list is empty.
    int lastRow = -100;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = left; x < picture.width(); ++x) {
            if (!take(picture.pixel(x, y)))
                continue;
            const CGRect pixel{static_cast<CGFloat>(x), static_cast<CGFloat>(y), 1, 1};
            // The gap is counted from the last row that had a picked pixel: after row 20, row 23
            // still joins the band and row 24 opens a new one. Pixels on the same row share a band
            // however far apart they are.
            if (y - lastRow > 3)
                bands.push_back(pixel);
            bands.back() = bands.back().unionWith(pixel);
            lastRow = y;
        }
    return bands;
}

bool linkInk(const CoreGraphics::CGColor& c) {
    // Black, white and the greys between them have equal parts and give 0, so plain text and its
    // smoothed edges stay out.
    return c.blue - c.red > 0.25;
}
bool textInk(const CoreGraphics::CGColor& c) {
    // White adds up to 3 and black to 0, so this takes the darker half. Pure blue adds up to only
    // 1, which is why link ink has to be ruled out separately.
    return c.red + c.green + c.blue < 1.5 && !linkInk(c);
}
CGPoint centre(const CGRect& box) {
    return {box.midX(), box.midY()};
}

}  // namespace

// A tap on a link's drawn text asks the delegate about the link's address, read against the page's, as a
// tapped link. A tap on the page's other text or beside a link, a drag that begins on a link and a touch
// that stops the page gliding ask nothing.
TEST_F(WebViewTest, ATapOnALinksTextAsksTheDelegateAndNoOtherTouchDoes) {
    std::string html =
        "<p><a href=\"lien-he.html?tu=app\">Liên hệ</a> với chúng tôi</p>"
        "<p>Nghe nhạc mọi lúc, mọi nơi.</p><p><a href=\"https://lyravontel.vn/\">Trang chủ</a></p>";
    // These paragraphs make the page taller than the window, so that there is something to scroll
    // later, and put links further down.
    for (int i = 0; i < 30; ++i)
        html += "<p>Đoạn " + std::to_string(i) + ": <a href=\"doan.html\">tiếp</a></p>";
    auto window = make<UIWindow>(CGRect{0, 0, 320, 400});
    window->addSubview(web);
    web->loadHTMLString(html, Foundation::URL::fromString(stub->baseUrl() + "app/gioithieu.php?v=1.0"));
    ASSERT_TRUE(lvt::testing::waitFor([&] { return settled(); }, "the local page"));
    // With clicks refused the page stays loaded, so the points measured once below hold for all
    // the cases.
    log->followLinks = false;
    log->calls.clear();
    // Layout comes first so that the picture shows current positions. At scale 1 a pixel is a
    // point of the window, and so the middle of a band can be tapped as it is.
    const auto picture = [&] {
        window->layoutIfNeeded();
        return window->snapshot(1);
    };
    const auto page = picture();
    const auto links = bandsOf(*page, linkInk);
    // Band 0 is the plain text on the first link's line, so band 1 is the first line of the
    // paragraph without links.
    const auto text = bandsOf(*page, textInk);
    ASSERT_GE(links.size(), 2u);
    ASSERT_GE(text.size(), 2u);
    // Starting one column past the first link leaves the words that follow it as the topmost band.
    const auto besideTheFirstLink = bandsOf(*page, textInk, static_cast<int>(links[0].maxX()) + 1);
    ASSERT_FALSE(besideTheFirstLink.empty());

    // An empty address list means that the tap must ask nothing at all.
    struct Case {
        const char* what;
        CGPoint point;
        std::vector<std::string> addresses;
    } cases[] = {
        {"a relative link", centre(links[0]), {stub->baseUrl() + "app/lien-he.html?tu=app"}},
        {"a link with its own address", centre(links[1]), {"https://lyravontel.vn/"}},
        {"the text after a link", centre(besideTheFirstLink[0]), {}},
        {"a paragraph without links", centre(text[1]), {}},
        {"beside a link on its line", {links[1].maxX() + 30, links[1].midY()}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log->calls.clear();
        log->addresses.clear();
        // The tap itself succeeds in every case, on a link or not, so only the log tells whether a
        // link was hit.
        EXPECT_TRUE(TouchInjector::tap(c.point, window));
        EXPECT_EQ(log->addresses, c.addresses);
        // Comparing the number of calls as well catches a call that carries no address, such as a
        // "start".
        EXPECT_EQ(log->calls.size(), c.addresses.size());
        for (const auto& call : log->calls)
            EXPECT_EQ(call.rfind("link ", 0), 0u) << call;
    }

    // A flick that begins on a link scrolls the page, which glides on; the touch that stops it is no tap.
    log->calls.clear();
    EXPECT_TRUE(TouchInjector::pan(centre(links[0]), {{0, -15}, {0, -30}, {0, -45}, {0, -60}},
                                   TouchEnd::ended, window));
    EXPECT_GT(web->scrollView()->contentOffset().y, 0);
    EXPECT_TRUE(web->scrollView()->isDecelerating());
    // The page has moved, so the links are looked for again in a new picture. The second band is
    // used, as the first may be cut off by the top edge.
    const auto linksWhileGliding = bandsOf(*picture(), linkInk);
    ASSERT_GE(linksWhileGliding.size(), 2u);
    const CGPoint link = centre(linksWhileGliding[1]);
    EXPECT_TRUE(TouchInjector::tap(link, window));
    EXPECT_FALSE(web->scrollView()->isDecelerating());
    EXPECT_EQ(log->calls, std::vector<std::string>{});
    // The page now stands still under the same point, so the same tap counts as a click. The link
    // "doan.html", read against /app/gioithieu.php, gives /app/doan.html.
    EXPECT_TRUE(TouchInjector::tap(link, window));
    EXPECT_EQ(log->calls, std::vector<std::string>{"link /app/doan.html"});
    // The page came from a string and all clicks were refused, so nothing may have reached the
    // stub.
    EXPECT_EQ(stub->requestCount(), 0u);
}

// The view tree's dump prints the page's text whole on lines a reader takes in, and the page tells each
// link's words with a point on them that a tap takes to that link, on whichever line it lies.
TEST_F(WebViewTest, TheDumpPrintsThePageWholeAndEachLinkIsReachedAtItsPoint) {
    const std::string paragraph =
        "Nghe nhạc mọi lúc, mọi nơi: hàng triệu bài hát, video và lời bài hát, cùng bảng xếp hạng mới mỗi "
        "tuần, miễn phí cho mọi người nghe.";
    // The seventy letters cannot be broken at a space, which drives the second link onto a line
    // below the first, as the comparison of the points expects.
    std::string html = "<h1>Lyravontel</h1><p>" + paragraph +
                       "</p><p>Góp ý: <a href=\"lien-he.html\">Liên hệ</a> " + std::string(70, 'x') +
                       " <a href=\"https://lyravontel.vn/\">Trang chủ</a></p>";
    auto window = make<UIWindow>(CGRect{0, 0, 320, 400});
    window->addSubview(web);
    web->loadHTMLString(html, Foundation::URL::fromString(stub->baseUrl() + "app/gioithieu.php"));
    ASSERT_TRUE(lvt::testing::waitFor([&] { return settled(); }, "the local page"));
    window->layoutIfNeeded();

    std::vector<std::string> printed;
    std::string joined;
    std::istringstream dump(window->dump());
    for (std::string line; std::getline(dump, line);) {
        // The page's text follows "| " on its dump lines, and lines without that mark are passed
        // over. From "  | Liên hệ" the part after the bar and its space is kept: "Liên hệ".
        const auto bar = line.find("| ");
        if (bar == std::string::npos)
            continue;
        printed.push_back(line.substr(bar + 2));
        // Joining with single spaces undoes the wrapping, so the paragraph can be searched for as
        // it was written.
        joined += (joined.empty() ? "" : " ") + printed.back();
    }
    // Counted in UTF-16 units because the Vietnamese letters take several bytes each in UTF-8,
    // which would make the lines look too long.
    for (const auto& line : printed)
        EXPECT_LE(utf16Length(line), UIWebView::dumpColumns) << line;
    EXPECT_EQ(printed.front(), "Lyravontel");
    EXPECT_NE(joined.find(paragraph), std::string::npos) << joined;
    EXPECT_NE(joined.find(std::string(70, 'x') + " Trang chủ"), std::string::npos) << joined;
    EXPECT_GE(printed.size(), 5u) << "the paragraph and the long word on lines of their own";

    // The page has to stay the scroll view's first subview for this to find it; with another kind
    // of view there the cast gives null and the test ends.
    auto page = std::dynamic_pointer_cast<WebPageView>(web->scrollView()->subviews().front());
    ASSERT_TRUE(page);
    const auto links = page->links();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].words, "Liên hệ");
    EXPECT_EQ(links[1].words, "Trang chủ");
    EXPECT_GT(links[1].point.y, links[0].point.y) << "on a line below";
    log->followLinks = false;
    // A link's point is in the page's own coordinates. Converting it to no view gives window
    // coordinates, which the tap needs.
    for (const auto& link : links)
        EXPECT_TRUE(TouchInjector::tap(page->convertPointTo(link.point, nullptr), window));
    // The log was not cleared after the load, so this also shows that loading from a string adds
    // no address.
    EXPECT_EQ(log->addresses,
              (std::vector<std::string>{stub->baseUrl() + "app/lien-he.html", "https://lyravontel.vn/"}));
}

// A page's images come from its host, read against its address, and show at their place once loaded: at
// their own size, or at the tag's made smaller to fit the width. Images that do not load (not found, not
// a picture, another scheme) leave the page as it is without them.
TEST_F(WebViewTest, ImagesShowWhereTheyLoadAndOnesThatFailLeaveNoGap) {
    const auto png = [](const UIColor& colour, CGSize size) {
        return UIImagePNGRepresentation(*UIImage::filled(size, colour));
    };
    stub->addRoute(
        lvt::stub::Route::withBody("GET", "/pic/red.png", png(UIColor::red(), {40, 20}), 200, "image/png"));
    stub->addRoute(lvt::stub::Route::withBody("GET", "/pic/blue.png", png(UIColor::blue(), {100, 10}), 200,
                                              "image/png"));
    // The body is a proper red picture, so only the 404 status keeps it off the page, and drawing
    // it by mistake would spoil the comparison below.
    stub->addRoute(lvt::stub::Route::withBody("GET", "/pic/missing.png", png(UIColor::red(), {40, 20}), 404,
                                              "image/png"));
    // The reverse case: status and type promise a picture, but the bytes are not one.
    stub->addRoute(lvt::stub::Route::withBody("GET", "/app/text.png", "no picture", 200, "image/png"));
    const std::string text = "<p>Trên</p><p><img src=\"../pic/red.png\"></p>";
    const std::string end =
        "<p><img src=\"" + stub->baseUrl() + "pic/blue.png\" width=\"1000\"></p><p>Dưới</p>";
    // This page differs from loading.html only by the paragraph with the three failing images, so
    // equal pictures mean that this paragraph takes up no room. The third image has a file address
    // and so cannot be served by the stub.
    stub->addRoute(lvt::stub::Route::withBody(
        "GET", "/app/with-failures.html",
        text +
            "<p><img src=\"/pic/missing.png\"><img src=\"text.png\"><img src=\"file:///pic/red.png\"></p>" +
            end,
        200, "text/html"));
    stub->addRoute(lvt::stub::Route::withBody("GET", "/app/loading.html", text + end, 200, "text/html"));

    // Moves the web view into a new window, loads the page and returns the last snapshot taken
    // while waiting.
    const auto pictureOf = [&](const std::string& path) {
        auto window = make<UIWindow>(CGRect{0, 0, 320, 400});
        window->addSubview(web);
        log->calls.clear();
        web->loadRequest(Foundation::URLRequest(Foundation::URL::fromString(stub->baseUrl() + path).value()));
        std::shared_ptr<CoreGraphics::CGImage> picture;
        // Looks for a pixel of exactly this colour, which the plainly filled images provide.
        const auto shows = [&](const UIColor& colour) {
            for (int y = 0; y < picture->height(); ++y)
                for (int x = 0; x < picture->width(); ++x)
                    if (picture->pixel(x, y) == colour.cgColor())
                        return true;
            return false;
        };
        // The images are fetched by requests of their own after the page's source, so the wait is
        // for both colours to be drawn and not for the finish call. Each try lays out and draws
        // again.
        lvt::testing::waitFor(
            [&] {
                window->layoutIfNeeded();
                picture = window->snapshot(1);
                return shows(UIColor::red()) && shows(UIColor::blue());
            },
            "the page's pictures");
        return picture;
    };
    const auto loaded = pictureOf("app/loading.html");
    const auto withFailures = pictureOf("app/with-failures.html");
    // Shows that the images which fail were really asked for, and not merely passed over when the
    // page was read.
    for (const auto* path : {"/pic/missing.png", "/app/text.png"})
        EXPECT_TRUE(lvt::testing::pollFor(
            [&] {
                for (const auto& r : stub->requests())
                    if (r.path == path)
                        return true;
                return false;
            },
            path));
    for (int i = 0; i < 5; ++i)
        lvt::testing::pollFor([] { return true; }, "");
    ASSERT_EQ(withFailures->width(), loaded->width());
    for (int y = 0; y < loaded->height(); ++y)
        for (int x = 0; x < loaded->width(); ++x)
            ASSERT_EQ(withFailures->pixel(x, y), loaded->pixel(x, y)) << x << ", " << y;

    // The red picture at its own size at the left margin; the blue one as wide as the text.
    const auto boxOf = [&](const UIColor& colour) {
        CGRect box;
        bool found = false;
        for (int y = 0; y < loaded->height(); ++y)
            for (int x = 0; x < loaded->width(); ++x)
                if (loaded->pixel(x, y) == colour.cgColor()) {
                    const CGRect pixel{static_cast<CGFloat>(x), static_cast<CGFloat>(y), 1, 1};
                    // The first pixel replaces the box instead of joining it, so that the default
                    // box cannot stretch the result.
                    box = found ? box.unionWith(pixel) : pixel;
                    found = true;
                }
        return box;
    };
    const auto redBox = boxOf(UIColor::red()), blueBox = boxOf(UIColor::blue());
    EXPECT_EQ(redBox.origin.x, 16);
    EXPECT_EQ(redBox.size, (CGSize{40, 20}));
    EXPECT_EQ(blueBox.origin.x, 16);
    // The tag asks for 1000, but between margins of 16 only 288 is left. The height keeps the
    // picture's 100 to 10 shape: 10 * 288 / 100 = 28.8, and the tolerance of 1 allows for edges
    // that fall between pixels.
    EXPECT_NEAR(blueBox.size.width, 320 - 2 * 16, 1);
    EXPECT_NEAR(blueBox.size.height, 10 * (320 - 2 * 16) / 100.0, 1);
    EXPECT_GT(blueBox.minY(), redBox.maxY());
}

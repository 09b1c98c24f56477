#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/URL.h"
#include "service-stub/ServiceStub.h"
#include "support/TestSupport.h"
#include "uikit/UIWebView.h"

using namespace UIKit;

namespace {

struct PageLog : UIWebViewDelegate {
    std::vector<std::string> calls;
    std::optional<Foundation::NSError> error;
    bool followLinks = true;

    bool shouldStartLoadWith(UIWebView&, const std::optional<Foundation::URLRequest>& request,
                             UIWebViewNavigationType type) override {
        bool link = type == UIWebViewNavigationType::linkClicked;
        calls.push_back(std::string(link ? "link " : "load ") +
                        (request ? request->url().path() : "(no address)"));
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
        ASSERT_TRUE(stub->start());
        web = make<UIWebView>(CGRect{0, 0, 320, 400});
        log = std::make_shared<PageLog>();
        web->setDelegate(log);
    }
    void TearDown() override { stub->stop(); }

    Foundation::URLRequest aboutPage(const std::string& base) const {
        return Foundation::URLRequest(Foundation::URL::fromString(base + "app/gioithieu.php?v=1.0").value(),
                                      Foundation::URLRequest::CachePolicy::useProtocolCachePolicy, 60);
    }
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
    EXPECT_EQ(web->pageText().find("<p>"), std::string::npos);
    ASSERT_EQ(stub->requests().size(), 1u);
    EXPECT_EQ(stub->requests()[0].queryValue("v"), "1.0");
}

TEST_F(WebViewTest, ReportsFailureWhenTheConnectionIsRefused) {
    std::string base = stub->baseUrl();
    stub->stop();  // nothing listens on the port any more
    web->loadRequest(aboutPage(base));
    ASSERT_TRUE(lvt::testing::waitFor([&] { return settled(); }, "the failure"));

    EXPECT_EQ(log->calls, (std::vector<std::string>{"load /app/gioithieu.php", "start", "fail"}));
    ASSERT_TRUE(log->error);
    EXPECT_NE(log->error->code, 0);
    EXPECT_FALSE(web->pageSource());
}

TEST_F(WebViewTest, LinksAskTheDelegateAndMayBeKeptOut) {
    web->loadHTMLString("<p>Hi <a href=\"x\">there</a></p><script>document.write('no')</script>",
                        std::nullopt);
    ASSERT_TRUE(lvt::testing::waitFor([&] { return settled(); }, "the local page"));
    EXPECT_EQ(web->pageText(), "Hi there");

    log->followLinks = false;
    log->calls.clear();
    EXPECT_FALSE(web->simulateLinkClick(Foundation::URL::fromString(stub->baseUrl() + "app/gioithieu.php")));
    EXPECT_FALSE(web->simulateLinkClick(std::nullopt));
    EXPECT_EQ(log->calls, (std::vector<std::string>{"link /app/gioithieu.php", "link (no address)"}));
    EXPECT_EQ(web->pageText(), "Hi there");
    EXPECT_EQ(stub->requestCount(), 0u);
}

// The version check's answers.

#include <gtest/gtest.h>

#include "ServiceRequestsTestSupport.h"
#include "foundation/Bundle.h"
#include "service/UpgradeService.h"

namespace lvt {
namespace {

// Asks UpgradeService for the version check against the stub and compares the parsed answer, the
// request it sent and the error it passes on. Each test gets the bundle versions 2.1 and 57 from
// SetUp, which run into the query and into the version reported when the reply gives none. The
// bundle is shared by the process, so a test that needs another build number sets it before it
// calls `checkUpgrade`.
class UpgradeServiceTest : public testing::ServiceStubTest {
  protected:
    void SetUp() override {
        ServiceStubTest::SetUp();
        Foundation::Bundle::main().setInfoString("CFBundleShortVersionString", "2.1");
        Foundation::Bundle::main().setInfoString("CFBundleVersion", "57");
    }
};

TEST_F(UpgradeServiceTest, AnswersTakeOnlyMembersOfTheRightType) {
    // What an answer falls back to, member by member. The version is the installed one, with the
    // build number in brackets: 2.1 and 57 give "2.1(57)".
    const UpgradeInfo defaults{false, true, true, "2.1(57)", "", ""};
    struct Case {
        const char* reply;
        UpgradeInfo expected;
    } cases[] = {
        {R"({"isOld": true})", {true, true, true, "2.1(57)", "", ""}},
        {R"({"version": "3.0"})", {false, true, true, "3.0", "", ""}},
        {R"({"isOld": true, "forceUpgrade": false, "isAppstore": false, "version": "3.0",
             "urlUpgrade": "https://lyravontel.vn/app", "appId": "1234"})",
         {true, false, false, "3.0", "https://lyravontel.vn/app", "1234"}},
        {R"({"isOld": "true", "forceUpgrade": 0, "version": 3, "appId": null})", defaults},
        {"true", defaults},
        {R"(["isOld"])", defaults},
        {"{}", defaults},
    };
    // The same path is routed again in each round, so the expectations hold only if the newest
    // route answers. The fourth reply has a string and a 0 for booleans, a number for the version
    // and null for the id: each is passed over, and the defaults remain.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        route("GET", "/api/upgrade.php", c.reply);
        auto task = UpgradeService::shared().checkUpgrade();
        ASSERT_TRUE(finish(task));
        ASSERT_TRUE(task.isSucceeded());
        EXPECT_EQ(task.result(), c.expected);
    }
    const auto log = stub->requests();
    ASSERT_FALSE(log.empty());
    // The raw target shows the escaping, with the brackets sent as %28 and %29; the next check
    // reads the same value decoded.
    EXPECT_EQ(log.back().target, "/api/upgrade.php?version=2.1%2857%29&device=ios");
    EXPECT_EQ(log.back().queryValue("version"), "2.1(57)");
}

TEST_F(UpgradeServiceTest, TheVersionTextOmitsAnEqualBuildNumber) {
    // Now both bundle values are "2.1", so the text is "2.1" and not "2.1(2.1)". The empty reply
    // makes the result carry this text.
    Foundation::Bundle::main().setInfoString("CFBundleVersion", "2.1");
    route("GET", "/api/upgrade.php", "{}");
    auto task = UpgradeService::shared().checkUpgrade();
    ASSERT_TRUE(finish(task));
    EXPECT_EQ(task.result().version, "2.1");
}

TEST_F(UpgradeServiceTest, FailuresPassTheLayersError) {
    stub->setFault("GET", "/api/upgrade.php*", lvt::stub::Fault::withStatus(503));
    auto task = UpgradeService::shared().checkUpgrade();
    ASSERT_TRUE(finish(task));
    ASSERT_TRUE(task.isFaulted());
    // The service hands on the error of the request layer unchanged: the domain names that layer,
    // and the code is the HTTP status.
    EXPECT_EQ(task.error()->domain, "FlexHttpRequest.get");
    EXPECT_EQ(task.error()->code, 503);
}

}  // namespace
}  // namespace lvt

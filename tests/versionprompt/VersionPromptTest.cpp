/*
 * Checks when the app would offer an update, with a stub server giving the store's reply and with
 * the installed version and the clock fixed. A test builds a reply with lookup(), installs it with
 * reply(), sets the waiting days and alert type on the shared prompt where it depends on them, and
 * runs check(), which waits for the lookup to end. The decision or the fault is then read from the
 * finished task, and the stub's request count tells whether the store was asked at all.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/BuildSettings.h"
#include "foundation/Bundle.h"
#include "foundation/Date.h"
#include "service-stub/ServiceStub.h"
#include "support/TestSupport.h"
#include "versionprompt/AppStoreVersionPrompt.h"

using namespace VersionPrompt;
using lvt::testing::waitFor;

namespace {

constexpr double kDecember10 = 1796889600;  // 2026-12-10T08:00:00Z

class VersionPromptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        stub = std::make_unique<lvt::stub::ServiceStub>(lvt::stub::ServiceStub::Options{});
        ASSERT_TRUE(stub->start());
        Foundation::BuildSettings::shared().set("app_store_lookup_url", stub->baseUrl() + "lookup");
        Foundation::BuildSettings::shared().set("app_store_id", "1234");
        Foundation::Bundle::main().setInfoString("CFBundleShortVersionString", "2.1");
        // The age of a release is measured from this moment, so the outcomes do not depend on the
        // day the tests run.
        Foundation::Date::setVirtualEpoch(kDecember10);
    }
    void TearDown() override { stub->stop(); }
    // Called repeatedly within a test, so the newest reply has to win over the earlier ones for
    // the same path.
    void reply(const std::string& body, int status = 200) {
        stub->addRoute(lvt::stub::Route::withBody("GET", "/lookup", body, status, "application/json"));
    }
    static std::string lookup(const std::string& version, const std::string& date) {
        return R"({"resultCount":1,"results":[{"version":")" + version +
               R"(","currentVersionReleaseDate":")" + date + R"("}]})";
    }
    // Returns the task only after the wait for its completion, so callers can go straight to its
    // result or fault.
    Tasks::Task<Decision> check(CheckType type = CheckType::immediately) {
        auto task = AppStoreVersionPrompt::shared().checkVersion(type);
        waitFor([&] { return task.isCompleted(); }, "the lookup");
        return task;
    }
    std::unique_ptr<lvt::stub::ServiceStub> stub;
};

}  // namespace

TEST_F(VersionPromptTest, APromptShowsForANewerVersionOutLongEnough) {
    struct Case {
        const char* version;
        const char* released;
        int days;
        AlertType alert;
        bool prompt;
    };
    // Against 2.1, version 2.10 is newer because 10 > 1, 2.1.0 is equal and 2.0.9 is older. With
    // one day to wait, a release on the 9th at 12:00 is 20 hours old and too fresh, while one on
    // the 8th at 12:00 is 44 hours old and prompts. An unreadable date, the alert type none or a
    // version with letters gives no prompt, yet the check still succeeds.
    const Case cases[] = {
        {"2.2", "2026-12-01T08:00:00Z", 0, AlertType::option, true},
        {"2.10", "2026-12-01T08:00:00Z", 0, AlertType::option, true},
        {"2.1.0", "2026-12-01T08:00:00Z", 0, AlertType::option, false},
        {"2.0.9", "2026-12-01T08:00:00Z", 0, AlertType::option, false},
        {"2.2", "2026-12-09T12:00:00Z", 1, AlertType::option, false},
        {"2.2", "2026-12-08T12:00:00Z", 1, AlertType::option, true},
        {"2.2", "not a date", 1, AlertType::option, false},
        {"2.2", "2026-12-01T08:00:00Z", 0, AlertType::none, false},
        {"2.2-beta", "2026-12-01T08:00:00Z", 0, AlertType::force, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.released);
        // Cleared each round, so that the single request counted below belongs to this case.
        stub->clearRequests();
        reply(lookup(c.version, c.released));
        auto& prompt = AppStoreVersionPrompt::shared();
        prompt.showAlertAfterCurrentVersionHasBeenReleasedForDays = c.days;
        prompt.alertType = c.alert;
        auto task = check();
        ASSERT_TRUE(task.isSucceeded());
        EXPECT_EQ(task.result().wouldPrompt, c.prompt);
        EXPECT_EQ(task.result().storeVersion, c.version);
        EXPECT_EQ(task.result().installedVersion, "2.1");
        ASSERT_EQ(stub->requests().size(), 1u);
        EXPECT_EQ(stub->requests()[0].queryValue("id"), "1234");
    }
}

TEST_F(VersionPromptTest, UnreadableRepliesAndFailuresFailTheCheck) {
    // In turn: broken JSON, no results, a version that is a number instead of a string, and a
    // sound reply spoiled only by its status of 500.
    for (const auto& [body, status] :
         std::vector<std::pair<std::string, int>>{{"{", 200},
                                                  {R"({"results":[]})", 200},
                                                  {R"({"results":[{"version":2}]})", 200},
                                                  {lookup("9.0", "2026-01-01T00:00:00Z"), 500}}) {
        SCOPED_TRACE(body);
        reply(body, status);
        auto task = check();
        EXPECT_TRUE(task.isFaulted());
    }
    stub->setFault("GET", "/lookup*", lvt::stub::Fault::drop());
    EXPECT_TRUE(check().isFaulted());
}

TEST_F(VersionPromptTest, NoLookupURLSendsNothingAndADailyCheckGoesOutOncePerDay) {
    reply(lookup("3.0", "2026-01-01T00:00:00Z"));
    AppStoreVersionPrompt::shared().showAlertAfterCurrentVersionHasBeenReleasedForDays = 0;
    EXPECT_TRUE(check(CheckType::daily).result().wouldPrompt);
    // The first daily check has used up this day, so the second completes without asking the store
    // and therefore has no store version to report.
    auto skipped = check(CheckType::daily);
    EXPECT_FALSE(skipped.result().wouldPrompt);
    EXPECT_EQ(skipped.result().storeVersion, std::nullopt);
    EXPECT_EQ(stub->requestCount(), 1u);

    Foundation::BuildSettings::shared().set("app_store_lookup_url", "");
    EXPECT_FALSE(check().result().wouldPrompt);
    EXPECT_EQ(stub->requestCount(), 1u);
    // Parts compare as numbers, so 10 beats 9 although "1.10" sorts before "1.9" as text. Absent
    // parts count as zero, which makes "1" equal to "1.0.0".
    EXPECT_EQ(AppStoreVersionPrompt::compareVersions("1.10", "1.9"), 1);
    EXPECT_EQ(AppStoreVersionPrompt::compareVersions("1", "1.0.0"), 0);
}

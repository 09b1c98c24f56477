// The plain client: any status delivers its body; cancellation and bad URLs fail the task. An action
// (a request whose reply is not read) fails under any status outside 2xx.

#include <gtest/gtest.h>

#include <algorithm>

#include "ServiceRequestsTestSupport.h"
#include "foundation/BuildSettings.h"
#include "foundation/Log.h"
#include "network/URLError.h"
#include "service/ServiceHttpClient.h"

namespace lvt {
namespace {

// Sends requests through ServiceHttpClient to the stub server that the fixture starts afresh for
// each test, then reads how their tasks ended. A test sets its routes and faults first, sends, and
// waits with `finish` before it looks at a result or an error. Besides single outcomes, the tests
// cover cancelling everything at once, handing a reply to an object that may be gone, and refusing
// a sign-in over plain http. The build settings are shared by the process, so the sign-in test
// puts back the default it replaces.
class ServiceHttpClientTest : public testing::ServiceStubTest {};

TEST_F(ServiceHttpClientTest, Outcomes) {
    route("GET", "/api/missing", "<html>không có</html>", 404);
    route("POST", "/api/slow", "{}");
    route("POST", "/api/refused", "<html>lỗi máy chủ</html>", 500);
    route("POST", "/api/moved", "", 302);
    route("POST", "/api/taken", "Thành công", 201);
    // The delay keeps the reply away long enough for the cancel to come first; without it the task
    // could succeed before it is cancelled.
    stub->setFault("POST", "/api/slow*", lvt::stub::Fault::delay(5));
    struct Case {
        const char* what;
        // A function rather than a ready request, so that each request is sent when its case's
        // turn comes and not while the table is built.
        std::function<ServiceHttpClient::Request()> send;
        bool cancelAtOnce;
        std::optional<std::string> text;  // none: fails with `code`
        long code;
    } cases[] = {
        {"any status delivers its body",
         [&] { return ServiceHttpClient::get(stub->apiBaseUrl() + "missing"); }, false,
         "<html>không có</html>", 0},
        {"a URL that does not parse", [] { return ServiceHttpClient::get("http://h.test/a b"); }, false,
         std::nullopt, Foundation::NSURLErrorBadURL},
        {"a cancelled request", [&] { return ServiceHttpClient::post(stub->apiBaseUrl() + "slow"); }, true,
         std::nullopt, Foundation::NSURLErrorCancelled},
        {"an action the service refused",
         [&] { return ServiceHttpClient::postAction(stub->apiBaseUrl() + "refused"); }, false, std::nullopt,
         HTTPClient::responseValidationFailed},
        {"an action answered with a redirect",
         [&] { return ServiceHttpClient::postAction(stub->apiBaseUrl() + "moved"); }, false, std::nullopt,
         HTTPClient::responseValidationFailed},
        {"an action the service took",
         [&] { return ServiceHttpClient::postAction(stub->apiBaseUrl() + "taken"); }, false, "Thành công", 0},
        {"an action that never reached the service",
         [] { return ServiceHttpClient::postAction("http://h.test/a b"); }, false, std::nullopt,
         Foundation::NSURLErrorBadURL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto request = c.send();
        // The cancel comes before `finish` starts to wait, so the task has to end with the
        // cancelled code and not with the delayed "{}".
        if (c.cancelAtOnce) {
            request.cancel();
        }
        ASSERT_TRUE(finish(request.task));
        // `text` picks the branch. The 404 case holds text, so the task must succeed with the HTML
        // body; the 500 and 302 actions hold none, so they must fail with
        // `responseValidationFailed`, while 201 lies inside 2xx and delivers its body.
        if (c.text) {
            ASSERT_TRUE(request.task.isSucceeded());
            EXPECT_EQ(request.task.result(), *c.text);
        } else {
            ASSERT_TRUE(request.task.isFaulted());
            EXPECT_EQ(request.task.error()->code, c.code);
        }
    }
}

TEST_F(ServiceHttpClientTest, CancelAllEndsEveryRunningRequest) {
    route("GET", "/api/slow*", "{}");
    // One pattern holds back both slow1 and slow2, so both requests are still running when
    // `cancelAll` is called.
    stub->setFault("GET", "/api/slow*", lvt::stub::Fault::delay(5));
    auto first = ServiceHttpClient::get(stub->apiBaseUrl() + "slow1");
    auto second = ServiceHttpClient::get(stub->apiBaseUrl() + "slow2");
    ServiceHttpClient::cancelAll();
    ASSERT_TRUE(finish(first.task));
    ASSERT_TRUE(finish(second.task));
    EXPECT_EQ(first.task.error()->code, Foundation::NSURLErrorCancelled);
    EXPECT_EQ(second.task.error()->code, Foundation::NSURLErrorCancelled);
}

TEST_F(ServiceHttpClientTest, AReplyReachesItsReceiverOnlyWhileItLives) {
    route("GET", "/api/home", "{}");
    struct Receiver {
        int replies = 0;
        void take(const Tasks::Task<std::string>&) { ++replies; }
    };
    // The two receivers differ in their lifetime: `kept` lives to the end of the test, `gone` is
    // dropped while its request is under way.
    auto kept = std::make_shared<Receiver>();
    auto gone = std::make_shared<Receiver>();
    // A weak pointer watches the receiver without adding an owner, so it expires as soon as the
    // last strong reference goes.
    const std::weak_ptr<Receiver> goneWatch = gone;
    int goneReplies = 0;
    auto first = ServiceHttpClient::get(stub->apiBaseUrl() + "home");
    first.deliverTo(kept, &Receiver::take);
    auto second = ServiceHttpClient::get(stub->apiBaseUrl() + "home");
    // The count lives outside the receiver, because a member of `gone` could not be read after the
    // reset. The lambda must not capture `gone` itself, or it would keep the receiver alive.
    second.deliverTo(gone, [&goneReplies](Receiver&, const Tasks::Task<std::string>&) { ++goneReplies; });
    gone.reset();
    EXPECT_TRUE(goneWatch.expired()) << "the request keeps its receiver alive";
    ASSERT_TRUE(testing::waitFor([&] { return kept->replies == 1; }, "the reply at the living receiver"));
    // The second task has to be over before the zero means anything; earlier it could just as well
    // mean that no reply had come yet.
    ASSERT_TRUE(finish(second.task));
    EXPECT_EQ(goneReplies, 0);
}

TEST_F(ServiceHttpClientTest, SignInGoesOverPlainHttpOnlyToAnAddressSetOnPurpose) {
    route("POST", "/api/user/login", R"({"code":200})");
    auto& settings = Foundation::BuildSettings::shared();
    // The fixture's SetUp wrote the stub's address with `set`, which counts as a choice made on
    // purpose. Reloading drops that override, as the assertion on `isOverridden` confirms.
    settings.reload();
    // Kept as a copy, since the `declare` below replaces this default and the last line of the
    // test needs the old value.
    const std::string declared = settings.get("api_base_url");
    ASSERT_FALSE(settings.isOverridden("api_base_url"));
    // The stub's plain address as the app's own default: nobody chose it.
    settings.declare({{"api_base_url", stub->apiBaseUrl()}});
    // Opened before the first sign-in, so the checks at the end cover the refused attempt as well
    // as the two that were sent.
    Foundation::LogCapture log;
    auto refused = ServiceHttpClient::signIn(HTTPClient::HTTPMethod::post, stub->apiBaseUrl() + "user/login",
                                             {{"password", "matkhau-01"}});
    ASSERT_TRUE(finish(refused.task));
    EXPECT_EQ(refused.task.error()->code, Foundation::NSURLErrorAppTransportSecurityRequiresSecureConnection);
    EXPECT_EQ(stub->requestCount(), 0u) << "nothing is sent";
    // Cancelling a request that was refused before it was sent must be harmless to the caller.
    EXPECT_NO_THROW(refused.cancel());

    // Set on purpose (as the configuration file, the environment or the command line would): it goes,
    // and the log says so once.
    settings.set("api_base_url", stub->apiBaseUrl());
    // Two sign-ins, so that a count of one below proves the warning is not repeated for each
    // request.
    for (int i = 0; i < 2; ++i) {
        auto sent = ServiceHttpClient::signIn(HTTPClient::HTTPMethod::post, stub->apiBaseUrl() + "user/login",
                                              {{"password", "matkhau-01"}});
        ASSERT_TRUE(finish(sent.task));
        EXPECT_TRUE(sent.task.isSucceeded());
    }
    const auto messages = log.messages("service");
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const auto& m) { return m.find("Signing in over plain http") == 0; }),
              1);
    // The log may hold neither the password, searched by its first letters, nor the address that
    // was signed in to.
    EXPECT_EQ(log.text().find("matkhau"), std::string::npos);
    EXPECT_EQ(log.text().find(stub->apiBaseUrl()), std::string::npos);
    settings.declare({{"api_base_url", declared}});
}

}  // namespace
}  // namespace lvt

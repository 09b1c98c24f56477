// The plain client: any status delivers its body; cancellation and bad URLs fail the task. An action
// (a request whose reply is not read) fails under any status outside 2xx.

#include <gtest/gtest.h>

#include "ServiceRequestsTestSupport.h"
#include "network/URLError.h"
#include "service/ServiceHttpClient.h"

namespace lvt {
namespace {

class ServiceHttpClientTest : public testing::ServiceStubTest {};

TEST_F(ServiceHttpClientTest, Outcomes) {
    route("GET", "/api/missing", "<html>không có</html>", 404);
    route("POST", "/api/slow", "{}");
    route("POST", "/api/refused", "<html>lỗi máy chủ</html>", 500);
    route("POST", "/api/moved", "", 302);
    route("POST", "/api/taken", "Thành công", 201);
    stub->setFault("POST", "/api/slow*", lvt::stub::Fault::delay(5));
    struct Case {
        const char* what;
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
        if (c.cancelAtOnce) {
            request.cancel();
        }
        ASSERT_TRUE(finish(request.task));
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
    stub->setFault("GET", "/api/slow*", lvt::stub::Fault::delay(5));
    auto first = ServiceHttpClient::get(stub->apiBaseUrl() + "slow1");
    auto second = ServiceHttpClient::get(stub->apiBaseUrl() + "slow2");
    ServiceHttpClient::cancelAll();
    ASSERT_TRUE(finish(first.task));
    ASSERT_TRUE(finish(second.task));
    EXPECT_EQ(first.task.error()->code, Foundation::NSURLErrorCancelled);
    EXPECT_EQ(second.task.error()->code, Foundation::NSURLErrorCancelled);
}

}  // namespace
}  // namespace lvt

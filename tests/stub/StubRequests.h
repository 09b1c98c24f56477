/*
 * Sends a request through the shared session and hands its asynchronous completion back as a plain
 * Reply, so that a test reads as straight-line code. The fixture starts a new stub before each
 * test body and holds it until the test ends, so get can be called at any point in that body.
 */
#pragma once
// Requests to a stub started on the sample catalogue, sent and answered on the main run loop.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "network/URLSession.h"
#include "service-stub/ServiceStub.h"
#include "support/TestSupport.h"

namespace stubtest {

struct Reply {
    int status = 0;
    std::string body;
    std::shared_ptr<const Foundation::HTTPURLResponse> response;
    std::optional<Foundation::NSError> error;
};

inline Reply get(const std::string& url, const std::vector<std::pair<std::string, std::string>>& headers = {},
                 const std::string& method = "GET", const std::string& body = "") {
    Foundation::URLRequest request(*Foundation::URL::fromString(url));
    request.setHTTPMethod(method);
    request.setHTTPBody(body);
    for (const auto& [name, value] : headers)
        request.setValue(value, name);
    std::optional<Reply> reply;
    Foundation::URLSession::shared()
        ->dataTask(
            request,
            [&](auto data, auto response, auto error) {
                // Without a response the status stays 0, and without data the body is empty; a
                // test tells these apart by response and error.
                reply = Reply{response ? response->statusCode() : 0, data.value_or(""), response, error};
            })
        ->resume();
    lvt::testing::waitFor([&] { return reply.has_value(); }, "the reply");
    return reply.value_or(Reply{});
}

class CatalogueStub : public ::testing::Test {
  protected:
    void SetUp() override {
        lvt::stub::ServiceStub::Options options;
        options.catalogue = lvt::testing::stubCatalogue();
        stub = std::make_unique<lvt::stub::ServiceStub>(options);
        // A failed start is fatal here, so the test body does not run.
        ASSERT_TRUE(stub->start());
    }
    std::unique_ptr<lvt::stub::ServiceStub> stub;
};

}  // namespace stubtest

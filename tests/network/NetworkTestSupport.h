/*
 * Starts a fresh stub before a test and stops it afterwards, and turns a data task's completion
 * callback into an Outcome that the test can look at. A test adds routes, then calls send, which
 * returns at once, or sendAndWait, which blocks until the completion has run.
 */
#pragma once
// A service stub on 127.0.0.1 for each test, and a recorder of data-task outcomes.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "foundation/RunLoop.h"
#include "foundation/URL.h"
#include "network/URLSession.h"
#include "service-stub/ServiceStub.h"
#include "support/TestSupport.h"

namespace lvt::testing {

struct Outcome {
    // Zero means that the other fields are not filled in yet. More than one would mean that a task
    // completed twice.
    int calls = 0;
    std::optional<std::string> data;
    std::shared_ptr<const Foundation::HTTPURLResponse> response;
    std::optional<Foundation::NSError> error;

    // Gives 0 for a task that has not ended as well as for one without an error, so look at calls
    // first.
    long code() const { return error ? error->code : 0; }
};

class StubTest : public ::testing::Test {
  protected:
    void SetUp() override {
        stub = std::make_unique<stub::ServiceStub>(stub::ServiceStub::Options{});
        ASSERT_TRUE(stub->start());
    }
    void TearDown() override { stub->stop(); }

    Foundation::URL url(const std::string& target) const {
        // The target is given without a leading slash, unlike a route's path, and must form a URL
        // that parses.
        return *Foundation::URL::fromString(stub->baseUrl() + target);
    }
    void route(const std::string& method, const std::string& path, std::string body, int status = 200) {
        stub->addRoute(stub::Route::withBody(method, path, std::move(body), status));
    }
    // Starts a data task and returns where its outcome will be.
    std::shared_ptr<Outcome> send(const std::shared_ptr<Foundation::URLSession>& session,
                                  const Foundation::URLRequest& request,
                                  std::shared_ptr<Foundation::URLSessionDataTask>* taskOut = nullptr) {
        // The completion shares ownership, so a late call still has somewhere to write if the test
        // has already returned.
        auto outcome = std::make_shared<Outcome>();
        auto task = session->dataTask(request, [outcome](auto data, auto response, auto error) {
            ++outcome->calls;
            outcome->data = std::move(data);
            outcome->response = std::move(response);
            outcome->error = std::move(error);
        });
        task->resume();
        if (taskOut != nullptr)
            *taskOut = task;
        return outcome;
    }
    std::shared_ptr<Outcome> sendAndWait(const Foundation::URLRequest& request,
                                         std::shared_ptr<Foundation::URLSession> session = nullptr) {
        auto outcome = send(session ? session : Foundation::URLSession::shared(), request);
        waitFor([&] { return outcome->calls > 0; }, "the request to end");
        return outcome;
    }

    std::unique_ptr<stub::ServiceStub> stub;
};

}  // namespace lvt::testing

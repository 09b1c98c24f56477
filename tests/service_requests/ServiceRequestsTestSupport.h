#pragma once
// The service stub with its sample catalogue for each test, the API base and static host pointed at
// it, and waiting for tasks.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/BuildSettings.h"
#include "foundation/RunLoop.h"
#include "service-stub/ServiceStub.h"
#include "service/model/UserEntity.h"
#include "support/TestSupport.h"
#include "tasks/Task.h"

namespace lvt::testing {

class ServiceStubTest : public ::testing::Test {
  protected:
    void SetUp() override {
        stub::ServiceStub::Options options;
        options.catalogue = lvt::testing::stubCatalogue();
        stub = std::make_unique<stub::ServiceStub>(options);
        ASSERT_TRUE(stub->start());
        auto& settings = Foundation::BuildSettings::shared();
        settings.set("api_base_url", stub->apiBaseUrl());
        settings.set("static_host", stub->baseUrl());
    }
    void TearDown() override { stub->stop(); }

    // Adds a route answering `body` for `method` and the raw path pattern `path`.
    void route(const std::string& method, const std::string& path, std::string body, int status = 200) {
        stub->addRoute(stub::Route::withBody(method, path, std::move(body), status));
    }

    template <class T>
    static bool finish(const Tasks::Task<T>& task, const std::string& what = "the task to end") {
        return waitFor([&] { return task.isCompleted(); }, what);
    }

    // Waits until the stub has logged `count` requests (its log fills on its own threads).
    bool waitForRequests(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (stub->requestCount() < count) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "timed out waiting for " << count << " requests at the stub";
                return false;
            }
            Foundation::RunLoop::main().runUntil([&] { return stub->requestCount() >= count; }, 0.005);
        }
        return true;
    }

    // A user whose profile is already merged, so that no profile request goes along.
    static std::shared_ptr<UserEntity> signedInUser(const std::string& id = "42",
                                                    const std::string& sid = "sid-42") {
        auto user = std::make_shared<UserEntity>();
        user->id = id;
        user->username = "nguoi.nghe";
        user->setSid(sid);
        user->isUpdated = true;
        return user;
    }

    std::unique_ptr<stub::ServiceStub> stub;
};

}  // namespace lvt::testing

#pragma once
// The service stub of the account tests, and the requests it received, read only once everything sent
// before has arrived.

#include <string>
#include <vector>

#include "service-stub/ServiceStub.h"
#include "service/ServiceHttpClient.h"
#include "service_requests/ServiceRequestsTestSupport.h"

namespace lvt::testing {

class AccountStubTest : public ServiceStubTest {
  protected:
    // What the stub received: a last request goes out on the same transfer worker after every earlier
    // one and is left out of the list once it has been answered.
    std::vector<stub::LoggedRequest> sent() {
        auto last = ServiceHttpClient::get(stub->apiBaseUrl() + "last");
        finish(last.task, "the last request");
        std::vector<stub::LoggedRequest> found;
        for (const auto& r : stub->requests()) {
            if (r.path != "/api/last") {
                found.push_back(r);
            }
        }
        return found;
    }
};

}  // namespace lvt::testing

// A request that fails for a reason other than the connection (the service's certificate, a reply over
// the size limit) says that reason in the log, whichever request layer sent it; the screens keep their
// one text for a failed load.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "network/URLError.h"
#include "network/URLSession.h"
#include "service-stub/ServiceStub.h"
#include "service/FlexHttpRequest.h"
#include "service/ServiceHttpClient.h"
#include "support/SelfSignedCertificate.h"
#include "support/TestSupport.h"

namespace lvt {
namespace {

// Each case sends the same URL through two request layers and expects both to fail, with the cause
// and the code in the log and nothing of the query.
TEST(FailureCause, ACertificateFailureAndAnOversizeReplyAreNamedInTheLog) {
    const auto folder = testing::testDataFolder();
    ASSERT_TRUE(testing::writeSelfSignedCertificate(folder / "cert.pem", folder / "key.pem"));
    struct Case {
        const char* name;
        // Two hooks, as the settings act at different times: the options are filled in before the
        // stub is made, the fault is set once it runs.
        std::function<void(stub::ServiceStub::Options&)> options;
        std::function<void(stub::ServiceStub&)> fault;
        long code;
        const char* cause;
    };
    const std::vector<Case> cases = {
        {"a certificate nobody vouches for",
         [&](auto& o) {
             // The certificate is signed with its own key, so no authority known to the client
             // stands behind it.
             o.certificate = folder / "cert.pem";
             o.privateKey = folder / "key.pem";
         },
         [](auto&) {}, Foundation::NSURLErrorServerCertificateUntrusted, "failed the certificate check"},
        {"a reply over the size limit", [](auto&) {},
         [](auto& s) {
             // One byte over the cap, the smallest body that must be refused. The empty method and
             // the star make the fault apply to every request.
             s.setFault("", "*",
                        stub::Fault::oversize(
                            static_cast<std::size_t>(Foundation::URLSession::maximumReplyBytes) + 1));
         },
         Foundation::NSURLErrorDataLengthExceedsMaximum, "larger than the size limit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stub::ServiceStub::Options options;
        options.catalogue = testing::stubCatalogue();
        c.options(options);
        stub::ServiceStub stub(options);
        ASSERT_TRUE(stub.start());
        c.fault(stub);
        // A new capture for each case, so a line logged for the one before cannot satisfy this
        // one.
        Foundation::LogCapture log;
        // The session id is there to be looked for: it must not turn up in any logged line.
        const std::string url = stub.apiBaseUrl() + "home?sid=secret-sid";

        auto plain = ServiceHttpClient::get(url).task;
        // Given up to 30 s, as a reply over the cap is a large body to transfer.
        ASSERT_TRUE(testing::waitFor([&] { return plain.isCompleted(); }, "the plain request", 30));
        ASSERT_TRUE(plain.isFaulted());
        EXPECT_EQ(plain.error()->code, c.code);
        auto json = FlexHttpRequest().get(url, FlexHttpRequest::defaultTimeout);
        ASSERT_TRUE(testing::waitFor([&] { return json.isCompleted(); }, "the JSON request", 30));
        // The error's code is not compared for this layer; it is looked for in the log line
        // instead.
        ASSERT_TRUE(json.isFaulted());

        const auto lines = log.messages("service");
        // True when a single line begins with the given words and also holds both the cause and
        // the code. Searching from position 0 and expecting 0 is a test of the beginning, so the
        // words further along a line do not count.
        const auto named = [&](const std::string& start) {
            for (const auto& line : lines)
                if (line.rfind(start, 0) == 0 && line.find(c.cause) != std::string::npos &&
                    line.find(std::to_string(c.code)) != std::string::npos)
                    return true;
            return false;
        };
        EXPECT_TRUE(named("A request failed: ")) << log.text();
        EXPECT_TRUE(named("request fail cause: ")) << log.text();
        for (const auto& line : lines) {
            EXPECT_EQ(line.find("secret-sid"), std::string::npos) << line;
            // Stricter than the search for the id: no query may be logged at all, whatever it
            // holds.
            EXPECT_EQ(line.find('?'), std::string::npos) << line;
        }
        stub.stop();
    }
}

}  // namespace
}  // namespace lvt

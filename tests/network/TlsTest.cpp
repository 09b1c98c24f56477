/*
 * Runs data tasks against stubs that serve https with a certificate made on the spot. The first
 * test leaves that certificate untrusted and expects the connection to fail. The second makes the
 * shared transfer engine trust it and then looks at redirects, one staying on https and one
 * leaving it. Both also check the stubs' request counts, because an error alone would not show
 * that nothing was sent.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "NetworkTestSupport.h"
#include "network/TransferEngine.h"
#include "support/SelfSignedCertificate.h"

using namespace Foundation;

namespace {

using lvt::testing::writeSelfSignedCertificate;

TEST(Tls, UntrustedCertificateFailsWithATlsError) {
    const auto folder = lvt::testing::testDataFolder();
    ASSERT_TRUE(writeSelfSignedCertificate(folder / "cert.pem", folder / "key.pem"));
    // With a certificate and key the stub speaks https. The check of its base URL below makes sure
    // of that, so the test cannot go by over plain http.
    lvt::stub::ServiceStub::Options options;
    options.certificate = folder / "cert.pem";
    options.privateKey = folder / "key.pem";
    lvt::stub::ServiceStub stub(options);
    ASSERT_TRUE(stub.start());
    ASSERT_EQ(stub.baseUrl().rfind("https://127.0.0.1:", 0), 0u);

    auto outcome = std::make_shared<lvt::testing::Outcome>();
    URLSession::shared()
        ->dataTask(*URL::fromString(stub.baseUrl() + "api/home"),
                   [outcome](auto data, auto, auto error) {
                       ++outcome->calls;
                       outcome->data = data;
                       outcome->error = error;
                   })
        ->resume();
    lvt::testing::waitFor([&] { return outcome->calls > 0; }, "the request to end");
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->domain, NSURLErrorDomain);
    EXPECT_EQ(outcome->error->code, NSURLErrorServerCertificateUntrusted);
    EXPECT_FALSE(outcome->data);
    EXPECT_EQ(stub.requestCount(), 0u) << "nothing is sent over an unverified connection";
}

// An https stub that the transfers trust, redirecting to a plain one and to itself.
TEST(Tls, ARedirectFromHttpsToPlainHttpIsRefusedAndNothingGoesThere) {
    const auto folder = lvt::testing::testDataFolder();
    ASSERT_TRUE(writeSelfSignedCertificate(folder / "cert.pem", folder / "key.pem"));
    // This has to come before the first transfer, since without it both cases would already fail
    // at the certificate.
    TransferEngine::shared().setTrustedCertificatesForTesting((folder / "cert.pem").string());
    lvt::stub::ServiceStub::Options secureOptions;
    secureOptions.certificate = folder / "cert.pem";
    secureOptions.privateKey = folder / "key.pem";
    lvt::stub::ServiceStub secure(secureOptions);
    lvt::stub::ServiceStub plain({});
    ASSERT_TRUE(secure.start());
    ASSERT_TRUE(plain.start());
    // Both stubs answer /new, so a redirect followed by mistake would succeed and be logged, not
    // fail for want of a route.
    for (auto* stub : {&secure, &plain})
        stub->addRoute(lvt::stub::Route::withBody("GET", "/new", "here"));
    const auto redirect = [](const std::string& path, const std::string& to) {
        lvt::stub::Route moved;
        moved.path = path;
        moved.status = 302;
        moved.body = "";
        moved.headers = {{"Location", to}};
        return moved;
    };
    secure.addRoute(redirect("/down", plain.baseUrl() + "new"));
    secure.addRoute(redirect("/along", secure.baseUrl() + "new"));
    struct Case {
        const char* path;
        // No value means that the body must arrive. The redirect within https is the control: it
        // shows that the trust and the redirects work, which leaves the change to http as the
        // reason for the other case's error.
        std::optional<long> error;
    } cases[] = {{"along", std::nullopt}, {"down", NSURLErrorAppTransportSecurityRequiresSecureConnection}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto outcome = std::make_shared<lvt::testing::Outcome>();
        URLSession::shared()
            ->dataTask(*URL::fromString(secure.baseUrl() + c.path),
                       [outcome](auto data, auto, auto error) {
                           ++outcome->calls;
                           outcome->data = data;
                           outcome->error = error;
                       })
            ->resume();
        ASSERT_TRUE(lvt::testing::waitFor([&] { return outcome->calls > 0; }, "the request to end"));
        if (c.error) {
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->code, *c.error);
        } else {
            EXPECT_FALSE(outcome->error);
            EXPECT_EQ(outcome->data, "here");
        }
    }
    // The count covers both cases, as the log is not cleared between them.
    EXPECT_EQ(plain.requestCount(), 0u) << "nothing goes over plain http";
}

}  // namespace

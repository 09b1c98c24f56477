#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>

#include "NetworkTestSupport.h"
#include "network/TransferEngine.h"

using namespace Foundation;

namespace {

// Writes a fresh self-signed certificate for 127.0.0.1 and its key: no authority vouches for it unless a
// test trusts it as its own authority.
bool writeSelfSignedCertificate(const std::filesystem::path& certificate, const std::filesystem::path& key) {
    EVP_PKEY* pkey = EVP_EC_gen("P-256");
    X509* x509 = X509_new();
    bool ok = pkey != nullptr && x509 != nullptr;
    if (ok) {
        ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
        X509_gmtime_adj(X509_getm_notBefore(x509), 0);
        X509_gmtime_adj(X509_getm_notAfter(x509), 3600);
        X509_set_pubkey(x509, pkey);
        X509_NAME* name = X509_get_subject_name(x509);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(x509, name);
        X509_set_version(x509, 2);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, x509, x509, nullptr, nullptr, 0);
        for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                         std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
            ok = ok && extension != nullptr && X509_add_ext(x509, extension, -1) == 1;
            X509_EXTENSION_free(extension);
        }
        ok = ok && X509_sign(x509, pkey, EVP_sha256()) > 0;
    }
    if (ok) {
        FILE* c = std::fopen(certificate.c_str(), "wb");
        FILE* k = std::fopen(key.c_str(), "wb");
        ok = c && k && PEM_write_X509(c, x509) &&
             PEM_write_PrivateKey(k, pkey, nullptr, nullptr, 0, nullptr, nullptr);
        if (c)
            std::fclose(c);
        if (k)
            std::fclose(k);
    }
    X509_free(x509);
    EVP_PKEY_free(pkey);
    return ok;
}

TEST(Tls, UntrustedCertificateFailsWithATlsError) {
    const auto folder = lvt::testing::testDataFolder();
    ASSERT_TRUE(writeSelfSignedCertificate(folder / "cert.pem", folder / "key.pem"));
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
    TransferEngine::shared().setTrustedCertificatesForTesting((folder / "cert.pem").string());
    lvt::stub::ServiceStub::Options secureOptions;
    secureOptions.certificate = folder / "cert.pem";
    secureOptions.privateKey = folder / "key.pem";
    lvt::stub::ServiceStub secure(secureOptions);
    lvt::stub::ServiceStub plain({});
    ASSERT_TRUE(secure.start());
    ASSERT_TRUE(plain.start());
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
    EXPECT_EQ(plain.requestCount(), 0u) << "nothing goes over plain http";
}

}  // namespace

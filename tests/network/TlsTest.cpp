#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <filesystem>

#include "NetworkTestSupport.h"

using namespace Foundation;

namespace {

// Writes a fresh self-signed certificate for 127.0.0.1 and its key: no authority vouches for it.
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
        ok = X509_sign(x509, pkey, EVP_sha256()) > 0;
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

}  // namespace

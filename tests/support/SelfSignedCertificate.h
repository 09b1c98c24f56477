/*
 * Makes a P-256 key, builds an X.509 certificate around it in memory, signs it with that same key
 * and writes both as PEM files. One flag carries success from step to step to a single exit, where
 * the OpenSSL objects are freed. When it returns false, the files may still exist, empty or in
 * part.
 */
#pragma once
// A self-signed certificate for a test's HTTPS stub (tests that include this link OpenSSL::Crypto).

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <utility>

namespace lvt::testing {

// Writes a fresh self-signed certificate for 127.0.0.1 and its key: no authority vouches for it unless a
// test trusts it as its own authority.
inline bool writeSelfSignedCertificate(const std::filesystem::path& certificate,
                                       const std::filesystem::path& key) {
    EVP_PKEY* pkey = EVP_EC_gen("P-256");
    X509* x509 = X509_new();
    bool ok = pkey != nullptr && x509 != nullptr;
    if (ok) {
        ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
        // Both times are offsets in seconds from now: valid at once, and for one hour.
        X509_gmtime_adj(X509_getm_notBefore(x509), 0);
        X509_gmtime_adj(X509_getm_notAfter(x509), 3600);
        X509_set_pubkey(x509, pkey);
        X509_NAME* name = X509_get_subject_name(x509);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // The issuer is a copy of the subject, so the subject's name has to be filled in first.
        X509_set_issuer_name(x509, name);
        // Versions count from zero: 2 stands for X.509 v3, the one that allows extensions.
        X509_set_version(x509, 2);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, x509, x509, nullptr, nullptr, 0);
        for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                         std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
            ok = ok && extension != nullptr && X509_add_ext(x509, extension, -1) == 1;
            // The certificate keeps its own copy of the extension, so this one is freed on each
            // turn.
            X509_EXTENSION_free(extension);
        }
        // The signature covers the fields and extensions set above, so it comes last.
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

}  // namespace lvt::testing

#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace nivolet::testing {

struct X509Deleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

// A throwaway certificate authority and a server certificate for 127.0.0.1 that it signed, made in memory
// when a test starts.
struct TestCertificates {
    std::unique_ptr<X509, X509Deleter> authority;
    std::unique_ptr<EVP_PKEY, KeyDeleter> authority_key;
    std::unique_ptr<X509, X509Deleter> server;
    std::unique_ptr<EVP_PKEY, KeyDeleter> server_key;

    static TestCertificates make();
    std::string authority_pem() const;
};

}  // namespace nivolet::testing

#include "support/linux/test_certificates.h"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace nivolet::testing {
namespace {

// Each certificate is valid from one day before it is made until one day after, so small clock
// differences do not reject it.
constexpr long kValidSeconds = 24L * 60 * 60;

std::unique_ptr<EVP_PKEY, KeyDeleter> new_key() {
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(EVP_EC_gen("P-256"));
    if (!key) throw std::runtime_error("key generation failed");
    return key;
}

void add_extension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The issuer given here is where keyid:always reads the authority's subject key identifier.
    // For this reason the authority must get its "hash" identifier before the server's extension
    // is added.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr) throw std::runtime_error("certificate extension refused");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

std::unique_ptr<X509, X509Deleter> new_certificate(const char* common_name, long serial, EVP_PKEY* key) {
    std::unique_ptr<X509, X509Deleter> certificate(X509_new());
    // Version value 2 means X.509 v3, the version that can carry extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -kValidSeconds);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValidSeconds);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name),
                               -1, -1, 0);
    return certificate;
}

}  // namespace

TestCertificates TestCertificates::make() {
    TestCertificates made;
    made.authority_key = new_key();
    made.authority = new_certificate("Nivolet test authority", 1, made.authority_key.get());
    // Issuer and subject are the same name, so the authority is self-signed.
    X509_set_issuer_name(made.authority.get(), X509_get_subject_name(made.authority.get()));
    add_extension(made.authority.get(), made.authority.get(), NID_basic_constraints, "critical,CA:TRUE");
    add_extension(made.authority.get(), made.authority.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    add_extension(made.authority.get(), made.authority.get(), NID_subject_key_identifier, "hash");
    if (X509_sign(made.authority.get(), made.authority_key.get(), EVP_sha256()) == 0)
        throw std::runtime_error("signing the authority failed");

    made.server_key = new_key();
    made.server = new_certificate("127.0.0.1", 2, made.server_key.get());
    // Chain building requires the server's issuer name to match the authority's subject.
    X509_set_issuer_name(made.server.get(), X509_get_subject_name(made.authority.get()));
    add_extension(made.server.get(), made.authority.get(), NID_basic_constraints, "critical,CA:FALSE");
    add_extension(made.server.get(), made.authority.get(), NID_subject_alt_name, "IP:127.0.0.1");
    add_extension(made.server.get(), made.authority.get(), NID_ext_key_usage, "serverAuth");
    add_extension(made.server.get(), made.authority.get(), NID_authority_key_identifier, "keyid:always");
    // The server certificate is signed with the authority's key, not its own.
    if (X509_sign(made.server.get(), made.authority_key.get(), EVP_sha256()) == 0)
        throw std::runtime_error("signing the server certificate failed");
    return made;
}

std::string TestCertificates::authority_pem() const {
    // BIO_get_mem_data points into the BIO's own buffer, so the bytes are copied into the string
    // before bio frees that buffer.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_X509(bio.get(), authority.get());
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace nivolet::testing

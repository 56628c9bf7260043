/*
 * Checks when TlsContext::ensureSelfSigned keeps the certificate it finds and when it makes a new
 * one. The first call fills in the paths of the certificate and key; the later steps overwrite the
 * certificate at that path, call again and compare the file's text, so they depend on the first
 * call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "LocalServerHarness.h"
#include "TlsContext.h"

namespace localserver {
namespace {

namespace fs = std::filesystem;
using testing::readText;

// A self-signed certificate that runs out after `secondsLeft`.
void writeCertificate(const fs::path& file, long secondsLeft) {
    // This key is never saved and is gone when the function returns, so the certificate written
    // here does not match the key file in the directory.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    ASSERT_TRUE(key && cert);
    // Versions are counted from zero, so 2 means X.509 v3.
    X509_set_version(cert.get(), 2);
    // Starting an hour back keeps the start before the end even for the expired case, which ends
    // 60 seconds ago.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), secondsLeft);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("old"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    // Signing comes last because the signature covers the fields set above. The call returns the
    // signature's length, hence the comparison with 0.
    ASSERT_GT(X509_sign(cert.get(), key.get(), EVP_sha256()), 0);
    std::unique_ptr<FILE, decltype(&std::fclose)> out(std::fopen(file.c_str(), "w"), std::fclose);
    ASSERT_TRUE(out);
    ASSERT_EQ(PEM_write_X509(out.get(), cert.get()), 1);
}

TEST(TlsContextTest, AKeptCertificateIsReusedUnlessItIsUnreadableOrAboutToExpire) {
    const fs::path dir = testing::tempDir();
    std::string cert;
    std::string key;
    std::string error;
    ASSERT_TRUE(TlsContext::ensureSelfSigned(dir.string(), cert, key, error)) << error;
    const std::string made = readText(cert);
    ASSERT_TRUE(TlsContext::ensureSelfSigned(dir.string(), cert, key, error)) << error;
    EXPECT_EQ(readText(cert), made) << "a good certificate is kept";

    const struct {
        const char* what;
        std::function<void()> damage;
    } cases[] = {
        {"not a certificate", [&] { std::ofstream(cert) << "garbage"; }},
        {"expires within the day", [&] { writeCertificate(cert, 3600); }},
        {"expired", [&] { writeCertificate(cert, -60); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.damage();
        // Read after the damage, so the check below proves that the damaged file itself was
        // replaced.
        const std::string damaged = readText(cert);
        ASSERT_TRUE(TlsContext::ensureSelfSigned(dir.string(), cert, key, error)) << error;
        EXPECT_NE(readText(cert), damaged);
        TlsContext context;
        EXPECT_TRUE(context.load(cert, key, error)) << error << ": the new certificate goes with the new key";
    }
    // 30 days are 2592000 seconds, well clear of the one-hour case above, so this certificate has
    // to stay.
    writeCertificate(cert, 30L * 24 * 3600);
    const std::string monthLeft = readText(cert);
    ASSERT_TRUE(TlsContext::ensureSelfSigned(dir.string(), cert, key, error)) << error;
    EXPECT_EQ(readText(cert), monthLeft);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace localserver

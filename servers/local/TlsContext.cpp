/*
 * Sets up the server's TLS context and can create the self-signed certificate and key for it.
 * ensureSelfSigned() fills in two file paths, reusing or writing the files, and load() takes such
 * a pair of paths and builds the SSL_CTX from them. Both report failure as false with a reason,
 * drawn from OpenSSL's error queue where the library failed. That queue outlives a call, so errors
 * that are handled here are also cleared here.
 */
#include "TlsContext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace localserver {

namespace {

// These deleters let unique_ptr release library objects and files on each early return. unique_ptr
// skips its deleter for null, so fclose is not called on a file that failed to open.
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct X509Free {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct FileClose {
    void operator()(FILE* file) const { std::fclose(file); }
};

bool fileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// A certificate kept in the state directory from an earlier run is reused while it has at
// least a day to run; one that cannot be read or is about to expire is made anew.
bool certificateStillGood(const std::string& certFile) {
    std::unique_ptr<FILE, FileClose> in(std::fopen(certFile.c_str(), "r"));
    if (!in) {
        return false;
    }
    std::unique_ptr<X509, X509Free> cert(PEM_read_X509(in.get(), nullptr, nullptr, nullptr));
    if (!cert) {
        // The failed read leaves entries in the error queue; left there, a later openSslError()
        // would report this harmless failure instead of its own.
        ERR_clear_error();
        return false;
    }
    time_t tomorrow = ::time(nullptr) + 24 * 60 * 60;
    // The comparison gives 1 for a later time, -1 for an earlier or equal one and 0 for an
    // unreadable one. A certificate with 23 hours left gives -1, so it is replaced, as is one
    // whose date cannot be read.
    return X509_cmp_time(X509_get0_notAfter(cert.get()), &tomorrow) > 0;
}

// The certificate is named as both issuer and subject because it signs itself. X509_add_ext stores
// a copy, so the extension made here is freed whether or not adding it worked.
bool addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!extension) {
        return false;
    }
    const bool added = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

std::unique_ptr<X509, X509Free> makeCertificate(EVP_PKEY* key) {
    std::unique_ptr<X509, X509Free> cert(X509_new());
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), static_cast<long>(::time(nullptr)));
    // Validity starts an hour in the past, so a client whose clock runs slightly behind does not
    // see a certificate from the future.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 365);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                               0);
    X509_set_issuer_name(cert.get(), name);
    // Clients match the host against the alternative names, so both loopback addresses are listed
    // beside the name. Signing comes last because the signature covers all the fields set before
    // it; it returns the signature's length, or 0 on failure.
    if (!addExtension(cert.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1") ||
        !addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        X509_sign(cert.get(), key, EVP_sha256()) == 0) {
        return nullptr;
    }
    return cert;
}

}  // namespace

// Reports the oldest queued error, usually the nearest to the cause, and drops the rest so that
// they cannot be taken for the result of a later call.
std::string openSslError() {
    const unsigned long code = ERR_get_error();
    if (code == 0) {
        return "unknown TLS error";
    }
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return text;
}

TlsContext::~TlsContext() {
    SSL_CTX_free(context_);
}

// The new context is built aside and replaces the old one only once certificate and key are
// accepted, so a failed load leaves the earlier context in use. Connections made from the old one
// hold their own reference to it.
bool TlsContext::load(const std::string& certFile, const std::string& keyFile, std::string& error) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context) {
        error = openSslError();
        return false;
    }
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    // A write may finish with only part of the data sent, and a retry may pass the same bytes from
    // another address, as happens when a send buffer has been reallocated.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (SSL_CTX_use_certificate_chain_file(context, certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context) != 1) {
        error = "cannot use " + certFile + " and " + keyFile + ": " + openSslError();
        SSL_CTX_free(context);
        return false;
    }
    SSL_CTX_free(context_);
    context_ = context;
    return true;
}

bool TlsContext::ensureSelfSigned(const std::string& dir, std::string& certFile, std::string& keyFile,
                                  std::string& error) {
    certFile = dir + "/local-cert.pem";
    keyFile = dir + "/local-key.pem";
    // Only the key's existence is checked here; whether it belongs to the certificate is tested by
    // load().
    if (fileExists(keyFile) && certificateStillGood(certFile)) {
        return true;
    }
    ::mkdir(dir.c_str(), 0700);
    std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_EC_gen("P-256"));
    if (!key) {
        error = "key generation failed: " + openSslError();
        return false;
    }
    std::unique_ptr<X509, X509Free> cert = makeCertificate(key.get());
    if (!cert) {
        error = "certificate generation failed: " + openSslError();
        return false;
    }
    // The key file is created readable by its owner only, before a byte is written to it.
    const std::string keyTemp = keyFile + ".tmp";
    const int keyFd = ::open(keyTemp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (keyFd < 0) {
        error = "cannot create " + keyTemp;
        return false;
    }
    std::unique_ptr<FILE, FileClose> keyOut(::fdopen(keyFd, "w"));
    const std::string certTemp = certFile + ".tmp";
    std::unique_ptr<FILE, FileClose> certOut(std::fopen(certTemp.c_str(), "w"));
    // No cipher is given, so the key is stored unencrypted and needs no passphrase to load. The
    // flushes bring out errors, such as a full disk, that buffered writes would hide until
    // closing.
    if (!keyOut || !certOut ||
        PEM_write_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
        PEM_write_X509(certOut.get(), cert.get()) != 1 || std::fflush(keyOut.get()) != 0 ||
        std::fflush(certOut.get()) != 0) {
        error = "cannot write the certificate files in " + dir;
        return false;
    }
    // Both files are closed before they are moved, so a final name refers to a finished file. The
    // rename stays within one directory and replaces an older file in a single step.
    keyOut.reset();
    certOut.reset();
    if (std::rename(keyTemp.c_str(), keyFile.c_str()) != 0 || std::rename(certTemp.c_str(), certFile.c_str()) != 0) {
        error = "cannot move the certificate files into place in " + dir;
        return false;
    }
    return true;
}

}  // namespace localserver

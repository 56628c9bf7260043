#pragma once

#include <string>

#include <openssl/ssl.h>

namespace localserver {

// The server side of TLS for the game port: one SSL_CTX with our certificate and key.
class TlsContext {
public:
    TlsContext() = default;
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    // False with a reason when the files cannot be used.
    bool load(const std::string& certFile, const std::string& keyFile, std::string& error);
    SSL_CTX* context() const { return context_; }

    // A self-signed certificate for localhost and 127.0.0.1 in dir ("local-cert.pem" and
    // "local-key.pem", the key readable by its owner only); files already there are reused unless
    // the certificate expires within a day.
    static bool ensureSelfSigned(const std::string& dir, std::string& certFile, std::string& keyFile,
                                 std::string& error);

private:
    SSL_CTX* context_ = nullptr;
};

std::string openSslError();

}  // namespace localserver

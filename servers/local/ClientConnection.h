#pragma once

#include <cstdint>
#include <string>

#include <openssl/ssl.h>

namespace localserver {

// One accepted game connection, plain or TLS, non-blocking. It owns its socket.
class ClientConnection {
public:
    // Full: reading stopped with `limit` bytes in the buffer; more may be waiting.
    enum class Status { Open, Closed, Full };

    // tls may be null for a plain connection.
    ClientConnection(uint64_t id, int fd, SSL_CTX* tls);
    ~ClientConnection();
    ClientConnection(const ClientConnection&) = delete;
    ClientConnection& operator=(const ClientConnection&) = delete;

    uint64_t id() const { return id_; }
    int fd() const { return fd_; }
    bool isTls() const { return ssl_ != nullptr; }

    // Appends the bytes that can be read now, until the buffer holds `limit`; Closed on end of
    // stream or an error.
    Status readAvailable(std::string& inbound, size_t limit);
    void queue(const std::string& bytes) { outbound_ += bytes; }
    Status flush();
    short pollEvents() const;
    bool hasPendingOutput() const { return !outbound_.empty(); }

    // One byte per write, so the peer sees frames cut at every byte.
    void setSplitWrites(bool split) { splitWrites_ = split; }
    void closeAfterFlush() { closeAfterFlush_ = true; }
    bool closingAfterFlush() const { return closeAfterFlush_; }

private:
    Status handshake();
    Status readPlain(std::string& inbound, size_t limit);
    Status readTls(std::string& inbound, size_t limit);
    // Bytes written, 0 when the socket would block, -1 on a failure.
    long writeSome(const char* data, size_t length);

    uint64_t id_;
    int fd_;
    SSL* ssl_ = nullptr;
    bool handshakeDone_ = false;
    bool tlsWantsWrite_ = false;
    std::string outbound_;
    bool splitWrites_ = false;
    bool closeAfterFlush_ = false;
};

}  // namespace localserver

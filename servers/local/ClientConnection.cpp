/*
 * Moves bytes between a non-blocking socket and memory buffers, with or without TLS. The owner
 * polls with pollEvents, calls readAvailable to collect input, and calls flush to send what queue
 * has stored. With TLS, both reading and flushing first push the handshake forward, and no
 * application data moves until it is done. Closed tells the owner to drop the connection; the
 * socket itself is closed in the destructor.
 */
#include "ClientConnection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <openssl/err.h>

namespace localserver {

ClientConnection::ClientConnection(uint64_t id, int fd, SSL_CTX* tls) : id_(id), fd_(fd) {
    if (tls) {
        ssl_ = SSL_new(tls);
        SSL_set_fd(ssl_, fd_);
        SSL_set_accept_state(ssl_);
    }
}

ClientConnection::~ClientConnection() {
    if (ssl_) {
        // OpenSSL treats a shutdown during an unfinished handshake as an error, so the close
        // notice is sent only after a completed one.
        if (handshakeDone_) {
            SSL_shutdown(ssl_);
        }
        SSL_free(ssl_);
    }
    ::close(fd_);
}

short ClientConnection::pollEvents() const {
    short events = POLLIN;
    // TLS may need to send handshake bytes while outbound_ is empty; without the second test poll
    // would not wake for them.
    if (!outbound_.empty() || tlsWantsWrite_) {
        events |= POLLOUT;
    }
    return events;
}

ClientConnection::Status ClientConnection::handshake() {
    const int result = SSL_do_handshake(ssl_);
    if (result == 1) {
        handshakeDone_ = true;
        tlsWantsWrite_ = false;
        return Status::Open;
    }
    const int error = SSL_get_error(ssl_, result);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
        // Cleared when TLS wants input, because a socket is usually writable and poll would
        // otherwise return at once, over and over.
        tlsWantsWrite_ = error == SSL_ERROR_WANT_WRITE;
        return Status::Open;
    }
    // The OpenSSL error queue belongs to the thread, so leftovers could make SSL_get_error
    // misjudge a later call on another connection.
    ERR_clear_error();
    return Status::Closed;
}

ClientConnection::Status ClientConnection::readPlain(std::string& inbound, size_t limit) {
    char chunk[16384];
    for (;;) {
        // Checked before recv, since asking for zero bytes returns 0 and would look like end of
        // stream.
        if (inbound.size() >= limit) {
            return Status::Full;
        }
        const ssize_t n = ::recv(fd_, chunk, std::min(sizeof chunk, limit - inbound.size()), 0);
        if (n > 0) {
            inbound.append(chunk, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) {
            return Status::Closed;
        }
        if (errno == EINTR) {
            continue;
        }
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? Status::Open : Status::Closed;
    }
}

ClientConnection::Status ClientConnection::readTls(std::string& inbound, size_t limit) {
    if (!handshakeDone_) {
        if (handshake() == Status::Closed) {
            return Status::Closed;
        }
        if (!handshakeDone_) {
            return Status::Open;
        }
    }
    char chunk[16384];
    for (;;) {
        // After Full, decrypted bytes may already wait inside OpenSSL, where poll on the socket
        // does not show them.
        if (inbound.size() >= limit) {
            return Status::Full;
        }
        const int n = SSL_read(ssl_, chunk, static_cast<int>(std::min(sizeof chunk, limit - inbound.size())));
        if (n > 0) {
            inbound.append(chunk, static_cast<size_t>(n));
            continue;
        }
        const int error = SSL_get_error(ssl_, n);
        if (error == SSL_ERROR_WANT_READ) {
            return Status::Open;
        }
        if (error == SSL_ERROR_WANT_WRITE) {
            tlsWantsWrite_ = true;
            return Status::Open;
        }
        ERR_clear_error();
        return Status::Closed;
    }
}

ClientConnection::Status ClientConnection::readAvailable(std::string& inbound, size_t limit) {
    return ssl_ ? readTls(inbound, limit) : readPlain(inbound, limit);
}

long ClientConnection::writeSome(const char* data, size_t length) {
    if (!ssl_) {
        for (;;) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
            // could end the process.
            const ssize_t n = ::send(fd_, data, length, MSG_NOSIGNAL);
            if (n >= 0) {
                return n;
            }
            if (errno == EINTR) {
                continue;
            }
            return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
        }
    }
    const int n = SSL_write(ssl_, data, static_cast<int>(length));
    if (n > 0) {
        tlsWantsWrite_ = false;
        return n;
    }
    const int error = SSL_get_error(ssl_, n);
    if (error == SSL_ERROR_WANT_WRITE || error == SSL_ERROR_WANT_READ) {
        tlsWantsWrite_ = error == SSL_ERROR_WANT_WRITE;
        return 0;
    }
    ERR_clear_error();
    return -1;
}

ClientConnection::Status ClientConnection::flush() {
    if (ssl_ && !handshakeDone_) {
        if (handshake() == Status::Closed) {
            return Status::Closed;
        }
        if (!handshakeDone_) {
            return Status::Open;
        }
    }
    size_t written = 0;
    while (written < outbound_.size()) {
        const size_t chunk = splitWrites_ ? 1 : outbound_.size() - written;
        const long n = writeSome(outbound_.data() + written, chunk);
        if (n < 0) {
            return Status::Closed;
        }
        if (n == 0) {
            break;
        }
        written += static_cast<size_t>(n);
    }
    // Bytes the socket did not take stay at the front for the next flush, so order is kept.
    outbound_.erase(0, written);
    // A requested close waits until the last queued byte has been handed over.
    if (outbound_.empty() && closeAfterFlush_) {
        return Status::Closed;
    }
    return Status::Open;
}

}  // namespace localserver

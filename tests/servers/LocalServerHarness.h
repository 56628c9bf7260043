#pragma once

// Starts the local servers' process and talks to it over loopback, as the app would.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include "FrameCodec.h"

namespace localserver::testing {

// Below the test process's own temporary directory, which goes when the process ends.
inline std::string tempDir() {
    std::string pattern = ::testing::TempDir() + "tamarack-local-XXXXXX";
    const char* dir = ::mkdtemp(pattern.data());
    return dir ? dir : "";
}

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline Json::Value parseJson(const std::string& text) {
    Json::Value value;
    std::istringstream in(text);
    Json::CharReaderBuilder builder;
    std::string errors;
    Json::parseFromStream(builder, in, &value, &errors);
    return value;
}

inline std::string urlEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out += '%';
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

struct HttpAnswer {
    int status = 0;
    Json::Value body;
};

inline HttpAnswer post(int port, const std::string& path, const std::string& form) {
    httplib::Client client("127.0.0.1", port);
    auto result = client.Post(path.c_str(), form, "application/x-www-form-urlencoded");
    if (!result) {
        return {};
    }
    return {result->status, parseJson(result->body)};
}

inline HttpAnswer get(int port, const std::string& path) {
    httplib::Client client("127.0.0.1", port);
    auto result = client.Get(path.c_str());
    if (!result) {
        return {};
    }
    return {result->status, parseJson(result->body)};
}

// The local servers' process on free loopback ports. Construct it, check ready(), use the ports
// or webServiceUrl(), switch faults while a session runs, read the collected events; the
// destructor stops the process and removes its files. A state directory given by the caller
// (players and certificate, kept across runs) is the caller's to remove.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> extraArgs = {}, std::string stateDir = {})
        : stateDir_(tempDir()), keptStateDir_(std::move(stateDir)) {
        logFile_ = stateDir_ + "/stderr.txt";
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        std::vector<std::string> args = {TAMARACK_SERVERS_DIR "/local/tamarack-local-servers", "--state-dir",
                                         serverStateDir()};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        // posix_spawn rather than fork: the tests may run a JVM, whose threads a forked child
        // could find holding locks.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The child starts with no signal blocked and the stop signals at their defaults, whatever
        // the test's thread has set.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGTERM);
        sigaddset(&defaults, SIGINT);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        if (stateDir_.empty() || ::posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), ::environ) != 0) {
            pid_ = -1;
        }
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (pid_ > 0) {
            readyLine_ = readLine(out[0], 10000);
        }
        ::close(out[0]);
        std::sscanf(readyLine_.c_str(), "READY http=%d game=%d tls=%d", &http_, &game_, &tls_);
    }

    ~ServerProcess() {
        stop();
        if (!stateDir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(stateDir_, ignored);
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Stops with SIGTERM and answers whether the process exited cleanly. One that has not
    // ended after ten seconds is killed, and did not exit cleanly.
    bool stop() {
        if (pid_ <= 0) {
            return exitedCleanly_;
        }
        ::kill(pid_, SIGTERM);
        int status = 0;
        bool exited = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
            if (ended == pid_) {
                exited = true;
                break;
            }
            if (ended < 0) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!exited) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        exitedCleanly_ = exited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return exitedCleanly_;
    }

    bool ready() const { return http_ > 0 && game_ > 0; }
    pid_t pid() const { return pid_; }
    const std::string& readyLine() const { return readyLine_; }
    int httpPort() const { return http_; }
    int gamePort() const { return game_; }
    int tlsPort() const { return tls_; }
    // The self-signed certificate of the TLS port, PEM, naming 127.0.0.1 and localhost.
    std::string certFile() const { return serverStateDir() + "/local-cert.pem"; }
    // Where the process keeps its players and certificate.
    std::string serverStateDir() const { return keptStateDir_.empty() ? stateDir_ + "/state" : keptStateDir_; }
    // The address to give the app as its web-service host.
    std::string webServiceUrl() const { return "http://127.0.0.1:" + std::to_string(http_); }

    // Switches of the running servers, as a form ("drop_pongs=1&reject_actions=2"): the game
    // server's drop_pongs, pong_delay_ms, reject_actions, reject_code, withhold_responses
    // (the next N actions are played but not answered), split_frames, envelope
    // (bare, always, alternate), foreign_table_frames, garbage_on_join (a kind of writeGarbage,
    // or empty), close_on_join; the web service's signin_result, signin_status, seat_result,
    // seat_status, seat_tls. True when every switch was taken.
    bool setSwitches(const std::string& form) const { return post(http_, "/control/faults", form).status == 200; }
    // Each answers how many game connections it touched; no player id means all of them.
    int closeConnections(std::optional<uint64_t> playerId = std::nullopt) const {
        return control("/control/close", playerForm(playerId));
    }
    // A frame of another table: pb_table_state, pb_table_desc, pb_pocket_cards, pb_show_hand,
    // pb_sc_misdealt_hand, pb_sc_sng_rebuy or pb_sc_chat.
    int sendForeignFrame(const std::string& type, std::optional<uint64_t> playerId = std::nullopt) const {
        return control("/control/foreign_frame", "type=" + type + "&" + playerForm(playerId));
    }
    // Any message of the protocol in its text form, for example
    // sendMessage("pb_sc_dealer_chat", "table_id: 1 text: \"hi\""); -1 when it does not parse or
    // lacks a required field.
    int sendMessage(const std::string& type, const std::string& text,
                    std::optional<uint64_t> playerId = std::nullopt) const {
        return control("/control/send",
                       "type=" + urlEncode(type) + "&text=" + urlEncode(text) + "&" + playerForm(playerId));
    }
    // Wrong-protocol bytes: http (GET), post, head, connect, tls (TLS 1.0 client hello), sslv2,
    // socks (SOCKS4 to port 80), long_name (a type name of 256 bytes) or junk.
    int writeGarbage(const std::string& kind, std::optional<uint64_t> playerId = std::nullopt) const {
        return control("/control/garbage", "kind=" + kind + "&" + playerForm(playerId));
    }
    // Connections, tables with their players, the switches and counters of the game server.
    Json::Value status() const { return get(http_, "/control/status").body; }

    // The event-log records collected so far (from index `from` on), each an object of the
    // posted pairs.
    Json::Value events(size_t from = 0) const {
        return get(http_, "/clog/?from=" + std::to_string(from)).body["records"];
    }
    // The first record whose member `key` is `value`, waiting for it; null when none came.
    Json::Value waitForEvent(const std::string& key, const std::string& value, int timeoutMs = 5000) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        do {
            for (const Json::Value& record : events()) {
                if (record[key].asString() == value) {
                    return record;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < deadline);
        return Json::Value();
    }
    std::string log() const {
        std::ifstream in(logFile_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    static std::string playerForm(std::optional<uint64_t> playerId) {
        return playerId ? "player=" + std::to_string(*playerId) : "";
    }
    int control(const std::string& path, const std::string& form) const {
        const HttpAnswer answer = post(http_, path, form);
        return answer.status == 200 ? answer.body["connections"].asInt() : -1;
    }

    static std::string readLine(int fd, int timeoutMs) {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                continue;
            }
            char c;
            if (::read(fd, &c, 1) != 1) {
                break;
            }
            if (c == '\n') {
                return line;
            }
            line.push_back(c);
        }
        return line;
    }

    std::string stateDir_;
    std::string keptStateDir_;
    std::string logFile_;
    pid_t pid_ = -1;
    std::string readyLine_;
    int http_ = 0;
    int game_ = 0;
    int tls_ = 0;
    bool exitedCleanly_ = false;
};

struct Guest {
    uint64_t id = 0;
    std::string token;
};

// Signs a new guest in through the web service, as the app does at its first start.
inline Guest signInGuest(const ServerProcess& server) {
    const auto answer = post(server.httpPort(), "/api/guest_session/", "os=linux&client_app_id=2");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body["result"].asString(), "success");
    return {answer.body["profile"]["uid"].asUInt64(), answer.body["profile"]["auth_token"].asString()};
}

// Asks for a seat anywhere; the table id of the seat, 0 when none was given.
inline uint64_t playNow(const ServerProcess& server, const Guest& guest) {
    const auto answer = post(server.httpPort(), "/api/play_now/",
                             "uid=" + std::to_string(guest.id) + "&token=" + guest.token + "&client_app_id=2");
    EXPECT_EQ(answer.body["result"].asString(), "success");
    EXPECT_EQ(answer.body["port"].asInt(), server.gamePort());
    return answer.body["table_id"].asUInt64();
}

// A game connection speaking the framed protocol, optionally inside TLS checked against the
// server's own certificate.
class FrameClient {
public:
    FrameClient(int port, const std::string& trustedCert = "") {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (connected_ && !trustedCert.empty()) {
            context_ = SSL_CTX_new(TLS_client_method());
            SSL_CTX_load_verify_locations(context_, trustedCert.c_str(), nullptr);
            SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
            ssl_ = SSL_new(context_);
            SSL_set_fd(ssl_, fd_);
            SSL_set1_host(ssl_, "127.0.0.1");
            connected_ = SSL_connect(ssl_) == 1;
        }
    }
    ~FrameClient() {
        if (ssl_) {
            SSL_free(ssl_);
        }
        if (context_) {
            SSL_CTX_free(context_);
        }
        ::close(fd_);
    }

    bool connected() const { return connected_; }

    void send(const google::protobuf::Message& message) {
        std::string bytes;
        FrameCodec::appendFrame(message, bytes);
        if (ssl_) {
            SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
        } else {
            ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        }
    }

    // The next message for which `wanted` holds; others are skipped. Null on timeout or close.
    std::unique_ptr<google::protobuf::Message> waitFor(
        const std::function<bool(const google::protobuf::Message&)>& wanted, int timeoutMs = 5000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            DecodedFrame frame = FrameCodec::decode(buffer_.data(), buffer_.size());
            if (frame.status == DecodedFrame::Status::Error) {
                decodeError = frame.error;
                return nullptr;
            }
            if (frame.status == DecodedFrame::Status::Message) {
                frameNames.push_back(outerName());
                buffer_.erase(0, frame.consumed);
                received.push_back(frame.message->GetDescriptor()->full_name());
                if (wanted(*frame.message)) {
                    return std::move(frame.message);
                }
                continue;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0 || !readSome(static_cast<int>(left))) {
                return nullptr;
            }
        }
    }

    template <typename T>
    std::unique_ptr<T> waitForType(const std::function<bool(const T&)>& wanted = nullptr, int timeoutMs = 5000) {
        auto message = waitFor(
            [&](const google::protobuf::Message& m) {
                return m.GetDescriptor() == T::descriptor() && (!wanted || wanted(static_cast<const T&>(m)));
            },
            timeoutMs);
        return std::unique_ptr<T>(static_cast<T*>(message.release()));
    }

    // True when the server has closed the connection within the time.
    bool closedByPeer(int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!readSome(100) && eof_) {
                return true;
            }
        }
        return false;
    }

    // Type names of the messages received, envelopes opened; and of the frames as they came,
    // so "pb_sr_envelope" where the server wrapped one.
    std::vector<std::string> received;
    std::vector<std::string> frameNames;
    std::string decodeError;

private:
    // The type name of the whole frame at the start of the buffer.
    std::string outerName() const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(buffer_.data());
        const size_t length = (size_t{bytes[0]} << 24) | (size_t{bytes[1]} << 16) | (size_t{bytes[2]} << 8) | bytes[3];
        return buffer_.substr(4, length);
    }

    bool readSome(int timeoutMs) {
        if (eof_) {
            return false;
        }
        if (!ssl_ || SSL_pending(ssl_) == 0) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) {
                return false;
            }
        }
        char chunk[8192];
        const int n = ssl_ ? SSL_read(ssl_, chunk, sizeof chunk)
                           : static_cast<int>(::recv(fd_, chunk, sizeof chunk, 0));
        if (n <= 0) {
            eof_ = true;
            return false;
        }
        buffer_.append(chunk, static_cast<size_t>(n));
        return true;
    }

    int fd_ = -1;
    SSL_CTX* context_ = nullptr;
    SSL* ssl_ = nullptr;
    bool connected_ = false;
    bool eof_ = false;
    std::string buffer_;
};

// Checks when the test ends, however it ends, that the process stops cleanly on SIGTERM (under
// the sanitizers this also means it leaked nothing and broke no rule).
class CleanStop {
public:
    explicit CleanStop(ServerProcess& server) : server_(server) {}
    ~CleanStop() { EXPECT_TRUE(server_.stop()) << server_.log(); }

private:
    ServerProcess& server_;
};

}  // namespace localserver::testing

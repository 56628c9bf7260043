// What a bad client can cost the local servers' process: connections that idle, trickle, park
// partial frames or send huge bodies are cut off, and a well-formed client is served meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LocalServerHarness.h"
#include "base.pb.h"
#include "poker.pb.h"

namespace localserver {
namespace {

using testing::FrameClient;
using testing::Guest;
using testing::playNow;
using testing::ServerProcess;
using testing::signInGuest;

using Clock = std::chrono::steady_clock;

// A plain loopback connection that the test drives byte by byte.
class RawConnection {
public:
    explicit RawConnection(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }
    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // What the peer wrote until it closed, the time ran out or `enough` was read; `closed`
    // tells whether it closed.
    std::string readUntilClosed(int timeoutMs, const std::string& enough = "") {
        std::string text;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!closed_ && Clock::now() < deadline && (enough.empty() || text.find(enough) == std::string::npos)) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) {
                closed_ = true;
            } else {
                text.append(chunk, static_cast<size_t>(n));
            }
        }
        return text;
    }
    bool closed() const { return closed_; }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
};

pb_cs_connect joinMessage(const Guest& guest, uint64_t tableId) {
    pb_cs_connect connect;
    connect.set_player_id(guest.id);
    connect.set_user_name("");
    connect.set_table_id(tableId);
    connect.set_version(31);
    connect.set_message_id(1);
    connect.set_auth_token(guest.token);
    return connect;
}

// A guest signs in, joins a table and gets a pong for a ping: the whole of what a client does.
void expectAWellFormedClientIsServed(const ServerProcess& server) {
    const Guest guest = signInGuest(server);
    const uint64_t tableId = playNow(server, guest);
    FrameClient client(server.gamePort());
    ASSERT_TRUE(client.connected());
    client.send(joinMessage(guest, tableId));
    auto joined = client.waitForType<pb_sc_response>([](const pb_sc_response& r) { return r.message_id() == 1; });
    ASSERT_NE(joined, nullptr) << server.log();
    EXPECT_EQ(joined->response_code(), OKAY);
    pb_cs_ping ping;
    ping.set_id(42);
    client.send(ping);
    EXPECT_NE(client.waitForType<pb_sc_pong>([](const pb_sc_pong& p) { return p.id() == 42; }), nullptr);
}

// The first bytes of a frame whose body would be `bodyLength` long, and `sent` bytes of it.
std::string partialFrame(uint32_t bodyLength, size_t sent) {
    const std::string name = "pb_cs_ping";
    std::string bytes;
    auto appendLength = [&bytes](uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((value >> shift) & 0xff));
    };
    appendLength(static_cast<uint32_t>(name.size()));
    bytes += name;
    appendLength(bodyLength);
    bytes += std::string(sent, '\x08');
    return bytes;
}

// Under the sanitizers freed memory waits in quarantine and shadow memory grows with the heap,
// so the server's resident memory says nothing about its bounds there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kResidentMemoryTells = false;
#else
constexpr bool kResidentMemoryTells = true;
#endif
constexpr long kResidentSlackKiB = 32 * 1024;

// Resident memory of a process in KiB, from /proc.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

long counter(const ServerProcess& server, const std::string& name) {
    return server.status()["counters"][name].asInt64();
}

// A client's connect() returns once the kernel has the connection, before the server's loop has
// accepted it, so the count is waited for.
Json::ArrayIndex waitForOpenConnections(const ServerProcess& server, Json::ArrayIndex wanted) {
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    Json::ArrayIndex open = server.status()["connections"].size();
    while (open != wanted && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        open = server.status()["connections"].size();
    }
    return open;
}

TEST(LocalServersLimitsTest, AGameConnectionThatDoesNotJoinInTimeIsClosed) {
    ServerProcess server({"--join-timeout-ms", "300"});
    ASSERT_TRUE(server.ready()) << server.log();
    FrameClient idle(server.gamePort());
    ASSERT_TRUE(idle.connected());
    const auto start = Clock::now();
    EXPECT_TRUE(idle.closedByPeer(3000));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
    // A client that joins at once is not touched by the timeout.
    const Guest guest = signInGuest(server);
    FrameClient client(server.gamePort());
    client.send(joinMessage(guest, playNow(server, guest)));
    ASSERT_NE(client.waitForType<pb_sc_response>(), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    pb_cs_ping ping;
    ping.set_id(5);
    client.send(ping);
    EXPECT_NE(client.waitForType<pb_sc_pong>(), nullptr);
    EXPECT_EQ(counter(server, "join_timeouts"), 1);
}

TEST(LocalServersLimitsTest, ConnectionsBeyondTheCapAreToldSoAndClosed) {
    ServerProcess server({"--max-connections", "3"});
    ASSERT_TRUE(server.ready()) << server.log();
    std::vector<std::unique_ptr<FrameClient>> held;
    for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<FrameClient>(server.gamePort()));
    ASSERT_EQ(waitForOpenConnections(server, 3), 3u);

    FrameClient refused(server.gamePort());
    auto answer = refused.waitForType<pb_sc_response>();
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->response_code(), E_SERVICE_UNAVAILABLE);
    EXPECT_EQ(answer->response_msg(), "too many connections");
    EXPECT_TRUE(refused.closedByPeer(2000));
    EXPECT_EQ(counter(server, "connections_refused"), 1);

    // Once one of them goes, a client gets in again.
    held.pop_back();
    ASSERT_EQ(waitForOpenConnections(server, 2), 2u);
    expectAWellFormedClientIsServed(server);
}

TEST(LocalServersLimitsTest, PartialFramesAreBoundedPerConnectionAndInAll) {
    ServerProcess server({"--max-buffered-total", "200000"});
    ASSERT_TRUE(server.ready()) << server.log();
    const long residentBefore = residentKiB(server.pid());

    // Over the per-connection bound (64 KiB by default): closed at once.
    RawConnection greedy(server.gamePort());
    ASSERT_TRUE(greedy.send(partialFrame(1u << 20, 70000)));
    greedy.readUntilClosed(3000);
    EXPECT_TRUE(greedy.closed());
    EXPECT_EQ(counter(server, "frames_too_large"), 1);

    // Five under it, 60,000 bytes each: only three fit in the total, so two go.
    std::vector<std::unique_ptr<RawConnection>> parked;
    for (int i = 0; i < 5; ++i) {
        parked.push_back(std::make_unique<RawConnection>(server.gamePort()));
        ASSERT_TRUE(parked.back()->send(partialFrame(1u << 20, 60000)));
    }
    int closed = 0;
    for (auto& connection : parked) {
        connection->readUntilClosed(300);
        closed += connection->closed() ? 1 : 0;
    }
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(counter(server, "buffered_total_exceeded"), 2);
    expectAWellFormedClientIsServed(server);

    // The attack that held hundreds of megabytes: many connections each parking a 1 MiB frame.
    std::vector<std::unique_ptr<RawConnection>> attackers;
    for (int i = 0; i < 200; ++i) {
        attackers.push_back(std::make_unique<RawConnection>(server.gamePort()));
        attackers.back()->send(partialFrame(1u << 20, 1u << 20));
    }
    expectAWellFormedClientIsServed(server);
    if (kResidentMemoryTells) {
        EXPECT_LT(residentKiB(server.pid()) - residentBefore, kResidentSlackKiB) << "KiB more than before the attack";
    }
}

TEST(LocalServersLimitsTest, IdleAndTricklingHttpClientsDoNotKeepOthersWaiting) {
    ServerProcess server;
    ASSERT_TRUE(server.ready()) << server.log();
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 100; ++i) idle.push_back(std::make_unique<RawConnection>(server.httpPort()));
    // Slowloris: a request head begun and never finished, one byte now and then.
    std::vector<std::unique_ptr<RawConnection>> trickling;
    for (int i = 0; i < 20; ++i) {
        trickling.push_back(std::make_unique<RawConnection>(server.httpPort()));
        trickling.back()->send("POST /api/guest_session/ HTTP/1.1\r\nHost: 127.0.0.1\r\nX-");
    }
    const auto start = Clock::now();
    expectAWellFormedClientIsServed(server);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));

    // A byte every three seconds is too slow to keep a connection.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    int cut = 0;
    for (auto& connection : trickling) {
        connection->send("a");
        connection->readUntilClosed(1000);
        cut += connection->closed() ? 1 : 0;
    }
    EXPECT_EQ(cut, 20);
}

TEST(LocalServersLimitsTest, HugeBodiesAreRefusedBeforeTheyAreRead) {
    ServerProcess server;
    ASSERT_TRUE(server.ready()) << server.log();
    const long residentBefore = residentKiB(server.pid());
    for (const std::string type : {"application/octet-stream", "application/x-www-form-urlencoded"}) {
        for (int i = 0; i < 3; ++i) {
            RawConnection client(server.httpPort());
            ASSERT_TRUE(client.send("POST /clog/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type +
                                    "\r\nContent-Length: 104857600\r\n\r\n"));
            client.send(std::string(1 << 20, 'x'));
            const std::string answer = client.readUntilClosed(3000, "\r\n\r\n");
            EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << type << ": " << answer.substr(0, 80);
        }
    }
    // A chunked body has no length to refuse up front: it stops at the bound.
    RawConnection chunked(server.httpPort());
    chunked.send(
        "POST /clog/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
        "Transfer-Encoding: chunked\r\n\r\n");
    const std::string chunk = "100000\r\n" + std::string(0x100000, 'y') + "\r\n";
    for (int i = 0; i < 8 && chunked.send(chunk); ++i) {
    }
    const std::string answer = chunked.readUntilClosed(3000);
    EXPECT_TRUE(chunked.closed());
    EXPECT_EQ(answer.find("200 OK"), std::string::npos) << answer.substr(0, 80);
    if (kResidentMemoryTells) {
        EXPECT_LT(residentKiB(server.pid()) - residentBefore, kResidentSlackKiB) << "KiB more than before the bodies";
    }
    expectAWellFormedClientIsServed(server);
}

}  // namespace
}  // namespace localserver

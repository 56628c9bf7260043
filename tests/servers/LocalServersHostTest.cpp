// The web service answers only requests addressed to it by a loopback name: a page elsewhere
// that rebinds its own name to 127.0.0.1 still sends that name, and must learn nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LocalServerHarness.h"

namespace localserver {
namespace {

using testing::ServerProcess;
using Clock = std::chrono::steady_clock;

// The status stays 0 when the connection fails or the reply has no readable status line, so a dead
// server cannot match any status the test expects.
struct RawAnswer {
    int status = 0;
    std::string body;
};

// One request written as given (so the Host header is the test's to choose), read to the close.
RawAnswer exchange(int port, const std::string& head, const std::string& body = "") {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    RawAnswer answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return answer;
    }
    // The caller's head must end in CRLF but not in the blank line, because the last two headers
    // and the blank line are added here. Without "Connection: close" a server may hold the
    // connection open, and the read loop would then run to its five-second deadline.
    const std::string bytes = head + "Connection: close\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\n\r\n" + body;
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    std::string text;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // Each wait is at most 50 ms, so the deadline is checked again even when the server stays
        // silent.
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
            break;
        }
        text.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    // The minor version is matched but not stored, so "HTTP/1.1 421 ..." stores 421 as the only
    // value.
    std::sscanf(text.c_str(), "HTTP/1.%*d %d", &answer.status);
    // The body begins four bytes on, past the blank line. A reply cut off inside its head gives an
    // empty body.
    const size_t headEnd = text.find("\r\n\r\n");
    answer.body = headEnd == std::string::npos ? "" : text.substr(headEnd + 4);
    return answer;
}

struct Target {
    const char* method;
    const char* path;
    const char* form;
};

// Every kind of route: the identity stand-in, sign-in, the control channel, the collector and
// the avatar asset service's files.
const Target kTargets[] = {
    {"POST", "/identity/token", "network=facebook&user=pat"},
    {"POST", "/api/guest_session/", "os=linux&client_app_id=2"},
    {"GET", "/control/status", ""},
    {"GET", "/clog/?from=0", ""},
    {"POST", "/clog/", "event=probe"},
    {"GET", "/avatar-assets/Mobile_Avatars_v2/Avatar1/library.json", ""},
    {"GET", "/assets/probe.json", ""},
};

// The Host lines bring their own CRLFs, so a caller can send none, one or two of them.
RawAnswer request(int port, const Target& target, const std::string& hostLines) {
    return exchange(port,
                    std::string(target.method) + " " + target.path + " HTTP/1.1\r\n" + hostLines +
                        "Content-Type: application/x-www-form-urlencoded\r\n",
                    target.form);
}

TEST(LocalServersHostTest, OnlyLoopbackNamesAreAnsweredAndOthersLearnNothing) {
    const std::string assets = testing::tempDir();
    // The file gives the /assets/ target something to serve. The temporary stream closes at the
    // end of the statement, so the content is on disk before the server starts.
    std::ofstream(assets + "/probe.json") << "{\"result\":\"success\"}";
    ServerProcess server({"--asset-dir", assets});
    ASSERT_TRUE(server.ready()) << server.readyLine() << server.log();
    const std::string port = std::to_string(server.httpPort());

    const std::vector<std::string> loopbackHosts = {
        "127.0.0.1:" + port, "127.0.0.1", "127.1.2.3:" + port, "localhost:" + port, "LocalHost",
        "[::1]:" + port,     "[::1]",
    };
    // Seven hosts times seven targets make 49 requests, and each host posts to /clog/ once. The
    // final event count relies on those seven posts.
    for (const std::string& host : loopbackHosts) {
        for (const Target& target : kTargets) {
            EXPECT_EQ(request(server.httpPort(), target, "Host: " + host + "\r\n").status, 200)
                << host << " " << target.path;
        }
    }

    // Taken after the loop above because that loop signs guests in too. From here on, only a
    // refused request that got through could advance the id.
    const testing::Guest before = testing::signInGuest(server);

    struct Refused {
        std::string hostLines;
        int status;
    };
    const std::vector<Refused> refused = {
        {"Host: evil.example\r\n", 421},
        {"Host: evil.example:" + port + "\r\n", 421},
        {"Host: localhost.evil.example:" + port + "\r\n", 421},
        {"Host: 127.0.0.1.evil.example\r\n", 421},
        {"Host: 127.0.0.1.nip.io:" + port + "\r\n", 421},
        {"Host: 2130706433:" + port + "\r\n", 421},
        {"Host: 127.0.0.256\r\n", 421},
        {"Host: 127.0.0.1:99999\r\n", 421},
        {"Host: 127.0.0.1:" + port + "x\r\n", 421},
        {"Host: [::1].evil.example\r\n", 421},
        {"Host: [::2]:" + port + "\r\n", 421},
        {"Host: 10.0.0.1:" + port + "\r\n", 421},
        {"Host: \r\n", 400},
        {"", 400},
        {"Host: 127.0.0.1:" + port + "\r\nHost: evil.example\r\n", 400},
        {"Host: evil.example\r\nHost: 127.0.0.1:" + port + "\r\n", 400},
    };
    for (const Refused& c : refused) {
        for (const Target& target : kTargets) {
            const RawAnswer answer = request(server.httpPort(), target, c.hostLines);
            EXPECT_EQ(answer.status, c.status) << c.hostLines << target.path;
            const Json::Value body = testing::parseJson(answer.body);
            EXPECT_EQ(body["result"].asString(), "err") << c.hostLines << target.path << ": " << answer.body;
            EXPECT_FALSE(body.isMember("token") || body.isMember("profile") || body.isMember("tables"))
                << c.hostLines << target.path << ": " << answer.body;
        }
    }

    // The refused requests signed no one in and logged no event.
    EXPECT_EQ(testing::signInGuest(server).id, before.id + 1);
    // One event for each loopback host, seven in all. The refused posts to /clog/ would raise the
    // number.
    EXPECT_EQ(server.events().size(), loopbackHosts.size());
    EXPECT_TRUE(server.stop());
    std::filesystem::remove_all(assets);
}

}  // namespace
}  // namespace localserver

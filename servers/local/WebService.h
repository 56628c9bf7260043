#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include <httplib.h>
#include <json/json.h>

#include "AvatarAssetService.h"
#include "EventCollector.h"
#include "EventLoop.h"
#include "GameServer.h"
#include "HostCheck.h"
#include "IdentityService.h"
#include "PlayerRegistry.h"
#include "WebSwitches.h"

namespace localserver {

struct WebServiceConfig {
    std::string bind = "127.0.0.1";
    uint16_t port = 0;
    std::string assetDir;
    std::string avatarDir;  // the asset service's avatars
    WebAnswers answers;
    // The social networks' stand-in; without one no social sign-in succeeds.
    IdentityService* identity = nullptr;
};

// The local web service: sign-in, seat requests naming the local game server, the event-log
// collector, optional asset files, the avatar asset service and the loopback-only control
// channel of the tests.
class WebService {
public:
    // What one client may hold: a worker for at most a second of silence, a body of 1 MiB.
    static constexpr size_t kWorkers = 128;
    static constexpr time_t kIdleTimeoutSeconds = 1;
    static constexpr size_t kRequestsPerConnection = 100;
    static constexpr size_t kMaxBodyBytes = 1u << 20;

    WebService(WebServiceConfig config, PlayerRegistry& registry, EventCollector& collector, EventLoop& loop,
               GameServer& game);

    bool listen(std::string& error);
    uint16_t port() const { return port_; }
    // Serves on the calling thread until stop().
    void serve();
    // Waits for serve() to take requests: a stop() before that would be lost.
    bool waitUntilServing(std::chrono::milliseconds timeout) const;
    void stop();

private:
    void limitWhatOneClientMayHold();
    void widenBacklog();
    void screenRequests();
    void routeSignIn();
    void routeIdentity();
    void routeSeats();
    void routeLobby();
    void routeCollector();
    void routeControl();
    void routeStackSwitch();
    void routeFallbacks();
    // True when the request is not one this service answers: addressed to another host, or to the
    // loopback-only paths from elsewhere. The refusal is then written.
    bool refusedBeforeRouting(const httplib::Request& request, httplib::Response& response) const;

    static void identityRefusal(const SignInError& error, httplib::Response& response);
    void signInAnswer(const IssuedSession& session, httplib::Response& response);
    // A sign-in with a social network's user id and token, which must be one the identity
    // service issued for that user on that network.
    void socialSignIn(SocialNetwork network, const std::string& userId, const std::string& token,
                      httplib::Response& response);
    // The player whose live session the request's "uid" and "token" name; empty, with the
    // error answer written, otherwise.
    std::optional<uint64_t> verifiedPlayer(const httplib::Request& request, httplib::Response& response) const;
    void seatAnswer(const httplib::Request& request, httplib::Response& response, bool byTable);
    // True when a switch made the request fail; the answer is then already written.
    bool answeredBySwitch(const std::string& result, int status, httplib::Response& response) const;
    Json::Value connectionDescription(uint64_t tableId, int seat) const;
    std::string publicHost() const;
    std::string baseUrl() const;

    // Runs work on the game server's loop and waits for its result; empty when the loop is gone.
    template <typename Work>
    auto onLoop(Work work) -> std::optional<decltype(work())> {
        using Result = decltype(work());
        auto promise = std::make_shared<std::promise<Result>>();
        std::future<Result> answer = promise->get_future();
        loop_.post([promise, work = std::move(work)] { promise->set_value(work()); });
        if (answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            return std::nullopt;
        }
        return answer.get();
    }

    WebServiceConfig config_;
    PlayerRegistry& registry_;
    EventCollector& collector_;
    EventLoop& loop_;
    GameServer& game_;
    WebSwitches switches_;
    AvatarAssetService avatars_;
    HostCheck hosts_;
    httplib::Server server_;
    uint16_t port_ = 0;
    int listeningSocket_ = -1;
};

}  // namespace localserver

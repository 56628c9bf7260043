/*
 * Serves the HTTP side of the local server: sign-in, seats, the lobby, event records, avatars and
 * a control channel for tests. A request is first screened by host and peer address, then handled
 * by its route on a pool thread. Handlers hand work on the game's state to onLoop(), and an empty
 * result from it becomes a 503. Many also take a copy of the test switches, which can replace the
 * real answer. The constructor registers the routes, listen() then binds the port, and serve()
 * runs until stop() is called from another thread.
 */
#include "WebService.h"

#include <sys/socket.h>

#include <chrono>
#include <thread>

#include <google/protobuf/text_format.h>

#include "DecimalText.h"
#include "FrameCodec.h"
#include "JsonResponse.h"
#include "ServerLog.h"

namespace localserver {

namespace {

bool parseId(const std::string& text, uint64_t& value) {
    return parseDecimal(text, UINT64_MAX, value);
}

// A missing player and an unreadable one both give no value, so "player=abc" acts just as if the
// parameter had been left out.
std::optional<uint64_t> optionalPlayer(const httplib::Request& request) {
    uint64_t id = 0;
    if (request.has_param("player") && parseId(request.get_param_value("player"), id)) {
        return id;
    }
    return std::nullopt;
}

// A message of the protocol from its type name and its text form, complete with every
// required field; null with the reason otherwise.
std::shared_ptr<google::protobuf::Message> messageFromText(const std::string& type, const std::string& text,
                                                           std::string& error) {
    std::shared_ptr<google::protobuf::Message> message = FrameCodec::newMessageOfType(type);
    if (!message) {
        error = "no message type " + type;
        return nullptr;
    }
    google::protobuf::TextFormat::Parser parser;
    // Without this the parser itself would reject a message with missing required fields. Letting
    // it through leaves that to the IsInitialized() test below, whose error can name the fields.
    parser.AllowPartialMessage(true);
    if (!parser.ParseFromString(text, message.get())) {
        error = "not the text form of " + type;
        return nullptr;
    }
    if (!message->IsInitialized()) {
        error = type + " lacks " + message->InitializationErrorString();
        return nullptr;
    }
    return message;
}

// What names the device a guest signs in from: its app signature ("guid"), else its device
// identifier ("d_id"); empty when it sends neither, and every such sign-in is a new guest.
std::string guestDeviceKey(const httplib::Request& request) {
    // The first non-empty value wins, so "guid" takes precedence. The parameter's name is part of
    // the key, which keeps guid=7 and d_id=7 two different guests.
    for (const char* name : {"guid", "d_id"}) {
        const std::string value = request.get_param_value(name);
        if (!value.empty()) {
            return std::string(name) + "=" + value;
        }
    }
    return "";
}

// Expects the numeric address of a peer, not a host name. It accepts the whole 127.x range, IPv6
// loopback, and IPv4 loopback in the mapped form that a dual-stack socket reports, such as
// ::ffff:127.0.0.1.
bool isLoopback(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

}  // namespace

// The parameter is moved from, so the later members read config_ instead. Members are initialised
// in the order the class declares them, so config_ has to be declared before switches_, avatars_
// and hosts_.
WebService::WebService(WebServiceConfig config, PlayerRegistry& registry, EventCollector& collector, EventLoop& loop,
                       GameServer& game)
    : config_(std::move(config)),
      registry_(registry),
      collector_(collector),
      loop_(loop),
      game_(game),
      switches_(config_.answers),
      avatars_(config_.avatarDir),
      hosts_(config_.bind) {
    limitWhatOneClientMayHold();
    screenRequests();
    routeSignIn();
    routeIdentity();
    routeSeats();
    routeLobby();
    routeCollector();
    routeControl();
    routeFallbacks();
    avatars_.route(server_);
}

void WebService::limitWhatOneClientMayHold() {
    // A connection holds a worker from its accept to its close: idle and slow ones must let
    // go soon, and there are enough workers that a few of them keep no one else waiting.
    server_.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    server_.set_keep_alive_timeout(kIdleTimeoutSeconds);
    server_.set_read_timeout(kIdleTimeoutSeconds, 0);
    server_.set_write_timeout(kIdleTimeoutSeconds, 0);
    server_.set_keep_alive_max_count(kRequestsPerConnection);
    // Refused on the declared length before the body is read; a chunked body stops there too.
    server_.set_payload_max_length(kMaxBodyBytes);
    // The listening socket is kept so that listen() can give it a real backlog.
    server_.set_socket_options([this](int socket) {
        // Setting this callback replaces the library's own socket options, so address reuse has to
        // be asked for here. It lets a restarted server bind its port while old connections are
        // still timing out.
        const int on = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        listeningSocket_ = socket;
    });
}

// Calling listen() again on a listening socket only changes its backlog. It must follow a
// successful bind, which is when the socket has been recorded; a negative value means there is
// none.
void WebService::widenBacklog() {
    // The library listens with a backlog of five: a burst of connections would see its SYNs
    // dropped and wait a second for each retry.
    if (listeningSocket_ >= 0) ::listen(listeningSocket_, SOMAXCONN);
}

// Must succeed before serve(). With port 0 the system picks a free port. Either way port_ receives
// the real one, which baseUrl() and the sign-in answers depend on. Connections arriving before
// serve() wait in the backlog.
bool WebService::listen(std::string& error) {
    if (config_.port == 0) {
        const int port = server_.bind_to_any_port(config_.bind);
        if (port <= 0) {
            error = "cannot listen for HTTP on " + config_.bind;
            return false;
        }
        port_ = static_cast<uint16_t>(port);
        widenBacklog();
        return true;
    }
    if (!server_.bind_to_port(config_.bind, config_.port)) {
        error = "cannot listen for HTTP on " + config_.bind + ":" + std::to_string(config_.port);
        return false;
    }
    port_ = config_.port;
    widenBacklog();
    return true;
}

// Blocks the calling thread until stop() is called, so it needs a thread of its own if the caller
// has other work.
void WebService::serve() {
    server_.listen_after_bind();
}

// Polls every millisecond against the steady clock, which changes to the system time do not
// affect. The running state is tested before the deadline, so a zero timeout still succeeds when
// the server is already up.
bool WebService::waitUntilServing(std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!server_.is_running()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void WebService::stop() {
    server_.stop();
}

std::string WebService::publicHost() const {
    return config_.bind == "0.0.0.0" ? "127.0.0.1" : config_.bind;
}

std::string WebService::baseUrl() const {
    return "http://" + publicHost() + ":" + std::to_string(port_);
}

// TLS is described only if the switch asks for it and the game has a TLS port; otherwise the plain
// port is given. An advertised port replaces the plain one alone: with game port 7000, TLS port
// 7443 and 9000 advertised, a plain answer names 9000 and a secure one 7443.
Json::Value WebService::connectionDescription(uint64_t tableId, int seat) const {
    const WebAnswers answers = switches_.current();
    const bool secure = answers.seatTls && game_.tlsPort() != 0;
    const uint16_t plainPort = answers.advertisedGamePort != 0 ? answers.advertisedGamePort : game_.gamePort();
    const uint16_t port = secure ? game_.tlsPort() : plainPort;
    Json::Value description(Json::objectValue);
    description["table_id"] = Json::UInt64(tableId);
    description["seat"] = std::to_string(seat);
    description["host"] = publicHost();
    description["port"] = port;
    description["secure"] = secure ? 1 : 0;
    description["mobile_host"] = publicHost();
    description["mobile_port"] = port;
    description["mobile_secure"] = secure ? 1 : 0;
    return description;
}

// True means the response is already written and the handler must return at once. A status other
// than 200 wins over a result: 503 together with "full" sends the 503 and ignores "full". Status
// 200 with an empty result means that nothing is switched.
bool WebService::answeredBySwitch(const std::string& result, int status, httplib::Response& response) const {
    if (status != 200) {
        sendError(response, status, "switched", "answered with this status by the test switch");
        return true;
    }
    if (result.empty()) {
        return false;
    }
    Json::Value body(Json::objectValue);
    body["result"] = result;
    body["message"] = "answered with this result by the test switch";
    sendJson(response, 200, body);
    return true;
}

// The common end of each successful sign-in. The logging fields lead back to this service's own
// /clog/ route, and the asset URL to its avatars, so listen() must have set port_ first.
void WebService::signInAnswer(const IssuedSession& session, httplib::Response& response) {
    Json::Value profile(Json::objectValue);
    profile["uid"] = Json::UInt64(session.playerId);
    profile["auth_token"] = session.authToken;
    profile["player_username"] = session.name;
    profile["logging_host"] = publicHost();
    profile["logging_path"] = "clog";
    profile["logging_port"] = port_;
    profile["mobile_asset_url"] = baseUrl() + AvatarAssetService::kBasePath;
    // An array is sent even when there is no game to return to. The reference points into profile,
    // so the game has to be appended before profile is copied into the body.
    Json::Value& active = profile["player_active_games"] = Json::Value(Json::arrayValue);
    if (auto game = registry_.activeGame(session.playerId)) {
        active.append(connectionDescription(game->tableId, game->seat));
    }
    Json::Value body(Json::objectValue);
    body["result"] = "success";
    body["profile"] = profile;
    sendJson(response, 200, body);
}

void WebService::routeSignIn() {
    server_.Post("/api/guest_session/", [this](const httplib::Request& request, httplib::Response& response) {
        const WebAnswers answers = switches_.current();
        // Tested before the registry is touched, so a switched answer creates no guest.
        if (answeredBySwitch(answers.signInResult, answers.signInStatus, response)) {
            return;
        }
        std::string error;
        const auto session = registry_.signInGuest(guestDeviceKey(request), error);
        if (!session) {
            // The detailed reason goes to the log, while the client gets a general message.
            serverLog("web: error: the guest could not be stored: %s", error.c_str());
            sendError(response, 503, "unavailable", "the player could not be stored");
            return;
        }
        serverLog("web: guest session for player %llu", static_cast<unsigned long long>(session->playerId));
        signInAnswer(*session, response);
    });
    // A Facebook sign-in names the Facebook user and its token; without them a stored session
    // is resumed by its own token.
    server_.Post("/api/check_mobile_session/", [this](const httplib::Request& request, httplib::Response& response) {
        const WebAnswers answers = switches_.current();
        if (answeredBySwitch(answers.signInResult, answers.signInStatus, response)) {
            return;
        }
        const std::string facebookId = request.get_param_value("fb_id");
        const std::string facebookToken = request.get_param_value("fb_token");
        // Either parameter alone is enough to choose Facebook. An id without its token is
        // therefore checked, and judged, as a Facebook sign-in and does not fall back to the
        // stored session.
        if (!facebookId.empty() || !facebookToken.empty()) {
            socialSignIn(SocialNetwork::Facebook, facebookId, facebookToken, response);
            return;
        }
        const auto session = registry_.resume(request.get_param_value("token"));
        if (!session) {
            // The HTTP status stays 200 here; the refusal is carried by the code in the body.
            sendError(response, 200, "invalid_session", "the session is not known to this service");
            return;
        }
        signInAnswer(*session, response);
    });
    struct SocialEndpoint {
        const char* path;
        SocialNetwork network;
        const char* idParam;
        const char* tokenParam;
    };
    for (const SocialEndpoint endpoint :
         {SocialEndpoint{"/api/google_session/", SocialNetwork::Google, "gplus_id", "gplus_code"},
          SocialEndpoint{"/api/yahoo_session/", SocialNetwork::Yahoo, "yh_id", "yh_token"}}) {
        // The endpoint is captured by value because the loop variable is gone by the time a
        // request arrives. Its pointers refer to string literals, which last as long as the
        // program.
        server_.Post(endpoint.path, [this, endpoint](const httplib::Request& request, httplib::Response& response) {
            const WebAnswers answers = switches_.current();
            if (answeredBySwitch(answers.signInResult, answers.signInStatus, response)) {
                return;
            }
            socialSignIn(endpoint.network, request.get_param_value(endpoint.idParam),
                         request.get_param_value(endpoint.tokenParam), response);
        });
    }
}

// The token is checked before the registry is asked, so a refused sign-in stores no player. Google
// and Yahoo requests come here directly, Facebook ones after their parameters have been
// recognised.
void WebService::socialSignIn(SocialNetwork network, const std::string& userId, const std::string& token,
                              httplib::Response& response) {
    if (!config_.identity) {
        sendError(response, 200, "unsupported_network", "this service has no identity service to ask");
        return;
    }
    std::string displayName;
    const TokenCheck check = config_.identity->verify(network, userId, token, &displayName);
    // Every outcome but Valid gets the same answer; which one it was appears only in the log.
    if (check != TokenCheck::Valid) {
        serverLog("web: %s sign-in refused: %s token", socialNetworkName(network), tokenCheckName(check));
        sendError(response, 200, "invalid_session", "the network's token is not valid for this user");
        return;
    }
    std::string error;
    // The network's name is part of the key, so user id 42 on two networks makes two separate
    // players. The display name was filled in by verify().
    const auto session = registry_.signInSocial(std::string(socialNetworkName(network)) + "=" + userId, displayName,
                                                error);
    if (!session) {
        serverLog("web: error: the %s player could not be stored: %s", socialNetworkName(network), error.c_str());
        sendError(response, 503, "unavailable", "the player could not be stored");
        return;
    }
    serverLog("web: %s session for player %llu", socialNetworkName(network),
              static_cast<unsigned long long>(session->playerId));
    signInAnswer(*session, response);
}

void WebService::routeIdentity() {
    // The stand-in for the networks' own sign-in: a named test user gets a token.
    server_.Post("/identity/token", [this](const httplib::Request& request, httplib::Response& response) {
        // The network is checked before the identity service, so a wrong name gets a 400 even
        // where no such service is configured.
        const auto network = socialNetworkNamed(request.get_param_value("network"));
        if (!network) {
            sendError(response, 400, "bad_network", "network must be facebook, google or yahoo");
            return;
        }
        if (!config_.identity) {
            sendError(response, 503, "unavailable", "no identity service");
            return;
        }
        SignInError error;
        const auto identity = config_.identity->signIn(*network, request.get_param_value("user"), error);
        // The token handed out here comes from the same identity object that socialSignIn() later
        // asks to verify it, so the two routes together make a complete sign-in.
        if (!identity) {
            identityRefusal(error, response);
            return;
        }
        Json::Value body(Json::objectValue);
        body["result"] = "success";
        body["network"] = socialNetworkName(identity->network);
        body["user_id"] = identity->userId;
        body["display_name"] = identity->displayName;
        body["avatar_url"] = baseUrl() + "/identity/avatars/" + identity->userId + ".png";
        body["token"] = identity->token;
        body["expires_at"] = Json::Int64(identity->expiresAt);
        serverLog("web: identity token for a %s test user", socialNetworkName(identity->network));
        sendJson(response, 200, body);
    });
}

// Separates a bad request (400) from a full store (507) and a failed write (503). The last two are
// also logged, because they concern the server's state and not just this caller's input.
void WebService::identityRefusal(const SignInError& error, httplib::Response& response) {
    switch (error.refusal) {
        case SignInRefusal::BadUserName: sendError(response, 400, "bad_user", error.message); return;
        case SignInRefusal::TooManyUsers:
            serverLog("web: identity token refused: %s", error.message.c_str());
            sendError(response, 507, "too_many_users", error.message);
            return;
        case SignInRefusal::NotStored:
            serverLog("web: error: an identity token could not be stored: %s", error.message.c_str());
            sendError(response, 503, "unavailable", error.message);
            return;
    }
}

// Shared by the seat routes. With byTable a table id is required; without it assignSeat() receives
// no table. The session is checked before the switches, so even a switched answer needs a valid
// player id and token.
void WebService::seatAnswer(const httplib::Request& request, httplib::Response& response, bool byTable) {
    const std::optional<uint64_t> player = verifiedPlayer(request, response);
    if (!player) {
        return;
    }
    const uint64_t playerId = *player;
    const WebAnswers answers = switches_.current();
    if (answeredBySwitch(answers.seatResult, answers.seatStatus, response)) {
        return;
    }
    std::optional<uint64_t> tableId;
    if (byTable) {
        uint64_t id = 0;
        // Zero is refused like a missing or unreadable id, so it cannot be used to mean "any
        // table".
        if (!parseId(request.get_param_value("table"), id) || id == 0) {
            sendError(response, 400, "bad_table", "the table id is missing or not a number");
            return;
        }
        tableId = id;
    }
    // Id and table are captured by value, so the work handed over does not depend on this
    // handler's local variables.
    const auto seat = onLoop([this, playerId, tableId] { return game_.assignSeat(playerId, tableId); });
    if (!seat) {
        sendError(response, 503, "unavailable", "the game server did not answer");
        return;
    }
    // Here the game did answer but gave no seat. Its own error code is passed on with HTTP status
    // 200, unlike the 503 above.
    if (!seat->ok) {
        sendError(response, 200, seat->error, "no seat could be given");
        return;
    }
    Json::Value body = connectionDescription(seat->tableId, seat->seat);
    body["result"] = "success";
    serverLog("web: player %llu seated at table %llu", static_cast<unsigned long long>(playerId),
              static_cast<unsigned long long>(seat->tableId));
    sendJson(response, 200, body);
}

// On failure the 401 is already written, so a caller only has to return. The id is parsed first,
// and the registry is asked only about a readable one; both failures get the same answer.
std::optional<uint64_t> WebService::verifiedPlayer(const httplib::Request& request, httplib::Response& response) const {
    uint64_t playerId = 0;
    if (!parseId(request.get_param_value("uid"), playerId) ||
        !registry_.verify(playerId, request.get_param_value("token"))) {
        sendError(response, 401, "invalid_token", "the player id and token do not match a session");
        return std::nullopt;
    }
    return playerId;
}

void WebService::routeLobby() {
    server_.Post("/api/lobby_tables/", [this](const httplib::Request& request, httplib::Response& response) {
        if (!verifiedPlayer(request, response)) {
            return;
        }
        const WebAnswers answers = switches_.current();
        if (answeredBySwitch(answers.lobbyResult, answers.lobbyStatus, response)) {
            return;
        }
        // The session check only decides who may ask. The player's id is not passed on, so the
        // list is not tailored to the caller.
        const auto tables = onLoop([this] { return game_.lobbyTables(); });
        if (!tables) {
            sendError(response, 503, "unavailable", "the game server did not answer");
            return;
        }
        Json::Value body(Json::objectValue);
        body["result"] = "success";
        body["tables"] = *tables;
        sendJson(response, 200, body);
    });
}

void WebService::routeSeats() {
    server_.Post("/api/request_seat/", [this](const httplib::Request& request, httplib::Response& response) {
        seatAnswer(request, response, true);
    });
    // These three paths are handled alike: none of them reads a "table" parameter, so one that is
    // sent is ignored.
    for (const char* path : {"/api/play_now/", "/api/auto_seat/", "/api/sit_n_go_config_register/"}) {
        server_.Post(path, [this](const httplib::Request& request, httplib::Response& response) {
            seatAnswer(request, response, false);
        });
    }
}

void WebService::routeCollector() {
    server_.Post("/clog/", [this](const httplib::Request& request, httplib::Response& response) {
        EventCollector::Record record;
        // Parameters may repeat in a request, but a record holds one value per name, so the last
        // one visited replaces those before it.
        for (const auto& [key, value] : request.params) {
            record[key] = value;
        }
        collector_.add(std::move(record));
        Json::Value body(Json::objectValue);
        body["result"] = "success";
        sendJson(response, 200, body);
    });
    // Without "from" the listing starts at 0, while an unreadable value is refused rather than
    // taken as 0. The count does not depend on "from", so it is not the number of records
    // returned.
    server_.Get("/clog/", [this](const httplib::Request& request, httplib::Response& response) {
        uint64_t from = 0;
        if (request.has_param("from") && !parseId(request.get_param_value("from"), from)) {
            sendError(response, 400, "bad_from", "from must be a record index");
            return;
        }
        Json::Value body(Json::objectValue);
        body["result"] = "success";
        body["count"] = Json::UInt64(collector_.count());
        body["records"] = collector_.list(static_cast<size_t>(from));
        sendJson(response, 200, body);
    });
    // An empty directory setting means that no assets are mounted. A directory that cannot be
    // mounted is only logged, and the rest of the service still starts.
    if (!config_.assetDir.empty() && !server_.set_mount_point("/assets", config_.assetDir)) {
        serverLog("web: the asset directory %s cannot be served", config_.assetDir.c_str());
    }
}

void WebService::routeControl() {
    server_.Get("/control/status", [this](const httplib::Request&, httplib::Response& response) {
        const auto status = onLoop([this] { return game_.status(); });
        if (!status) {
            sendError(response, 503, "unavailable", "the game server did not answer");
            return;
        }
        // The game's status is copied so that values known to the web side can be added before it
        // is sent.
        Json::Value body = *status;
        body["http_port"] = port_;
        body["event_records"] = Json::UInt64(collector_.count());
        body["web"] = switches_.toJson();
        sendJson(response, 200, body);
    });
    // Either every switch of a request is taken or none is.
    server_.Post("/control/faults", [this](const httplib::Request& request, httplib::Response& response) {
        // Web switches are changed on this copy, so returning early at a bad one leaves those in
        // force untouched.
        WebAnswers web = switches_.current();
        std::vector<std::pair<std::string, std::string>> game;
        for (const auto& [key, value] : request.params) {
            if (!WebSwitches::isSwitch(key)) {
                // Names that are not web switches are set aside unjudged; an unknown one is
                // refused later by applyFaultSwitch().
                game.emplace_back(key, value);
            } else if (!WebSwitches::apply(web, key, value)) {
                sendError(response, 400, "bad_switch", "unknown switch or bad value: " + key);
                return;
            }
        }
        const auto answer = onLoop([this, game] {
            // The same copy-then-commit is used for the game's switches. If the second of three is
            // bad, the copy is dropped with the first change in it, and "bad" carries the
            // offending name back to the handler.
            FaultSwitches faults = game_.faults();
            Json::Value result(Json::objectValue);
            for (const auto& [key, value] : game) {
                if (!applyFaultSwitch(faults, key, value)) {
                    result["bad"] = key;
                    return result;
                }
            }
            game_.faults() = faults;
            // Read back from the game after the change, so the answer shows the switches now in
            // force.
            result["faults"] = game_.status()["faults"];
            return result;
        });
        if (!answer) {
            sendError(response, 503, "unavailable", "the game server did not answer");
            return;
        }
        if (answer->isMember("bad")) {
            sendError(response, 400, "bad_switch", "unknown switch or bad value: " + (*answer)["bad"].asString());
            return;
        }
        // The web switches are committed last because the game's part can still fail. Setting them
        // earlier would leave half of a refused request in force.
        switches_.set(web);
        Json::Value body(Json::objectValue);
        body["result"] = "success";
        body["faults"] = (*answer)["faults"];
        body["web"] = switches_.toJson();
        sendJson(response, 200, body);
    });
    // Registers a control route whose work returns the number of connections it reached, or a
    // negative number for an unknown kind of frame, which becomes a 400. This helper is gone once
    // routeControl() returns, so the handler keeps its own copy of the work; the request is copied
    // as well.
    auto action = [this](const char* path, std::function<int(const httplib::Request&)> run) {
        server_.Post(path, [this, run](const httplib::Request& request, httplib::Response& response) {
            const auto connections = onLoop([run, request] { return run(request); });
            if (!connections) {
                sendError(response, 503, "unavailable", "the game server did not answer");
                return;
            }
            if (*connections < 0) {
                sendError(response, 400, "bad_request", "unknown kind of frame for " + request.path);
                return;
            }
            Json::Value body(Json::objectValue);
            body["connections"] = *connections;
            body["result"] = "success";
            sendJson(response, 200, body);
        });
    };
    action("/control/close", [this](const httplib::Request& r) { return game_.closeConnections(optionalPlayer(r)); });
    // The default type applies only when the parameter is absent; an empty "type" is passed on as
    // it is.
    action("/control/foreign_frame", [this](const httplib::Request& r) {
        return game_.sendForeignFrame(optionalPlayer(r),
                                      r.has_param("type") ? r.get_param_value("type") : "pb_table_state");
    });
    server_.Post("/control/send", [this](const httplib::Request& request, httplib::Response& response) {
        std::string error;
        // The text is parsed and checked before the game is involved, so a malformed message costs
        // the loop nothing. The shared pointer captured below keeps the message alive until the
        // work has finished with it.
        std::shared_ptr<google::protobuf::Message> message = messageFromText(request.get_param_value("type"),
                                                                             request.get_param_value("text"), error);
        if (!message) {
            sendError(response, 400, "bad_message", error);
            return;
        }
        const auto player = optionalPlayer(request);
        const auto connections = onLoop([this, message, player] { return game_.sendMessage(player, *message); });
        if (!connections) {
            sendError(response, 503, "unavailable", "the game server did not answer");
            return;
        }
        Json::Value body(Json::objectValue);
        body["connections"] = *connections;
        body["result"] = "success";
        sendJson(response, 200, body);
    });
    routeStackSwitch();
    action("/control/garbage", [this](const httplib::Request& r) {
        return game_.writeGarbage(optionalPlayer(r), r.has_param("kind") ? r.get_param_value("kind") : "junk");
    });
}

void WebService::routeStackSwitch() {
    // Bounded so that the table's sums of chips cannot overflow, however often it is used.
    constexpr uint64_t kMaxStack = 1000000000000ULL;
    server_.Post("/control/stack", [this](const httplib::Request& request, httplib::Response& response) {
        uint64_t playerId = 0;
        uint64_t stack = 0;
        // A player is required here, unlike the other control routes, where it may be left out.
        // Zero counts as missing.
        if (!parseId(request.get_param_value("player"), playerId) || playerId == 0) {
            sendError(response, 400, "bad_player", "player must be a player id");
            return;
        }
        // Zero chips is a valid stack and the bound itself is allowed, so 1000000000000 passes and
        // 1000000000001 is refused.
        if (!parseDecimal(request.get_param_value("stack"), kMaxStack, stack)) {
            sendError(response, 400, "bad_stack", "stack must be a number of chips up to " + std::to_string(kMaxStack));
            return;
        }
        const auto seated = onLoop([this, playerId, stack] { return game_.setStack(playerId, stack); });
        if (!seated) {
            sendError(response, 503, "unavailable", "the game server did not answer");
            return;
        }
        // The result has two layers: no value at all means that the game did not answer, while a
        // false value means that it did but found no seat for the player.
        if (!*seated) {
            sendError(response, 404, "not_seated", "the player has no seat at any table");
            return;
        }
        Json::Value body(Json::objectValue);
        body["result"] = "success";
        sendJson(response, 200, body);
    });
}

// Handled ends the request with the refusal already written; Unhandled lets it go on to the routes
// and mounted files.
void WebService::screenRequests() {
    // Before any route, the mount point of the asset files included.
    server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        return refusedBeforeRouting(request, response) ? httplib::Server::HandlerResponse::Handled
                                                       : httplib::Server::HandlerResponse::Unhandled;
    });
}

bool WebService::refusedBeforeRouting(const httplib::Request& request, httplib::Response& response) const {
    // Every client of ours speaks HTTP/1.1 and names the host once; a request that does not is
    // no one's we serve.
    if (request.get_header_value_count("Host") != 1) {
        sendError(response, 400, "bad_host", "a request names its host once");
        return true;
    }
    if (!hosts_.accepts(request.get_header_value("Host"))) {
        serverLog("web: refused a request addressed to another host");
        sendError(response, 421, "misdirected",
                  "this service answers requests addressed to a loopback name or its own address only");
        return true;
    }
    // The tests' switches and the identity stand-in (which signs in any named test user): only a
    // peer on this machine may touch them, whatever the bind address.
    const bool localOnly = request.path.rfind("/control/", 0) == 0 || request.path.rfind("/identity/", 0) == 0;
    // Judged by the address of the connected peer and not by the Host header, which the client
    // writes itself.
    if (localOnly && !isLoopback(request.remote_addr)) {
        sendError(response, 403, "forbidden", "the control channel answers loopback peers only");
        return true;
    }
    return false;
}

void WebService::routeFallbacks() {
    // Any path or method without a route gets a JSON error rather than an empty page.
    server_.set_error_handler([](const httplib::Request& request, httplib::Response& response) {
        // The library calls this handler for error statuses, including those a route set through
        // sendError(). A body that is already there is the specific answer and must not be
        // overwritten.
        if (!response.body.empty()) {
            return;
        }
        // A status of 0 means that none was chosen and is treated as 404. Other codes are named by
        // number, so an oversized body answered with 413 is reported as "http_413".
        const int status = response.status == 0 ? 404 : response.status;
        sendError(response, status, status == 404 ? "not_found" : "http_" + std::to_string(status),
                  "no service at " + request.method + " " + request.path);
    });
}

}  // namespace localserver

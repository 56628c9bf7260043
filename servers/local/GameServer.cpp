/*
 * Runs a poker server on one event loop: it accepts plain and TLS connections, decodes their
 * frames, and carries joins, pings and commands to the tables. Input flows from onSocketEvent
 * through readFrames, decodeFrames and dispatch to a handler, while tables report back through
 * callbacks such as tableChanged, which are broadcast to the sessions joined there. Sessions are
 * looked up by id in delayed work, and kill only marks one dead; reap erases it later, so
 * references stay usable during a callback. The fault switches in config_ alter replies along the
 * way, and the control methods at the end act on the same sessions and tables.
 */
#include "GameServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "FrameCodec.h"
#include "LobbyTables.h"
#include "ServerLog.h"
#include "TableMessages.h"
#include "base.pb.h"
#include "lobby.pb.h"
#include "poker.pb.h"

namespace localserver {

namespace {

// Kept per connection, so a message id is recognised as a resend while it is among the last 256
// acknowledged ones.
constexpr size_t kRememberedMessageIds = 256;
// Limits what a client can make the server open by naming new table ids; handleConnect and
// assignSeat both check it before calling tableFor.
constexpr size_t kMaxTables = 1000;
constexpr size_t kMaxChatLength = 500;
constexpr uint64_t kFirstBotId = 900000000000ULL;

// Uses the system clock, not a steady one, because pongs compare this value with the epoch time
// sent by the client.
uint64_t wallClockMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// A code can come from the rejectCode switch, which is a plain int, so a number outside the enum
// is shown as "?".
const char* codeName(int value) {
    return code_IsValid(value) ? code_Name(static_cast<::code>(value)).c_str() : "?";
}

}  // namespace

GameServer::GameServer(EventLoop& loop, PlayerRegistry& registry, GameServerConfig config)
    : loop_(loop), registry_(registry), config_(std::move(config)) {}

GameServer::~GameServer() {
    closeAll();
}

// Can be called again: the maps are empty by then and closed listeners are marked with -1.
void GameServer::closeAll() {
    // Tables first: their timers and callbacks refer to the sessions.
    tables_.clear();
    for (auto& [id, session] : sessions_) {
        loop_.unwatch(session.connection->fd());
    }
    sessions_.clear();
    for (int* fd : {&plainFd_, &tlsFd_}) {
        if (*fd >= 0) {
            loop_.unwatch(*fd);
            ::close(*fd);
            *fd = -1;
        }
    }
}

// Opens one non-blocking IPv4 listener. On a socket, bind or listen failure fd is left at -1 and
// error is filled in; boundPort is written only on success.
bool GameServer::openListener(uint16_t port, uint16_t& boundPort, int& fd, std::string& error) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Accepts numeric addresses only; a host name such as "localhost" is not resolved and ends
    // here.
    if (::inet_pton(AF_INET, config_.bind.c_str(), &address.sin_addr) != 1) {
        error = "not an IPv4 address: " + config_.bind;
        return false;
    }
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // SO_REUSEADDR lets a restarted server bind its port again while old connections still linger
    // in TIME_WAIT.
    if (fd >= 0) {
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0) {
        // The text is built before the descriptor is closed, since ::close could overwrite errno.
        error = "cannot listen on " + config_.bind + ":" + std::to_string(port) + ": " + std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        return false;
    }
    // With port 0 the system picks a free port, so the real number is read back from the socket.
    // status() reports it.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    boundPort = ntohs(address.sin_port);
    return true;
}

// Opens the plain port first and the TLS port only when configured. If the TLS half fails, the
// plain listener is already open and watched, and stays so until closeAll.
bool GameServer::listen(std::string& error) {
    if (!openListener(config_.gamePort, gamePort_, plainFd_, error)) {
        return false;
    }
    loop_.watch(plainFd_, POLLIN, [this](short) { acceptConnections(plainFd_, false); });
    if (!config_.tls) {
        return true;
    }
    // The certificate is loaded first, so a bad one opens no TLS port and the context is ready
    // before the first TLS client is accepted.
    if (!tls_.load(config_.certFile, config_.keyFile, error) ||
        !openListener(config_.tlsPort, tlsPort_, tlsFd_, error)) {
        return false;
    }
    loop_.watch(tlsFd_, POLLIN, [this](short) { acceptConnections(tlsFd_, true); });
    return true;
}

void GameServer::acceptConnections(int listenFd, bool tls) {
    // Takes every waiting connection in one go. The sockets do not block, so an empty queue makes
    // accept4 fail, which ends the round, as does any other error.
    for (;;) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        // Without TCP_NODELAY a small frame could be held back until earlier data is acknowledged.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (liveConnections() >= config_.limits.maxConnections) {
            refuseConnection(fd, tls);
            continue;
        }
        // Session ids count up and are not reused, unlike descriptors, which the system hands out
        // again. The callbacks below capture the id, so one that fires late finds no session
        // instead of a stranger's.
        const uint64_t id = nextSessionId_++;
        Session& session = sessions_[id];
        session.connection = std::make_unique<ClientConnection>(id, fd, tls ? tls_.context() : nullptr);
        ++counters_["connections"];
        serverLog("game: connection %llu opened (%s)", static_cast<unsigned long long>(id), tls ? "TLS" : "plain");
        loop_.watch(fd, POLLIN, [this, id](short revents) { onSocketEvent(id, revents); });
        // This timer is not cancelled by a join; closeUnlessJoined finds out when it fires whether
        // there is anything left to do.
        loop_.runAfter(config_.limits.joinTimeoutMs, [this, id] { closeUnlessJoined(id); });
    }
}

// Sessions killed but not yet reaped are still in the map. They are left out here, so they do not
// take up places under maxConnections.
size_t GameServer::liveConnections() const {
    size_t count = 0;
    for (const auto& [id, session] : sessions_) {
        count += session.dead ? 0 : 1;
    }
    return count;
}

void GameServer::refuseConnection(int fd, bool tls) {
    ++counters_["connections_refused"];
    serverLog("game: connection refused: %zu connections are open already", liveConnections());
    // A plain client reads why; a TLS one would first need a handshake the server will not spend.
    if (!tls) {
        // Message id 0, as no request is being answered. The frame is tried once without blocking
        // and the result ignored, because the socket is closed right after.
        pb_sc_response response;
        response.set_message_id(0);
        response.set_response_code(E_SERVICE_UNAVAILABLE);
        response.set_response_msg("too many connections");
        std::string frame;
        FrameCodec::appendFrame(response, frame);
        (void)::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    ::close(fd);
}

void GameServer::closeUnlessJoined(uint64_t sessionId) {
    auto it = sessions_.find(sessionId);
    // Nothing to do when the session is erased, already closing, or joined. A session replaced by
    // a newer one has joined cleared but is dead, so the second test covers it.
    if (it == sessions_.end() || it->second.dead || it->second.joined) {
        return;
    }
    ++counters_["join_timeouts"];
    kill(it->second, "no join in time");
}

void GameServer::onSocketEvent(uint64_t sessionId, short revents) {
    // The session may have been killed or erased by an earlier event of the same round, hence the
    // lookup by id and the test of dead.
    auto it = sessions_.find(sessionId);
    if (it == sessions_.end() || it->second.dead) {
        return;
    }
    Session& session = it->second;
    // Pending output goes first. flush can kill the session, and a dead one must be neither read
    // nor watched again.
    if (revents & POLLOUT) {
        flush(session);
        if (session.dead) {
            return;
        }
    }
    // Hang-ups and errors take the reading path too, so data that arrived before the close is
    // still decoded and the read then reports the end.
    if (revents & (POLLIN | POLLHUP | POLLERR)) {
        readFrames(session);
        if (session.dead) {
            return;
        }
    }
    if (!session.dead) {
        // A TLS handshake may need to write before any frame is queued.
        loop_.setEvents(session.connection->fd(), session.connection->pollEvents());
    }
}

// Alternates reading and decoding until the connection has no more to give. The session may be
// dead on return, so callers have to test it again.
void GameServer::readFrames(Session& session) {
    const size_t limit = config_.limits.maxBufferedBytes;
    for (;;) {
        const auto status = session.connection->readAvailable(session.inbound, limit);
        // Decoded before the status is looked at, so whole frames that came just ahead of a close
        // are still carried out.
        decodeFrames(session);
        if (session.dead) {
            return;
        }
        if (status == ClientConnection::Status::Closed) {
            kill(session, "closed by the peer");
            return;
        }
        // What is left after decoding belongs to one unfinished frame. At the limit there is no
        // room for the rest of it, so waiting would never complete it.
        if (session.inbound.size() >= limit) {
            ++counters_["frames_too_large"];
            serverLog("game: connection %llu holds %zu bytes of an unfinished frame; the limit is %zu",
                      static_cast<unsigned long long>(session.connection->id()), session.inbound.size(), limit);
            kill(session, "partial frame too large");
            return;
        }
        // Full with whole frames decoded: more may wait in the socket or the TLS layer.
        if (status != ClientConnection::Status::Full) {
            break;
        }
    }
    // Reading is the one place where inbound grows, so checking the total here is enough. This
    // session may itself be the one that gets killed.
    enforceBufferedTotal();
}

// Closes the session with the largest buffer until the total fits. With a limit of 100 and buffers
// of 70, 50 and 20, the total is 140; the 70 goes, and the remaining 70 fit.
void GameServer::enforceBufferedTotal() {
    for (;;) {
        size_t total = 0;
        Session* largest = nullptr;
        for (auto& [id, session] : sessions_) {
            total += session.inbound.size();
            // Dead sessions are skipped as victims. Their buffers were emptied by kill, so each
            // round lowers the total and the loop ends.
            if (!session.dead && (!largest || session.inbound.size() > largest->inbound.size())) {
                largest = &session;
            }
        }
        if (total <= config_.limits.maxBufferedTotal || !largest) {
            return;
        }
        ++counters_["buffered_total_exceeded"];
        kill(*largest, "partial frames of all connections over the limit");
    }
}

// Walks over the buffer with an offset and erases once at the end, instead of moving the remaining
// bytes after each frame.
void GameServer::decodeFrames(Session& session) {
    size_t offset = 0;
    // A handler can kill the session, which empties inbound, so dead is tested before the buffer
    // is touched with the old offset.
    while (!session.dead) {
        DecodedFrame frame = FrameCodec::decode(session.inbound.data() + offset, session.inbound.size() - offset);
        if (frame.status == DecodedFrame::Status::NeedMore) {
            break;
        }
        if (frame.status == DecodedFrame::Status::Error) {
            serverLog("game: connection %llu sent an undecodable stream: %s",
                      static_cast<unsigned long long>(session.connection->id()), frame.error.c_str());
            kill(session, "undecodable stream");
            return;
        }
        offset += frame.consumed;
        ++counters_["frames_received"];
        // The message owns its data, so it stays valid even when the handler clears inbound
        // through kill.
        dispatch(session, *frame.message);
    }
    // After a kill the buffer is empty and offset may exceed its size; erasing from position 0 is
    // still valid and simply removes nothing.
    session.inbound.erase(0, offset);
}

// Chooses the handler by the full type name, which is also what makes each static_cast correct. A
// known type that no handler takes is counted and dropped with the connection kept, whereas an
// undecodable stream closes it.
void GameServer::dispatch(Session& session, const google::protobuf::Message& message) {
    const std::string& name = message.GetDescriptor()->full_name();
    if (name == pb_cs_connect::descriptor()->full_name()) {
        handleConnect(session, static_cast<const pb_cs_connect&>(message));
    } else if (name == pb_cs_ping::descriptor()->full_name()) {
        handlePing(session, static_cast<const pb_cs_ping&>(message));
    } else if (name == pb_hp_cm_server::descriptor()->full_name()) {
        handleCommand(session, static_cast<const pb_hp_cm_server&>(message));
    } else {
        ++counters_["frames_ignored"];
        serverLog("game: connection %llu sent %s, which this server does not serve; ignored",
                  static_cast<unsigned long long>(session.connection->id()), name.c_str());
    }
}

// Checks the token, then the table, then whether this connection is already bound elsewhere, and
// only then replaces an older connection and takes a seat. A refused token closes the connection;
// the other refusals leave it open for another try within the join timeout.
void GameServer::handleConnect(Session& session, const pb_cs_connect& connect) {
    const uint32_t messageId = connect.message_id();
    // The token is checked and then forgotten: it never reaches a log line.
    if (!registry_.verify(connect.player_id(), connect.auth_token())) {
        ++counters_["joins_refused"];
        serverLog("game: connection %llu refused: player %llu did not present a token issued to it",
                  static_cast<unsigned long long>(session.connection->id()),
                  static_cast<unsigned long long>(connect.player_id()));
        respond(session, messageId, E_CREDENTIALS, "invalid credentials");
        // Set before flush, so the refusal is still written out and the connection closes once the
        // queue is empty.
        session.connection->closeAfterFlush();
        flush(session);
        return;
    }
    // Table id 0 is not valid. A table already open can be joined at the limit; only a new one is
    // refused.
    if (connect.table_id() == 0 || (!findTable(connect.table_id()) && tables_.size() >= kMaxTables)) {
        respond(session, messageId, E_INVALID, "no such table");
        return;
    }
    // Repeating the same join on the same connection passes this test and gets a new response and
    // snapshot.
    if (session.joined && (session.playerId != connect.player_id() || session.tableId != connect.table_id())) {
        respond(session, messageId, E_ALREADYLOGGEDIN, "this connection has joined another table");
        return;
    }
    // A newer connection of the same player at the same table replaces the older one.
    if (auto older = sessionOf(connect.player_id(), connect.table_id()); older && *older != session.connection->id()) {
        Session& old = sessions_.at(*older);
        // With joined cleared, reap does not count this session as a departure, so the replacement
        // does not show the player as disconnected.
        old.joined = false;
        kill(old, "replaced by a newer connection of the player");
    }
    HoldemTable& table = tableFor(connect.table_id());
    const std::string name = registry_.nameOf(connect.player_id()).value_or("Player");
    const bool observer = connect.has_is_observer() && connect.is_observer();
    // Stays -1 for an observer, who takes no seat and gets no active game.
    int seat = -1;
    if (!observer) {
        seat = table.seatPlayer(connect.player_id(), name, false);
        if (seat < 0) {
            respond(session, messageId, E_INVALID, "the table is full");
            return;
        }
        registry_.setActiveGame(connect.player_id(), ActiveGame{connect.table_id(), seat});
    }
    // Filled in only once the seating has worked, so a first join that fails leaves the session
    // unjoined and subject to the timeout. It must precede the response, because send addresses an
    // envelope with these ids.
    session.playerId = connect.player_id();
    session.tableId = connect.table_id();
    session.joined = true;
    ++counters_["joins"];
    serverLog("game: player %llu joined table %llu at seat %d", static_cast<unsigned long long>(session.playerId),
              static_cast<unsigned long long>(session.tableId), seat);
    respond(session, messageId, OKAY, "");
    // Comes after the successful response, so the client has accepted the join when the foreign
    // bytes arrive in place of the snapshot.
    if (!config_.faults.garbageOnJoin.empty()) {
        sendRaw(session, garbageBytes(config_.faults.garbageOnJoin));
    }
    sendTableSnapshot(session, table);
    // The snapshot is already queued and still goes out. The player is not reported to the table
    // as connected on this path.
    if (config_.faults.closeOnJoin) {
        session.connection->closeAfterFlush();
        flush(session);
        return;
    }
    // Done last, so updates caused by the connection reach the client after its snapshot. The
    // offer is repeated because rebuyOffered drops one made while the player had no session.
    if (!observer) {
        table.setConnected(session.playerId, true);
        table.repeatRebuyOffer(session.playerId);
    }
}

// Sends the description, then the state, then the player's own cards. The cards are added only for
// a player dealt into a hand that is not in the Waiting phase; an observer without a seat has no
// player entry and gets none.
void GameServer::sendTableSnapshot(Session& session, HoldemTable& table) {
    send(session, TableMessages::describe(table));
    const pb_table_state state = TableMessages::state(table);
    if (config_.faults.foreignTableFrames) {
        send(session, foreignState(state));
    }
    send(session, state);
    const SeatedPlayer* player = table.playerById(session.playerId);
    if (player && player->dealt && !player->hole.empty() && table.phase() != TablePhase::Waiting) {
        send(session, TableMessages::pocketCards(table, *player));
    }
}

void GameServer::handlePing(Session& session, const pb_cs_ping& ping) {
    ++counters_["pings"];
    if (config_.faults.dropPongs) {
        ++counters_["pongs_dropped"];
        return;
    }
    pb_sc_pong pong;
    pong.set_id(ping.id());
    // Taken when the ping is handled, so a pong held back by pongDelayMs still carries the time of
    // receipt.
    const uint64_t now = wallClockMs();
    pong.set_utc_epoch_millis(now);
    if (ping.has_utc_epoch_millis()) {
        // Both sides are made signed first, because the client's clock may be ahead: a ping
        // stamped 1250 handled at 1000 gives -250, where unsigned subtraction would wrap.
        pong.set_millis_diff(static_cast<int64_t>(now) - static_cast<int64_t>(ping.utc_epoch_millis()));
    }
    if (config_.faults.pongDelayMs == 0) {
        send(session, pong);
        return;
    }
    // The delayed send keeps the id and its own copy of the pong; the session may be erased before
    // the timer fires.
    const uint64_t sessionId = session.connection->id();
    loop_.runAfter(config_.faults.pongDelayMs, [this, sessionId, pong] {
        auto it = sessions_.find(sessionId);
        if (it != sessions_.end() && !it->second.dead) {
            send(it->second, pong);
        }
    });
}

// Runs a command once and answers it, using the message id to tell a resend from a new request. A
// command without an id is run each time.
void GameServer::handleCommand(Session& session, const pb_hp_cm_server& command) {
    const uint32_t messageId = command.message_id();
    std::string text;
    int code = OKAY;
    if (command.has_message_id() && session.acknowledged.count(messageId) != 0) {
        // A resend of a request already carried out: acknowledged again, not played twice.
        ++counters_["duplicates"];
    } else {
        code = runCommand(session, command, text);
        // Only successes are remembered. A refused request sent again with the same id is
        // therefore tried anew.
        if (code == OKAY && command.has_message_id()) {
            remember(session, messageId);
        }
    }
    // Resends count against the switch too, so a client sees its resends go unanswered.
    if (command.has_action() && config_.faults.withholdResponses > 0) {
        // The action has been played by now and its id remembered if it succeeded. With the switch
        // at 2, the action and its first resend go unanswered, and the second resend is
        // acknowledged as a duplicate.
        --config_.faults.withholdResponses;
        ++counters_["responses_withheld"];
        return;
    }
    respond(session, messageId, code, text);
}

// Checks that the sender, the table and the shape of the command fit this session, then runs the
// one request it carries. Returns the response code; text is filled in for refusals.
int GameServer::runCommand(Session& session, const pb_hp_cm_server& command, std::string& text) {
    if (!session.joined) {
        text = "join a table first";
        return E_INVALID;
    }
    if (command.to_table_id() != session.tableId) {
        text = "the command is addressed to another table";
        return E_INVALID;
    }
    // A sender id of 0 counts as not given, and the player of the session is used. Any other id
    // has to match.
    if (command.from_player_id() != 0 && command.from_player_id() != session.playerId) {
        text = "the sender is not the player of this connection";
        return E_CREDENTIALS;
    }
    // Each has_ call adds 0 or 1, so the sum is the number of requests: an empty command gives 0,
    // a chat with an action gives 2, and both are refused.
    const int commands = command.has_sit() + command.has_action() + command.has_chat() + command.has_show_hand() +
                         command.has_resend_pockets() + command.has_unregister_sng() + command.has_table_view() +
                         command.has_rebuy();
    if (commands != 1) {
        text = "a command carries exactly one request";
        return E_INVALID;
    }
    HoldemTable* table = findTable(session.tableId);
    if (!table) {
        text = "no such table";
        return E_INVALID;
    }
    if (command.has_action()) {
        return runAction(session, *table, command.action(), text);
    }
    if (command.has_rebuy()) {
        return runRebuy(session, *table, command.rebuy(), text);
    }
    if (command.has_chat()) {
        const std::string& line = command.chat().text();
        // size() counts bytes, so a line of non-ASCII text reaches the limit with fewer than 500
        // characters.
        if (line.size() > kMaxChatLength) {
            text = "the chat line is too long";
            return E_INVALID;
        }
        pb_sc_chat chat;
        chat.set_table_id(session.tableId);
        // An observer without a seat may chat too; the line then carries the player id but no seat
        // or name.
        if (const SeatedPlayer* player = table->playerById(session.playerId)) {
            chat.set_seat(static_cast<uint32_t>(player->seat));
            chat.set_player_name(player->name);
        }
        chat.set_player_id(session.playerId);
        chat.set_text(line);
        // The sender gets the line as well, ahead of the response to the command.
        broadcast(session.tableId, chat);
        return OKAY;
    }
    if (command.has_show_hand()) {
        if (!table->showHand(session.playerId)) {
            text = "there are no cards to show";
            return E_INVALID;
        }
        return OKAY;
    }
    if (command.has_resend_pockets()) {
        const SeatedPlayer* player = table->playerById(session.playerId);
        // Having no cards is not an error: the request is acknowledged and nothing else is sent.
        if (player && player->dealt && !player->hole.empty()) {
            send(session, TableMessages::pocketCards(*table, *player));
        }
        return OKAY;
    }
    // Acknowledged without any effect on the table.
    if (command.has_table_view()) {
        return OKAY;
    }
    // Lets someone who joined as an observer take a seat without connecting again.
    if (command.has_sit()) {
        if (table->seatPlayer(session.playerId, registry_.nameOf(session.playerId).value_or("Player"), false) < 0) {
            text = "the table is full";
            return E_INVALID;
        }
        table->setConnected(session.playerId, true);
        return OKAY;
    }
    // Exactly one request is present and the others have returned above, so this can only be
    // unregister_sng.
    text = "this is not a sit-and-go table";
    return E_INVALID;
}

int GameServer::runAction(Session& session, HoldemTable& table, const pb_cs_action& action, std::string& text) {
    ++counters_["actions"];
    // Rejected before the table sees it, so the game does not change. As the id is not remembered,
    // a resend is a new attempt: with the switch at 1, the first try is rejected and the resend is
    // played.
    if (config_.faults.rejectActions > 0) {
        --config_.faults.rejectActions;
        ++counters_["actions_rejected_on_purpose"];
        text = "rejected by the test switch";
        return config_.faults.rejectCode;
    }
    ActionRequest request;
    // The player is taken from the session and not from the command, so an action counts for
    // whoever joined on this connection.
    request.playerId = session.playerId;
    request.action = static_cast<uint32_t>(action.action());
    request.amount = action.amount();
    request.roundId = action.round_id();
    // The hand id is passed on only if the client named one, which lets the table tell a missing
    // id from a given one.
    if (action.has_hand_id()) {
        request.handId = action.hand_id();
    }
    const ActionOutcome outcome = table.act(request);
    if (outcome.result != ActionResult::Ok) {
        ++counters_["actions_refused"];
        text = outcome.text;
        return E_INVALID;
    }
    serverLog("game: player %llu acted: action %u amount %llu", static_cast<unsigned long long>(request.playerId),
              request.action, static_cast<unsigned long long>(request.amount));
    return OKAY;
}

int GameServer::runRebuy(Session& session, HoldemTable& table, const pb_cs_sng_rebuy& rebuy, std::string& text) {
    // Refused before decline is looked at, so a request with both set neither declines nor buys.
    if (rebuy.extend()) {
        text = "a rebuy offer here is not extended";
        return E_INVALID;
    }
    const bool decline = rebuy.decline();
    const ActionOutcome outcome = decline ? table.declineRebuy(session.playerId) : table.rebuy(session.playerId);
    if (outcome.result != ActionResult::Ok) {
        text = outcome.text;
        return E_INVALID;
    }
    serverLog("game: player %llu %s", static_cast<unsigned long long>(session.playerId),
              decline ? "declined the rebuy" : "rebought");
    return OKAY;
}

// The set answers the lookup and the queue keeps the age: the 257th id pushes out the first.
// handleCommand calls this only for ids not in the set, so no id stands in the queue twice.
void GameServer::remember(Session& session, uint32_t messageId) {
    session.acknowledged.insert(messageId);
    session.acknowledgedOrder.push_back(messageId);
    if (session.acknowledgedOrder.size() > kRememberedMessageIds) {
        session.acknowledged.erase(session.acknowledgedOrder.front());
        session.acknowledgedOrder.pop_front();
    }
}

void GameServer::respond(Session& session, uint32_t messageId, int code, const std::string& text) {
    pb_sc_response response;
    response.set_message_id(messageId);
    response.set_response_code(static_cast<::code>(code));
    // The text field stays unset when there is nothing to say, as on a plain success.
    if (!text.empty()) {
        response.set_response_msg(text);
    }
    if (code != OKAY) {
        serverLog("game: request %u of connection %llu answered %s: %s", messageId,
                  static_cast<unsigned long long>(session.connection->id()), codeName(code), text.c_str());
    }
    send(session, response);
}

void GameServer::send(Session& session, const google::protobuf::Message& message) {
    if (session.dead) {
        return;
    }
    // Framed for this one reader, since an envelope carries the player and table of the session.
    // Before a join succeeds these ids are whatever the session started with.
    std::string bytes;
    if (sendsEnvelope(session)) {
        FrameCodec::appendEnvelopeFrame(message, session.playerId, session.tableId, bytes);
    } else {
        FrameCodec::appendFrame(message, bytes);
    }
    sendFrame(session, bytes);
}

// Under Alternate the choice follows the count of frames already sent: with 0 the frame is bare,
// with 1 enveloped, with 2 bare again. It has to be asked before sendFrame raises the count.
bool GameServer::sendsEnvelope(const Session& session) const {
    return config_.faults.envelope == EnvelopeMode::Always ||
           (config_.faults.envelope == EnvelopeMode::Alternate && session.framesSent % 2 == 1);
}

void GameServer::sendFrame(Session& session, const std::string& frame) {
    ++session.framesSent;
    sendRaw(session, frame);
}

// Takes bytes as they are and leaves framesSent alone, so garbage does not shift the alternation
// of envelopes. The session may be dead afterwards.
void GameServer::sendRaw(Session& session, const std::string& bytes) {
    if (session.dead) {
        return;
    }
    session.connection->queue(bytes);
    flush(session);
}

void GameServer::flush(Session& session) {
    // Set on each flush, because the switch can change while the session runs.
    session.connection->setSplitWrites(config_.faults.splitFrames);
    if (session.connection->flush() == ClientConnection::Status::Closed) {
        // Closed is also the expected result once closeAfterFlush has emptied the queue, so the
        // reason tells that apart from a failed write.
        kill(session, session.connection->closingAfterFlush() ? "closed by the server" : "write failed");
        return;
    }
    // What the connection waits for can change with a write, so the loop is told again.
    loop_.setEvents(session.connection->fd(), session.connection->pollEvents());
}

void GameServer::broadcast(uint64_t tableId, const google::protobuf::Message& message) {
    // The message is serialized once for the whole table; only an envelope is addressed to its reader.
    std::string plainFrame;
    // A failed write kills a session in the middle of this loop. That only marks it, so the
    // iteration stays valid.
    for (auto& [id, session] : sessions_) {
        if (!session.joined || session.dead || session.tableId != tableId) {
            continue;
        }
        if (sendsEnvelope(session)) {
            send(session, message);
            continue;
        }
        // Built when the first bare reader turns up. A frame holds at least its two length fields,
        // so an empty string can only mean not built yet.
        if (plainFrame.empty()) {
            FrameCodec::appendFrame(message, plainFrame);
        }
        sendFrame(session, plainFrame);
    }
}

// Marks the session dead, stops watching it and frees its buffer, but keeps the object until reap,
// so callers up the stack can still test session.dead. A second call does nothing, and the first
// reason is the one logged.
void GameServer::kill(Session& session, const char* reason) {
    if (session.dead) {
        return;
    }
    session.dead = true;
    // clear alone may keep the memory allocated; shrink_to_fit asks for it to be given back.
    session.inbound.clear();
    session.inbound.shrink_to_fit();
    loop_.unwatch(session.connection->fd());
    serverLog("game: connection %llu closed: %s", static_cast<unsigned long long>(session.connection->id()), reason);
    // Removal waits for the loop: a table may be in the middle of telling us something.
    if (!reapPosted_) {
        // One posted reap clears every session killed before it runs.
        reapPosted_ = true;
        loop_.post([this] { reap(); });
    }
}

// Erases the dead sessions first and informs the tables afterwards. setConnected may call back
// into broadcast or kill, which must not happen while this loop is erasing from the map.
void GameServer::reap() {
    // Reset first, so a session killed by the callbacks below gets a reap of its own.
    reapPosted_ = false;
    std::vector<std::pair<uint64_t, uint64_t>> departed;
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (!it->second.dead) {
            ++it;
            continue;
        }
        if (it->second.joined) {
            departed.emplace_back(it->second.playerId, it->second.tableId);
        }
        it = sessions_.erase(it);
    }
    for (const auto& [playerId, tableId] : departed) {
        HoldemTable* table = findTable(tableId);
        // The player may have joined again between the kill and this call. The new session is then
        // found here, and the player stays connected.
        if (table && !sessionOf(playerId, tableId)) {
            table->setConnected(playerId, false);
        }
    }
}

std::optional<uint64_t> GameServer::sessionOf(uint64_t playerId, uint64_t tableId) const {
    for (const auto& [id, session] : sessions_) {
        if (session.joined && !session.dead && session.playerId == playerId && session.tableId == tableId) {
            return id;
        }
    }
    return std::nullopt;
}

HoldemTable* GameServer::findTable(uint64_t tableId) {
    auto it = tables_.find(tableId);
    return it == tables_.end() ? nullptr : it->second.get();
}

// Returns the table, opening it with its bots when it does not exist yet. The limit on tables is
// not checked here, so callers do that first.
HoldemTable& GameServer::tableFor(uint64_t tableId) {
    if (HoldemTable* table = findTable(tableId)) {
        return *table;
    }
    TableConfig config = LobbyTables::configFor(tableId, config_.table);
    // Adding the table id gives each table its own seed that is the same on every run: a base of 7
    // makes 10 for table 3.
    config.seed = config_.table.seed + tableId;
    auto table = std::make_unique<HoldemTable>(config, loop_, *this);
    HoldemTable& created = *table;
    // Stored before the bots are added, so callbacks they cause can already find the table. The
    // reference stays valid, as the map takes over the pointer and the table itself does not move.
    tables_[tableId] = std::move(table);
    // Bot ids start 100 apart from table to table; those of table 3 begin at 900000000300.
    created.addBots(config_.botsPerTable, kFirstBotId + tableId * 100);
    serverLog("game: table %llu opened with %d bots", static_cast<unsigned long long>(tableId), config_.botsPerTable);
    return created;
}

// Seats a player ahead of the connection. Without a table id it tries the player's active game,
// then the first open table with a free seat, then a new table. Failures are returned as an error
// name with ok not set.
SeatAssignment GameServer::assignSeat(uint64_t playerId, std::optional<uint64_t> tableId) {
    SeatAssignment assignment;
    const std::string name = registry_.nameOf(playerId).value_or("Player");
    if (!tableId) {
        if (auto game = registry_.activeGame(playerId);
            game && findTable(game->tableId) && findTable(game->tableId)->playerById(playerId)) {
            tableId = game->tableId;
        }
    }
    if (!tableId) {
        for (auto& [id, table] : tables_) {
            if (table->freeSeats() > 0) {
                tableId = id;
                break;
            }
        }
    }
    if (!tableId) {
        // The map is ordered by id, so its last key is the highest: tables 1, 2 and 7 give 8, and
        // no tables give 1. Past the largest id the sum wraps to 0, which the next check refuses.
        tableId = tables_.empty() ? 1 : tables_.rbegin()->first + 1;
    }
    if (*tableId == 0 || (!findTable(*tableId) && tables_.size() >= kMaxTables)) {
        assignment.error = "no_such_table";
        return assignment;
    }
    HoldemTable& table = tableFor(*tableId);
    const int seat = table.seatPlayer(playerId, name, false);
    if (seat < 0) {
        assignment.error = "table_full";
        return assignment;
    }
    // Remembered so that a later call without a table id leads back to this seat.
    registry_.setActiveGame(playerId, ActiveGame{*tableId, seat});
    assignment.ok = true;
    assignment.tableId = *tableId;
    assignment.seat = seat;
    return assignment;
}

// Without a player id every live connection is closed, joined or not. Returns how many were
// closed.
int GameServer::closeConnections(std::optional<uint64_t> playerId) {
    int count = 0;
    for (auto& [id, session] : sessions_) {
        if (!session.dead && (!playerId || session.playerId == *playerId)) {
            kill(session, "closed through the control channel");
            ++count;
        }
    }
    return count;
}

// Builds a message that looks current but names another table, for checking that a client ignores
// it. The types handled here have to match isForeignFrameType, because sendForeignFrame uses the
// result without testing for null.
std::unique_ptr<google::protobuf::Message> GameServer::foreignMessage(const HoldemTable& table,
                                                                      const std::string& type) const {
    const uint64_t other = foreignTableId(table.tableId());
    if (type == "pb_table_state") {
        return std::make_unique<pb_table_state>(foreignState(TableMessages::state(table)));
    }
    if (type == "pb_table_desc") {
        auto desc = std::make_unique<pb_table_desc>(TableMessages::describe(table));
        desc->set_table_id(other);
        return desc;
    }
    // A fixed sample hand, so no cards really held at the table are given away.
    auto hand = [](pb_hand* out) {
        for (const int rank : {14, 13}) {
            pb_card* card = out->add_cards();
            card->set_rank(rank);
            card->set_suit(0);
        }
    };
    if (type == "pb_pocket_cards") {
        auto pocket = std::make_unique<pb_pocket_cards>();
        pocket->set_table_id(other);
        // The hand id is the real current one, leaving the table id as the sign that the message
        // is not for this table.
        pocket->set_hand_id(table.handId());
        hand(pocket->mutable_hand());
        return pocket;
    }
    if (type == "pb_show_hand") {
        auto shown = std::make_unique<pb_show_hand>();
        shown->set_table_id(other);
        shown->set_hand_id(table.handId());
        shown->set_round_id(table.roundId());
        shown->set_seat(0);
        hand(shown->mutable_hand());
        return shown;
    }
    if (type == "pb_sc_misdealt_hand") {
        auto misdeal = std::make_unique<pb_sc_misdealt_hand>();
        misdeal->set_table_id(other);
        misdeal->set_hand_id(table.handId());
        misdeal->set_message("a misdeal at another table");
        return misdeal;
    }
    if (type == "pb_sc_sng_rebuy") {
        auto rebuy = std::make_unique<pb_sc_sng_rebuy>();
        rebuy->set_table_id(other);
        rebuy->set_hand_id(table.handId());
        rebuy->set_amount(table.config().buyIn);
        rebuy->set_currency(0);
        rebuy->set_timeout(10);
        return rebuy;
    }
    if (type == "pb_sc_chat") {
        auto chat = std::make_unique<pb_sc_chat>();
        chat->set_table_id(other);
        chat->set_text("a line from another table");
        return chat;
    }
    return nullptr;
}

// Works on its own copy, so the caller can still send the real state after it.
pb_table_state GameServer::foreignState(pb_table_state state) const {
    state.set_table_id(foreignTableId(state.table_id()));
    return state;
}

bool GameServer::isForeignFrameType(const std::string& type) {
    static const std::set<std::string> kTypes = {"pb_table_state",     "pb_table_desc", "pb_pocket_cards",
                                                 "pb_show_hand",       "pb_sc_chat",    "pb_sc_sng_rebuy",
                                                 "pb_sc_misdealt_hand"};
    return kTypes.count(type) != 0;
}

// Returns -1 for a type that cannot be made and otherwise the number of sessions sent to, so 0
// means that no receiver matched.
int GameServer::sendForeignFrame(std::optional<uint64_t> playerId, const std::string& type) {
    if (!isForeignFrameType(type)) {
        return -1;
    }
    int count = 0;
    for (auto& [id, session] : sessions_) {
        if (session.dead || !session.joined || (playerId && session.playerId != *playerId)) {
            continue;
        }
        if (const HoldemTable* table = findTable(session.tableId)) {
            // Built for each session from its own table, since the sessions may sit at different
            // ones.
            send(session, *foreignMessage(*table, type));
            ++count;
        }
    }
    return count;
}

// Goes through send, so the envelope switch applies here too. Connections that have not joined are
// passed over.
int GameServer::sendMessage(std::optional<uint64_t> playerId, const google::protobuf::Message& message) {
    int count = 0;
    for (auto& [id, session] : sessions_) {
        if (!session.dead && session.joined && (!playerId || session.playerId == *playerId)) {
            send(session, message);
            ++count;
        }
    }
    return count;
}

// Reaches connections that have not joined as well, and bypasses framing, so the bytes arrive
// exactly as garbageBytes made them. Returns -1 for an unknown kind.
int GameServer::writeGarbage(std::optional<uint64_t> playerId, const std::string& kind) {
    if (!isGarbageKind(kind)) {
        return -1;
    }
    int count = 0;
    for (auto& [id, session] : sessions_) {
        if (!session.dead && (!playerId || session.playerId == *playerId)) {
            sendRaw(session, garbageBytes(kind));
            ++count;
        }
    }
    return count;
}

Json::Value GameServer::status() const {
    Json::Value root(Json::objectValue);
    root["game_port"] = gamePort_;
    root["tls_port"] = tlsPort_;
    Json::Value& connections = root["connections"] = Json::Value(Json::arrayValue);
    for (const auto& [id, session] : sessions_) {
        if (session.dead) {
            continue;
        }
        Json::Value entry;
        entry["id"] = Json::UInt64(id);
        entry["tls"] = session.connection->isTls();
        entry["joined"] = session.joined;
        entry["player_id"] = Json::UInt64(session.playerId);
        entry["table_id"] = Json::UInt64(session.tableId);
        entry["frames_sent"] = Json::UInt64(session.framesSent);
        connections.append(entry);
    }
    Json::Value& tables = root["tables"] = Json::Value(Json::arrayValue);
    for (const auto& [id, table] : tables_) {
        Json::Value entry;
        entry["table_id"] = Json::UInt64(id);
        entry["hand_id"] = Json::UInt64(table->handId());
        entry["state_id"] = table->stateId();
        entry["chips_bought_in"] = Json::UInt64(table->chipsBoughtIn());
        entry["chips_cashed_out"] = Json::UInt64(table->chipsCashedOut());
        // Adds the current bets to the pots already collected: a pot of 60 with bets of 10 and 20
        // is reported as 90.
        uint64_t pots = 0;
        for (const Pot& pot : table->collectedPots()) {
            pots += pot.total;
        }
        Json::Value& players = entry["players"] = Json::Value(Json::arrayValue);
        for (const SeatedPlayer* player : table->players()) {
            pots += table->betOf(*player);
            Json::Value p;
            p["id"] = Json::UInt64(player->id);
            p["seat"] = player->seat;
            p["stack"] = Json::UInt64(table->stackOf(*player));
            p["bot"] = player->bot;
            p["connected"] = player->connected;
            p["sitting_out"] = player->sittingOut;
            p["busted"] = table->isBusted(*player);
            p["leaving"] = player->leaving;
            players.append(p);
        }
        entry["pots"] = Json::UInt64(pots);
        tables.append(entry);
    }
    Json::Value& faults = root["faults"];
    faults["drop_pongs"] = config_.faults.dropPongs;
    faults["pong_delay_ms"] = config_.faults.pongDelayMs;
    // This and withhold_responses show what is left, as each use counts them down.
    faults["reject_actions"] = config_.faults.rejectActions;
    faults["reject_code"] = config_.faults.rejectCode;
    faults["withhold_responses"] = config_.faults.withholdResponses;
    faults["split_frames"] = config_.faults.splitFrames;
    faults["envelope"] = envelopeModeName(config_.faults.envelope);
    faults["foreign_table_frames"] = config_.faults.foreignTableFrames;
    Json::Value& counters = root["counters"] = Json::Value(Json::objectValue);
    for (const auto& [name, value] : counters_) {
        counters[name] = Json::UInt64(value);
    }
    return root;
}

// Lists the ids from 1 to kCount whether or not their tables are open. It looks tables up without
// tableFor, so viewing the lobby opens none; an unopened one shows 0 seated.
Json::Value GameServer::lobbyTables() const {
    Json::Value list(Json::arrayValue);
    for (uint64_t id = 1; id <= LobbyTables::kCount; ++id) {
        const auto lobbyEntry = LobbyTables::entry(id, config_.table);
        const auto open = tables_.find(id);
        Json::Value entry(Json::objectValue);
        entry["table_id"] = Json::UInt64(id);
        entry["name"] = lobbyEntry->name;
        entry["small"] = Json::UInt64(lobbyEntry->smallBlind);
        entry["big"] = Json::UInt64(lobbyEntry->bigBlind);
        entry["seated"] = open == tables_.end() ? 0 : open->second->seatedPlayers();
        entry["max_players"] = config_.table.seats;
        list.append(entry);
    }
    return list;
}

// The state is built once for all readers. With the switch on, the foreign one goes first, so a
// client that wrongly applied it is corrected by the real one.
void GameServer::tableChanged(const HoldemTable& table) {
    const pb_table_state state = TableMessages::state(table);
    if (config_.faults.foreignTableFrames) {
        broadcast(table.tableId(), foreignState(state));
    }
    broadcast(table.tableId(), state);
}

// A player without a live session misses the cards here and gets them from sendTableSnapshot on
// joining during the hand.
void GameServer::pocketCardsDealt(const HoldemTable& table, const SeatedPlayer& player) {
    // Hole cards go to their owner only.
    if (auto id = sessionOf(player.id, table.tableId())) {
        send(sessions_.at(*id), TableMessages::pocketCards(table, player));
    }
}

void GameServer::handShown(const HoldemTable& table, const ShownHand& hand) {
    broadcast(table.tableId(), TableMessages::shownHand(table, hand));
}

void GameServer::dealerSays(const HoldemTable& table, const std::string& text) {
    broadcast(table.tableId(), TableMessages::dealerChat(table, text));
}

// Forgets the active game, so assignSeat no longer leads the player back to this table.
void GameServer::playerLeft(const HoldemTable& table, uint64_t playerId) {
    registry_.clearActiveGame(playerId, table.tableId());
}

void GameServer::rebuyOffered(const HoldemTable& table, const SeatedPlayer& player, uint32_t seconds) {
    const auto id = sessionOf(player.id, table.tableId());
    if (!id) {
        return;  // offered again when the player joins
    }
    // Sent to this player alone, with the table's buy-in as the price and the time limit given by
    // the table.
    pb_sc_sng_rebuy offer;
    offer.set_table_id(table.tableId());
    offer.set_hand_id(table.handId());
    offer.set_amount(table.config().buyIn);
    offer.set_currency(0);
    offer.set_timeout(seconds);
    offer.add_rebuyers(player.id);
    send(sessions_.at(*id), offer);
}

// Stops at the first table that accepts the change, so a player seated at several has one stack
// changed. False means that no table accepted it.
bool GameServer::setStack(uint64_t playerId, uint64_t stack) {
    for (auto& [id, table] : tables_) {
        if (table->setStack(playerId, stack)) {
            return true;
        }
    }
    return false;
}

}  // namespace localserver

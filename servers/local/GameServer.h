#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <google/protobuf/message.h>
#include <json/json.h>

#include "ClientConnection.h"
#include "ConnectionLimits.h"
#include "EventLoop.h"
#include "FaultSwitches.h"
#include "HoldemTable.h"
#include "PlayerRegistry.h"
#include "TlsContext.h"

class pb_cs_action;
class pb_cs_connect;
class pb_cs_ping;
class pb_cs_sng_rebuy;
class pb_hp_cm_server;
class pb_table_state;

namespace localserver {

struct GameServerConfig {
    std::string bind = "127.0.0.1";
    uint16_t gamePort = 0;
    uint16_t tlsPort = 0;
    bool tls = false;
    std::string certFile;
    std::string keyFile;
    TableConfig table;  // tableId and seed are set per table
    int botsPerTable = 3;
    FaultSwitches faults;
    ConnectionLimits limits;
};

struct SeatAssignment {
    bool ok = false;
    std::string error;
    uint64_t tableId = 0;
    int seat = -1;
};

// The game server: plain and TLS listeners, the framed protocol on every connection, and the
// tables. Every member runs on the event loop's thread; other threads reach it through post().
class GameServer : public TableListener {
public:
    GameServer(EventLoop& loop, PlayerRegistry& registry, GameServerConfig config);
    ~GameServer() override;

    bool listen(std::string& error);
    uint16_t gamePort() const { return gamePort_; }
    uint16_t tlsPort() const { return tlsPort_; }
    void closeAll();

    // Loop thread only, as every call below.
    SeatAssignment assignSeat(uint64_t playerId, std::optional<uint64_t> tableId);
    FaultSwitches& faults() { return config_.faults; }
    // Each returns how many connections it touched; no player id means all of them.
    int closeConnections(std::optional<uint64_t> playerId);
    // A frame addressed to another table; -1 for a type this server cannot make.
    int sendForeignFrame(std::optional<uint64_t> playerId, const std::string& type);
    static bool isForeignFrameType(const std::string& type);
    // Any message, as the test gives it, to joined connections.
    int sendMessage(std::optional<uint64_t> playerId, const google::protobuf::Message& message);
    // Sets a seated player's stack for a test, between the player's hands; false when the
    // player has no seat at any table.
    bool setStack(uint64_t playerId, uint64_t stack);
    // Wrong-protocol bytes: http, tls or junk; -1 for another kind.
    int writeGarbage(std::optional<uint64_t> playerId, const std::string& kind);
    Json::Value status() const;
    // The lobby's tables with their stakes and how many players sit at each now.
    Json::Value lobbyTables() const;

    // TableListener
    void tableChanged(const HoldemTable& table) override;
    void pocketCardsDealt(const HoldemTable& table, const SeatedPlayer& player) override;
    void handShown(const HoldemTable& table, const ShownHand& hand) override;
    void dealerSays(const HoldemTable& table, const std::string& text) override;
    void playerLeft(const HoldemTable& table, uint64_t playerId) override;
    void rebuyOffered(const HoldemTable& table, const SeatedPlayer& player, uint32_t seconds) override;

private:
    struct Session {
        std::unique_ptr<ClientConnection> connection;
        std::string inbound;
        uint64_t playerId = 0;
        uint64_t tableId = 0;
        bool joined = false;
        bool dead = false;
        uint64_t framesSent = 0;
        // Message ids already acknowledged, so a resent action is not played twice.
        std::set<uint32_t> acknowledged;
        std::deque<uint32_t> acknowledgedOrder;
    };

    bool openListener(uint16_t port, uint16_t& boundPort, int& fd, std::string& error);
    void acceptConnections(int listenFd, bool tls);
    void refuseConnection(int fd, bool tls);
    void closeUnlessJoined(uint64_t sessionId);
    void onSocketEvent(uint64_t sessionId, short revents);
    void readFrames(Session& session);
    void decodeFrames(Session& session);
    // Closes the connections with the largest partial frames until the total is within bounds.
    void enforceBufferedTotal();
    size_t liveConnections() const;
    void dispatch(Session& session, const google::protobuf::Message& message);
    void handleConnect(Session& session, const pb_cs_connect& connect);
    void handlePing(Session& session, const pb_cs_ping& ping);
    void handleCommand(Session& session, const pb_hp_cm_server& command);
    int runCommand(Session& session, const pb_hp_cm_server& command, std::string& text);
    int runAction(Session& session, HoldemTable& table, const pb_cs_action& action, std::string& text);
    int runRebuy(Session& session, HoldemTable& table, const pb_cs_sng_rebuy& rebuy, std::string& text);
    void respond(Session& session, uint32_t messageId, int code, const std::string& text);
    void remember(Session& session, uint32_t messageId);

    void send(Session& session, const google::protobuf::Message& message);
    bool sendsEnvelope(const Session& session) const;
    // Counts the frame as sent: the envelope switch alternates on that count.
    void sendFrame(Session& session, const std::string& frame);
    void sendRaw(Session& session, const std::string& bytes);
    void flush(Session& session);
    void sendTableSnapshot(Session& session, HoldemTable& table);
    void broadcast(uint64_t tableId, const google::protobuf::Message& message);
    void kill(Session& session, const char* reason);
    void reap();
    std::optional<uint64_t> sessionOf(uint64_t playerId, uint64_t tableId) const;

    std::unique_ptr<google::protobuf::Message> foreignMessage(const HoldemTable& table, const std::string& type) const;
    HoldemTable* findTable(uint64_t tableId);
    HoldemTable& tableFor(uint64_t tableId);
    uint64_t foreignTableId(uint64_t tableId) const { return tableId + 1000000; }
    // The state as if it came from another table, for the switch that mixes in such frames.
    pb_table_state foreignState(pb_table_state state) const;

    EventLoop& loop_;
    PlayerRegistry& registry_;
    GameServerConfig config_;
    TlsContext tls_;
    int plainFd_ = -1;
    int tlsFd_ = -1;
    uint16_t gamePort_ = 0;
    uint16_t tlsPort_ = 0;
    uint64_t nextSessionId_ = 1;
    std::map<uint64_t, Session> sessions_;
    bool reapPosted_ = false;
    std::map<uint64_t, std::unique_ptr<HoldemTable>> tables_;
    std::map<std::string, uint64_t> counters_;
};

}  // namespace localserver

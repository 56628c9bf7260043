#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "net/PokerTransportDelegate.h"
#include "net/SessionMessage.h"
#include "poker.pb.h"

class BetTracker;
class MFInvocation;
class PokerClientDelegate;
class PokerMessage;
class PokerStreamTransport;

// The one connection to the game server: joins a table, sends the player's table commands
// with process-wide message ids, resends unacknowledged actions, filters other tables'
// messages, keeps the newest table state, measures latency and reports congestion, and hands
// every received message to its delegate. Engine thread only; timers run on the engine's
// scheduler and time comes from the engine clock.
class PokerClient : public engine::Ref, public PokerTransportDelegate {
public:
    PokerClient();
    ~PokerClient() override;

    // Starts the per-second timer and the per-frame update; called once.
    void init();
    void setDelegate(PokerClientDelegate* delegate) { delegate_ = delegate; }
    PokerClientDelegate* getDelegate() const { return delegate_; }

    bool openConnection(const std::string& host, std::uint32_t port, bool isSSL);
    // Closes the connection. Unacknowledged actions are kept for the next join of their table,
    // which sends them again once it is answered if the table still waits for them.
    void closeConnection();
    // Forgets the unacknowledged actions: the player disconnected on purpose or left the table.
    void dropPendingActions();

    std::uint32_t connectToTable(std::uint64_t player_id, std::uint64_t table_id, engine::Ref* target,
                                 engine::SEL_CallFuncO selector);
    std::uint32_t sendAction(std::uint64_t table_id, std::uint64_t player_id, std::uint32_t round_id,
                             std::uint32_t action, std::uint64_t amount, std::uint64_t hand_id);
    std::uint32_t sendBettingAction(std::uint64_t table_id, std::uint64_t player_id, std::uint32_t round_id,
                                    std::uint32_t action, std::uint64_t hand_id, bool allIn);
    void sendChat(std::uint64_t table_id, std::uint64_t player_id, const std::string& text);
    void sendShowHand(std::uint64_t table_id, std::uint64_t player_id);
    std::uint32_t sendSNGRebuyResponse(std::uint64_t table_id, std::uint64_t player_id, bool decline, bool extend);
    void sendPing(std::uint64_t id);

    double getNetworkLatency() const;
    void setLatencyCheckTimeout(double requested);
    double getLatencyCheckTimeout() const { return latencyCheckInterval_; }
    std::size_t getNumPendingRetryActions() const { return pendingActions_->count(); }
    // Messages received from the game server since the process started.
    std::uint64_t getReceivedMessageCount() const { return receivedMessages_; }

    // Every request of every kind takes its id from this one counter; the client's first is 1001.
    std::uint32_t nextMessageID();

    // Per frame: delivers the newest latched table state in cull mode.
    virtual void update(float dt);

    void onQueueMessage(SessionMessage* message) override;
    void onFinishQueueingMessages() override;
    void onError(int code) override;

    const PokerStreamTransport* getTransport() const { return transport_; }
    std::uint64_t getCurrentTableId() const { return currentTableId_; }
    const pb_table_state& getLastTableState() const { return lastTableState_; }
    BetTracker* getBetTracker() const { return betTracker_.get(); }
    bool isCongested() const { return congested_; }
    // True from a join until its answer arrives.
    bool isJoinOutstanding() const { return joinMessageId_ != 0; }

private:
    static constexpr int kLatencySampleCount = 5;
    static constexpr std::uint32_t kFirstMessageID = 1001;

    void sendMessage(google::protobuf::Message* message);
    pb_hp_cm_server* createEnvelope(std::uint64_t to_table_id, std::uint64_t from_player_id, std::uint32_t message_id);

    void saveActionRequest(std::uint32_t id, SessionMessage* message);
    void clearActionRequest(std::uint32_t id);
    void clearAllActionRequests();
    void checkRetryActionRequest();
    void resendAction(PokerMessage* action);
    void updateTimer(float dt);
    void dropPendingActionsOfOtherTables(std::uint64_t table_id);
    void onJoinAnswered(const pb_sc_response& response);
    void resendKeptActions(const pb_table_state& state);

    void processQueuedMessage(SessionMessage* sessionMessage);
    // False, with a warning, for a message without a usable table id field (null).
    bool isForAnotherTable(const google::protobuf::Message& message,
                           const google::protobuf::FieldDescriptor* tableIdField) const;
    // Takes the response's callback out of the list: each fires once, and the caller holds it
    // across the call.
    engine::RefPtr<MFInvocation> hasCallbackForMessage(const google::protobuf::Message& message);
    bool needsUpdate(std::uint64_t hand_id, std::uint32_t round_id) const;
    void acceptTableState(const pb_table_state& state);

    void latchTableStateForLua(const pb_table_state& state);
    void checkIfWeShouldSendTableStateToLua();
    void clearLastTableState();

    void startPing();
    void stopPing();
    void sendTimerPing(float dt);
    void receiveTimerPong(const pb_sc_pong& pong);
    void resetPingData();
    void checkCongestion();
    void reportCongestion(double delta);
    void countMissingPong();
    void schedulePing(double delay);

    std::uint64_t lastHandId_ = 0;
    std::uint32_t lastRoundId_ = 0;
    pb_table_state lastTableState_;
    pb_table_state latchedTableState_;
    std::uint32_t latchedCount_ = 0;
    std::uint32_t deliveredCount_ = 0;
    std::uint64_t pingId_ = 0;
    std::uint64_t currentTableId_ = 0;
    double pingSentTime_ = 0.0;
    double latencySamples_[kLatencySampleCount] = {};
    double latencyCheckInterval_ = 5.0;
    std::uint64_t receivedMessages_ = 0;
    bool congested_ = false;
    // The join waiting for its answer; 0 when none.
    std::uint32_t joinMessageId_ = 0;
    // What unacknowledged actions wait for before they are sent again: the answer to a join,
    // then the table state after it, which shows whether the table still expects them.
    enum class ResendHold { kNone, kUntilJoinAnswered, kUntilTableState };
    ResendHold resendHold_ = ResendHold::kNone;
    // The messages of the current receive batch, retained; kept as typed handles so that
    // walking the batch needs no cast, and its room is reused from batch to batch.
    std::vector<engine::RefPtr<SessionMessage>> messageQueue_;
    PokerStreamTransport* transport_ = nullptr;
    PokerClientDelegate* delegate_ = nullptr;
    engine::RefPtr<BetTracker> betTracker_;
    engine::RefPtr<engine::Array> callbacks_;
    engine::RefPtr<engine::Dictionary> pendingActions_;

    std::uint32_t _s_MessageID = kFirstMessageID - 1;
};

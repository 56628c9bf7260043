#include "net/PokerClient.h"

#include <cstdlib>
#include <vector>

#include "PokerSettings.h"
#include "engine/base/String.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/platform/UserDefaults.h"
#include "mflib/MFInvocation.h"
#include "mflib/MFLog.h"
#include "mflib/MFNotificationCenter.h"
#include "net/BetTracker.h"
#include "net/PokerClientDelegate.h"
#include "net/PokerMessage.h"
#include "net/PokerStreamTransport.h"
#include "net/SessionMessage.h"

namespace {

constexpr std::uint32_t kProtocolVersion = 31;
constexpr float kTimerPeriod = 1.0f;
constexpr double kFirstPingDelay = 1.0;
constexpr double kMinLatencyCheckInterval = 5.0;
constexpr double kMaxLatencyCheckInterval = 120.0;
constexpr double kRetryAge = 0.75;
constexpr double kCongestionThreshold = 3.0;
constexpr double kOutstandingPingLatency = 1.5;
// A ping unanswered for this many latency check intervals is given up and the next one sent.
// More than one, so that a pong that is merely slow still gets its ping measured.
constexpr double kLostPongIntervals = 2.0;
constexpr std::size_t kBatchWarningCount = 3;
constexpr int kUpdatePriority = 1;
// The single-precision 0.4, widened.
constexpr double kNewestLatencyWeight = static_cast<double>(0.4f);
constexpr double kLatencyWeightDecay = 0.75;

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;

// A table message's "table_id" field, when it has a usable one; null otherwise.
const FieldDescriptor* tableIdFieldOf(const Descriptor* type) {
    // Reflection's GetUInt64 may only be used on a singular uint64 field, so a field of another
    // shape is refused here once instead of being checked on each message.
    const FieldDescriptor* field = type->FindFieldByName("table_id");
    if (!field || field->is_repeated() || field->cpp_type() != FieldDescriptor::CPPTYPE_UINT64) return nullptr;
    return field;
}

// A table message that is dropped when it belongs to another table, and its table id field.
struct TableFilteredType {
    const Descriptor* type;
    const FieldDescriptor* tableId;
    explicit TableFilteredType(const Descriptor* descriptor) : type(descriptor), tableId(tableIdFieldOf(descriptor)) {}
};

// The types the receive path acts on, and the table id fields of the filtered ones, looked up
// once: every received message is checked against them.
struct KnownTypes {
    const Descriptor* response = pb_sc_response::descriptor();
    const Descriptor* pong = pb_sc_pong::descriptor();
    const Descriptor* tableState = pb_table_state::descriptor();
    const TableFilteredType filtered[6] = {TableFilteredType(pb_table_state::descriptor()),
                                           TableFilteredType(pb_table_desc::descriptor()),
                                           TableFilteredType(pb_pocket_cards::descriptor()),
                                           TableFilteredType(pb_sc_sng_rebuy::descriptor()),
                                           TableFilteredType(pb_show_hand::descriptor()),
                                           TableFilteredType(pb_sc_misdealt_hand::descriptor())};

    // The entry of a type filtered by table; null for any other type.
    const TableFilteredType* filteredByTable(const Descriptor* type) const {
        for (const TableFilteredType& candidate : filtered) {
            if (type == candidate.type) return &candidate;
        }
        return nullptr;
    }
};

const KnownTypes& knownTypes() {
    // Built on the first call and not at program start, so it does not depend on the order in
    // which static objects are initialised.
    static const KnownTypes types;
    return types;
}

bool debugKeyIsOn(const char* key) {
    return PokerSettings::sharedManager()->getBooleanDebugKey(key);
}

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

void postNotification(const char* name) {
    MFNotificationCenter::sharedNotificationCenter()->postNotification(name);
}

// Whether the state shows the player to speak: the seat's own flag when the server gives it,
// otherwise the table's speaking seat.
bool isSpeaking(const pb_player& player, const pb_table_state& state) {
    if (player.has_speaking()) return player.speaking();
    return state.has_speaking() && player.has_seat() && player.seat() == state.speaking();
}

// Whether a table state still waits for this action: same hand, same round, the sender's turn.
bool tableStillAwaits(const pb_hp_cm_server& envelope, const pb_table_state& state) {
    if (!envelope.has_action()) return false;
    const pb_cs_action& action = envelope.action();
    if (action.hand_id() != state.hand_id() || action.round_id() != state.round_id()) return false;
    for (const pb_player& player : state.players()) {
        if (player.id() == envelope.from_player_id()) return isSpeaking(player, state);
    }
    return false;
}

const pb_hp_cm_server* envelopeOf(const PokerMessage* action) {
    return action ? dynamic_cast<const pb_hp_cm_server*>(action->getMessage()) : nullptr;
}

}  // namespace

// Requests and pings draw from this one counter. It starts at 1000, so the first id handed out is
// 1001, and 0 is left for createEnvelope to read as "no id given".
std::uint32_t PokerClient::nextMessageID() {
    return ++_s_MessageID;
}

PokerClient::PokerClient()
    : betTracker_(BetTracker::create()),
      callbacks_(engine::Array::create()),
      pendingActions_(engine::Dictionary::create()) {}

PokerClient::~PokerClient() {
    // Unscheduled before anything is torn down, so that no timer can call into a client being
    // destroyed.
    scheduler()->unscheduleAllForTarget(this);
    if (transport_) {
        transport_->disconnect();
        delete transport_;
        transport_ = nullptr;
    }
}

void PokerClient::init() {
    // This timer looks after resends and congestion, while the per-frame update serves cull mode.
    // Pings are scheduled apart from both, starting with connectToTable.
    scheduler()->schedule(schedule_selector(PokerClient::updateTimer), this, kTimerPeriod, false);
    scheduler()->scheduleUpdate(this, schedule_selector(PokerClient::update), kUpdatePriority, false);
}

// ---------------------------------------------------------------------------------------------
// Connection

bool PokerClient::openConnection(const std::string& host, std::uint32_t port, bool isSSL) {
    if (transport_ && !transport_->isSocketGone()) return true;
    // A transport whose socket the Java side gave up would swallow the join: a new one asks for
    // a new socket. Unanswered actions stay for the join on it.
    if (transport_) {
        MFLog(kLogInfo, __FILE__, __LINE__, "The game connection's socket is gone; opening a new one");
        closeConnection();
    }
    transport_ = new PokerStreamTransport();
    transport_->initWithAddressPort(host, port, isSSL);
    transport_->setDelegate(this);
    transport_->connect();
    resetPingData();
    return true;
}

void PokerClient::closeConnection() {
    if (!transport_) return;
    transport_->disconnect();
    delete transport_;
    transport_ = nullptr;
    messageQueue_.clear();
    // An action the server never answered may still be wanted at the table (a disconnected
    // player keeps the turn's time): it waits for the next join instead of being lost.
    joinMessageId_ = 0;
    resendHold_ = pendingActions_->count() > 0 ? ResendHold::kUntilJoinAnswered : ResendHold::kNone;
    stopPing();
    clearLastTableState();
    betTracker_->reset();
}

void PokerClient::dropPendingActions() {
    clearAllActionRequests();
    resendHold_ = ResendHold::kNone;
}

// ---------------------------------------------------------------------------------------------
// Sending

void PokerClient::sendMessage(google::protobuf::Message* message) {
    // Needs a transport, which callers check for beforehand. The new SessionMessage starts with
    // one reference held here, given up once the transport has been handed the message.
    auto* sessionMessage = new SessionMessage(message);
    transport_->sendMessage(sessionMessage);
    sessionMessage->release();
}

pb_hp_cm_server* PokerClient::createEnvelope(std::uint64_t to_table_id, std::uint64_t from_player_id,
                                             std::uint32_t message_id) {
    auto* envelope = new pb_hp_cm_server();
    envelope->set_to_table_id(to_table_id);
    envelope->set_from_player_id(from_player_id);
    // Passing 0 draws a fresh id, which the caller can read back from the envelope, as
    // sendSNGRebuyResponse does.
    envelope->set_message_id(message_id != 0 ? message_id : nextMessageID());
    return envelope;
}

std::uint32_t PokerClient::connectToTable(std::uint64_t player_id, std::uint64_t table_id, engine::Ref* target,
                                          engine::SEL_CallFuncO selector) {
    const std::uint32_t id = nextMessageID();
    if (transport_) {
        auto* connect = new pb_cs_connect();
        connect->set_player_id(player_id);
        connect->set_user_name("");
        connect->set_table_id(table_id);
        connect->set_version(kProtocolVersion);
        connect->set_message_id(id);
        connect->set_auth_token(engine::UserDefaults::getInstance()->getStringForKey("pref.persist_auth_token", ""));
        sendMessage(connect);
        joinMessageId_ = id;
        resendHold_ = ResendHold::kUntilJoinAnswered;
    }
    dropPendingActionsOfOtherTables(table_id);
    if (target) {
        callbacks_->addObject(
            MFInvocation::createInvocation(target, selector, engine::String::create(std::to_string(id))));
    }
    MFLog(kLogInfo, __FILE__, __LINE__, "Setting current table_id=%llu", static_cast<unsigned long long>(table_id));
    currentTableId_ = table_id;
    betTracker_->setPlayerId(player_id);
    startPing();
    return id;
}

std::uint32_t PokerClient::sendAction(std::uint64_t table_id, std::uint64_t player_id, std::uint32_t round_id,
                                      std::uint32_t action, std::uint64_t amount, std::uint64_t hand_id) {
    if (!transport_) {
        MFLog(kLogError, __FILE__, __LINE__, "No transport. Not sending pb_cs_action");
        return 0;
    }
    // The value comes from the scripts; one the schema does not know cannot be encoded.
    if (!action_type_IsValid(static_cast<int>(action))) {
        MFLog(kLogError, __FILE__, __LINE__, "Unknown action %u. Not sending pb_cs_action", action);
        return 0;
    }
    const std::uint32_t id = nextMessageID();
    pb_hp_cm_server* envelope = createEnvelope(table_id, player_id, id);
    pb_cs_action* command = envelope->mutable_action();
    command->set_round_id(round_id);
    command->set_action(static_cast<action_type>(action));
    command->set_amount(amount);
    command->set_hand_id(hand_id);
    command->set_message_id(id);

    auto* sessionMessage = new SessionMessage(envelope);
    saveActionRequest(id, sessionMessage);
    transport_->sendMessage(sessionMessage);
    sessionMessage->release();
    return id;
}

std::uint32_t PokerClient::sendBettingAction(std::uint64_t table_id, std::uint64_t player_id, std::uint32_t round_id,
                                             std::uint32_t action, std::uint64_t hand_id, bool allIn) {
    const std::uint64_t amount = allIn ? betTracker_->allInBet() : betTracker_->currentBet();
    MFLog(kLogInfo, __FILE__, __LINE__, "sendBettingAction allIn=%d amount=%llu", allIn ? 1 : 0,
          static_cast<unsigned long long>(amount));
    return sendAction(table_id, player_id, round_id, action, amount, hand_id);
}

void PokerClient::sendChat(std::uint64_t table_id, std::uint64_t player_id, const std::string& text) {
    if (!transport_) {
        MFLog(kLogError, __FILE__, __LINE__, "No transport. Not sending pb_cs_chat");
        return;
    }
    pb_hp_cm_server* envelope = createEnvelope(table_id, player_id, nextMessageID());
    pb_cs_chat* chat = envelope->mutable_chat();
    chat->set_table_id(table_id);
    chat->set_text(text);
    sendMessage(envelope);
}

void PokerClient::sendShowHand(std::uint64_t table_id, std::uint64_t player_id) {
    if (!transport_) {
        MFLog(kLogError, __FILE__, __LINE__, "No transport. Not sending pb_cs_show_hand");
        return;
    }
    pb_hp_cm_server* envelope = createEnvelope(table_id, player_id, nextMessageID());
    envelope->mutable_show_hand()->set_should_show(true);
    sendMessage(envelope);
}

std::uint32_t PokerClient::sendSNGRebuyResponse(std::uint64_t table_id, std::uint64_t player_id, bool decline,
                                                bool extend) {
    if (!transport_) return 0;
    pb_hp_cm_server* envelope = createEnvelope(table_id, player_id, 0);
    pb_cs_sng_rebuy* rebuy = envelope->mutable_rebuy();
    // Decline wins when both flags are given. With neither, both fields stay unset and the message
    // still goes out.
    if (decline) {
        rebuy->set_decline(true);
    } else if (extend) {
        rebuy->set_extend(true);
    }
    // Read before the envelope is handed to sendMessage, after which this function no longer
    // touches it.
    const std::uint32_t id = envelope->message_id();
    sendMessage(envelope);
    return id;
}

void PokerClient::sendPing(std::uint64_t id) {
    if (!transport_) {
        MFLog(kLogError, __FILE__, __LINE__, "No transport. Not sending pb_cs_ping");
        return;
    }
    auto* ping = new pb_cs_ping();
    ping->set_id(id);
    sendMessage(ping);
}

// ---------------------------------------------------------------------------------------------
// Resending actions

void PokerClient::saveActionRequest(std::uint32_t id, SessionMessage* message) {
    // Without this key no action is saved, so pendingActions_ stays empty and the resend check
    // ends at its first line.
    if (!debugKeyIsOn("protoretry")) return;
    PokerMessage* action = PokerMessage::createWithSessionMessage(message);
    if (!action) return;
    action->setTimestampNow();
    pendingActions_->setObject(action, static_cast<std::int64_t>(id));
}

void PokerClient::clearActionRequest(std::uint32_t id) {
    pendingActions_->removeObjectForKey(static_cast<std::int64_t>(id));
}

void PokerClient::clearAllActionRequests() {
    pendingActions_->removeAllObjects();
}

void PokerClient::updateTimer(float /*dt*/) {
    checkRetryActionRequest();
    checkCongestion();
}

void PokerClient::checkRetryActionRequest() {
    // Sent before a join is answered, an action would reach a connection that is not at the
    // table yet: kept actions wait for the join and the table state after it.
    if (pendingActions_->count() == 0 || !transport_ || resendHold_ != ResendHold::kNone) return;
    const double now = engine::Clock::now();
    for (std::int64_t id : pendingActions_->allIntKeys()) {
        auto* action = static_cast<PokerMessage*>(pendingActions_->objectForKey(id));
        if (!action || now - action->getTimestamp() < kRetryAge) continue;
        resendAction(action);
        action->setTimestampNow();
    }
}

void PokerClient::resendAction(PokerMessage* action) {
    if (!transport_) {
        MFLog(kLogError, __FILE__, __LINE__, "No transport. Not resending action");
        return;
    }
    sendMessage(action->getMessageCopy());
}

void PokerClient::dropPendingActionsOfOtherTables(std::uint64_t table_id) {
    for (std::int64_t id : pendingActions_->allIntKeys()) {
        const pb_hp_cm_server* envelope = envelopeOf(static_cast<PokerMessage*>(pendingActions_->objectForKey(id)));
        if (!envelope || envelope->to_table_id() != table_id) pendingActions_->removeObjectForKey(id);
    }
}

void PokerClient::onJoinAnswered(const pb_sc_response& response) {
    joinMessageId_ = 0;
    if (response.response_code() != OKAY) {
        // The table did not take the player back: what was kept for it cannot be played.
        dropPendingActions();
        return;
    }
    if (transport_) transport_->confirmSession();
    resendHold_ = pendingActions_->count() > 0 ? ResendHold::kUntilTableState : ResendHold::kNone;
}

void PokerClient::resendKeptActions(const pb_table_state& state) {
    resendHold_ = ResendHold::kNone;
    for (std::int64_t id : pendingActions_->allIntKeys()) {
        auto* action = static_cast<PokerMessage*>(pendingActions_->objectForKey(id));
        const pb_hp_cm_server* envelope = envelopeOf(action);
        if (!envelope || !tableStillAwaits(*envelope, state)) {
            MFLog(kLogInfo, __FILE__, __LINE__, "Dropping kept action message_id=%lld: the table has moved on",
                  static_cast<long long>(id));
            pendingActions_->removeObjectForKey(id);
            continue;
        }
        MFLog(kLogInfo, __FILE__, __LINE__, "Resending kept action message_id=%lld after the join",
              static_cast<long long>(id));
        resendAction(action);
        action->setTimestampNow();
    }
}

// ---------------------------------------------------------------------------------------------
// Receiving

void PokerClient::onQueueMessage(SessionMessage* message) {
    // A null entry stays in the batch, to be reported in its place.
    messageQueue_.emplace_back(message);
    if (message) ++receivedMessages_;
}

void PokerClient::onError(int code) {
    if (delegate_) delegate_->pokerClientDidFailWithError(code);
}

void PokerClient::onFinishQueueingMessages() {
    if (messageQueue_.size() > kBatchWarningCount) {
        MFLog(kLogWarning, __FILE__, __LINE__, "dequeuing more than 3 messages. count=%d",
              static_cast<int>(messageQueue_.size()));
    }
    // Walked by index and re-checked each time: a delegate that closes the connection empties
    // the queue, and then the rest of the batch is dropped with it.
    for (std::size_t i = 0; i < messageQueue_.size(); ++i) {
        engine::RefPtr<SessionMessage> entry = messageQueue_[i];
        processQueuedMessage(entry.get());
    }
    messageQueue_.clear();
}

void PokerClient::processQueuedMessage(SessionMessage* sessionMessage) {
    const google::protobuf::Message* msg = sessionMessage ? sessionMessage->getMessage() : nullptr;
    if (!msg) {
        MFLog(kLogError, __FILE__, __LINE__, "NULL message in session message queue");
        return;
    }
    const Descriptor* type = sessionMessage->getMessageType();
    const KnownTypes& known = knownTypes();

    const TableFilteredType* filtered = known.filteredByTable(type);
    if (filtered && isForAnotherTable(*msg, filtered->tableId)) return;

    if (type == known.response) {
        const auto& response = static_cast<const pb_sc_response&>(*msg);
        if (joinMessageId_ != 0 && response.message_id() == joinMessageId_) {
            onJoinAnswered(response);
        } else if (response.response_code() == OKAY) {
            clearActionRequest(response.message_id());
        }
    } else if (type == known.pong) {
        receiveTimerPong(static_cast<const pb_sc_pong&>(*msg));
    } else if (type == known.tableState) {
        const auto& state = static_cast<const pb_table_state&>(*msg);
        acceptTableState(state);
        if (resendHold_ == ResendHold::kUntilTableState) resendKeptActions(state);
        if (debugKeyIsOn("cullstate")) {
            latchTableStateForLua(state);
            return;
        }
    }

    if (engine::RefPtr<MFInvocation> callback = hasCallbackForMessage(*msg)) {
        // Only a callback is handed the wrapped message; the delegate reads the message itself.
        callback->performSelector(PokerMessage::createWithSessionMessage(sessionMessage));
    } else if (delegate_) {
        delegate_->pokerClientDidReceiveMessage(this, msg);
    }
}

bool PokerClient::isForAnotherTable(const google::protobuf::Message& message,
                                    const google::protobuf::FieldDescriptor* tableIdField) const {
    if (!tableIdField) {
        MFLog(kLogWarning, __FILE__, __LINE__, "proto has no field named table_id. msg_name=%s",
              message.GetDescriptor()->full_name().c_str());
        return false;
    }
    return message.GetReflection()->GetUInt64(message, tableIdField) != currentTableId_;
}

// Despite the name, this also removes the match, so a registered callback answers one response and
// is then gone. Only a pb_sc_response that carries a message_id can match.
engine::RefPtr<MFInvocation> PokerClient::hasCallbackForMessage(const google::protobuf::Message& message) {
    if (callbacks_->count() == 0 || message.GetDescriptor() != knownTypes().response) return {};
    const auto* response = static_cast<const pb_sc_response*>(&message);
    if (!response->has_message_id()) return {};
    for (std::size_t i = 0; i < callbacks_->count(); ++i) {
        auto* callback = static_cast<MFInvocation*>(callbacks_->objectAtIndex(i));
        const auto* id = dynamic_cast<const engine::String*>(callback->userInfo);
        if (!id || std::strtoull(id->getCString(), nullptr, 10) != response->message_id()) continue;
        // Held by the caller until it has been called.
        engine::RefPtr<MFInvocation> found(callback);
        // The reference above is taken first, since the array may hold the last one.
        callbacks_->removeObjectAtIndex(i);
        return found;
    }
    return {};
}

// After hand 10, round 2, this is true for hand 10, round 3 and for hand 11 with any round, but
// false for a repeat of hand 10, round 2 and for hand 9.
bool PokerClient::needsUpdate(std::uint64_t hand_id, std::uint32_t round_id) const {
    return hand_id > lastHandId_ || (hand_id == lastHandId_ && round_id != lastRoundId_);
}

void PokerClient::acceptTableState(const pb_table_state& state) {
    if (needsUpdate(state.hand_id(), state.round_id())) {
        lastHandId_ = state.hand_id();
        lastRoundId_ = state.round_id();
        // Actions saved in the former hand or round no longer apply, so they must not be resent
        // into the new one.
        clearAllActionRequests();
    }
    // The tracker keeps a pointer, so it is given the client's own copy: the incoming state
    // belongs to a session message that may be gone after this batch.
    lastTableState_.CopyFrom(state);
    betTracker_->updateState(&lastTableState_);
}

// ---------------------------------------------------------------------------------------------
// Cull mode: at most one table state per frame reaches the delegate, the newest.

void PokerClient::latchTableStateForLua(const pb_table_state& state) {
    // Overwrites the state latched before while the count still rises: after three states in one
    // frame only the third is left, and latchedCount_ is 3 ahead of deliveredCount_.
    latchedTableState_.CopyFrom(state);
    ++latchedCount_;
}

void PokerClient::update(float /*dt*/) {
    checkIfWeShouldSendTableStateToLua();
}

void PokerClient::checkIfWeShouldSendTableStateToLua() {
    if (!debugKeyIsOn("cullstate")) return;
    if (deliveredCount_ > latchedCount_) {
        MFLog(kLogError, __FILE__, __LINE__, "unexpected: already sent %d but only have %d",
              static_cast<int>(deliveredCount_), static_cast<int>(latchedCount_));
        return;
    }
    if (deliveredCount_ == latchedCount_) return;
    if (delegate_) delegate_->pokerClientDidReceiveMessage(this, &latchedTableState_);
    betTracker_->updateState(&latchedTableState_);
    deliveredCount_ = latchedCount_;
}

void PokerClient::clearLastTableState() {
    lastTableState_.Clear();
    latchedTableState_.Clear();
    latchedCount_ = 0;
    deliveredCount_ = 0;
    // With the id at 0, filtered messages that name any other table are dropped until
    // connectToTable selects one.
    currentTableId_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Latency and congestion

void PokerClient::resetPingData() {
    pingId_ = 0;
    pingSentTime_ = 0.0;
    for (double& sample : latencySamples_) sample = 0.0;
    // Nothing is known of a new connection's speed yet; whoever paused for the slow one
    // (avatar downloads, the banner) hears that it is over.
    if (congested_) {
        congested_ = false;
        postNotification("SOCKET_SPEED_OK");
    }
}

void PokerClient::schedulePing(double delay) {
    // Counted from now: a timer already running is replaced, not stretched. Repeats until it
    // fires once: sendTimerPing unschedules itself and sets the next one.
    scheduler()->unschedule(schedule_selector(PokerClient::sendTimerPing), this);
    scheduler()->schedule(schedule_selector(PokerClient::sendTimerPing), this, static_cast<float>(delay), false);
}

void PokerClient::startPing() {
    resetPingData();
    // Removes a ping left over from an earlier connectToTable, so that two chains of pings do not
    // run side by side.
    scheduler()->unschedule(schedule_selector(PokerClient::sendTimerPing), this);
    schedulePing(kFirstPingDelay);
}

void PokerClient::stopPing() {
    resetPingData();
    scheduler()->unschedule(schedule_selector(PokerClient::sendTimerPing), this);
}

void PokerClient::sendTimerPing(float /*dt*/) {
    scheduler()->unschedule(schedule_selector(PokerClient::sendTimerPing), this);
    if (pingSentTime_ != 0.0) countMissingPong();
    const std::uint32_t id = nextMessageID();
    pingId_ = id;
    pingSentTime_ = engine::Clock::now();
    sendPing(id);
    // The next ping comes when this one's pong sets it, or without it once the ping counts as
    // lost: one lost pong must not end the measuring, or congestion could never be seen to end.
    schedulePing(kLostPongIntervals * latencyCheckInterval_);
}

void PokerClient::countMissingPong() {
    // A lost ping counts as a slow one, at the latency reported for an overdue ping.
    if (!congested_) reportCongestion(engine::Clock::now() - pingSentTime_);
    for (int i = kLatencySampleCount - 1; i > 0; --i) latencySamples_[i] = latencySamples_[i - 1];
    latencySamples_[0] = kOutstandingPingLatency;
}

void PokerClient::receiveTimerPong(const pb_sc_pong& pong) {
    // A pong while no ping is outstanding (a repeated one) answers nothing: timing it against
    // a send time of 0 would give a round trip of the clock's whole age.
    if (pong.id() != pingId_ || pingSentTime_ == 0.0) {
        MFLog(kLogInfo, __FILE__, __LINE__, "Received unknown pong id. Waiting for ping_id=%llu got pong_id=%llu",
              static_cast<unsigned long long>(pingId_), static_cast<unsigned long long>(pong.id()));
        return;
    }
    if (congested_) {
        congested_ = false;
        postNotification("SOCKET_SPEED_OK");
    }
    for (int i = kLatencySampleCount - 1; i > 0; --i) latencySamples_[i] = latencySamples_[i - 1];
    latencySamples_[0] = engine::Clock::now() - pingSentTime_;
    schedulePing(latencyCheckInterval_);
    pingSentTime_ = 0.0;
}

double PokerClient::getNetworkLatency() const {
    // Old samples would hide a delay that is happening now. With a ping unanswered for 2 seconds
    // the result is 1.5, whatever the samples say.
    if (pingSentTime_ != 0.0 && engine::Clock::now() - pingSentTime_ > kOutstandingPingLatency) {
        return kOutstandingPingLatency;
    }
    double weight = kNewestLatencyWeight;
    double weightedSum = 0.0;
    double weightTotal = 0.0;
    // The weights run 0.4, 0.3, 0.225 and so on, newest first. Dividing by their sum makes this an
    // average: if all samples are 0.2, the result is 0.2. Slots not filled since the last reset
    // count as 0.
    for (double sample : latencySamples_) {
        weightedSum += weight * sample;
        weightTotal += weight;
        weight *= kLatencyWeightDecay;
    }
    return weightedSum / weightTotal;
}

void PokerClient::setLatencyCheckTimeout(double requested) {
    double interval = requested;
    // Written so that a NaN from a script also gives the shortest interval.
    if (!(requested >= kMinLatencyCheckInterval)) {
        interval = kMinLatencyCheckInterval;
    } else if (requested > kMaxLatencyCheckInterval) {
        interval = kMaxLatencyCheckInterval;
    }
    MFLog(kLogInfo, __FILE__, __LINE__, "setLatencyCheckTimeout requested=%f timeout=%f", requested, interval);
    latencyCheckInterval_ = interval;
}

void PokerClient::checkCongestion() {
    if (!transport_ || congested_ || pingSentTime_ == 0.0) return;
    const double delta = engine::Clock::now() - pingSentTime_;
    if (delta <= kCongestionThreshold) return;
    reportCongestion(delta);
}

void PokerClient::reportCongestion(double delta) {
    MFLog(kLogInfo, __FILE__, __LINE__, "Congested network. delta=%f threshold=%f", delta, kCongestionThreshold);
    congested_ = true;
    postNotification("SOCKET_SPEED_SLOW");
}

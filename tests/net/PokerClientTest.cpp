/*
 * Drives a PokerClient through its public calls with the socket, the clock and the delegate
 * replaced by test objects. What the client sends is decoded by RecordingSocket and compared as
 * text; what it receives is framed by receive(), run through JNISocketMessage and seen in the
 * delegate's list. Pings, resends and congestion depend on time, which moves only through runFor()
 * or clock.advance(). Most tests call open() first and then join(), because receive() needs a
 * socket owner and table messages are filtered by the joined table.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "PokerSettings.h"
#include "android_platform/JNISocketMessage.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/platform/UserDefaults.h"
#include "mflib/MFLog.h"
#include "net/BetTracker.h"
#include "net/PokerClient.h"
#include "net/PokerClientDelegate.h"
#include "net/PokerMessage.h"
#include "net/PokerStreamTransport.h"
#include "poker.pb.h"

namespace {

using nettest::Bytes;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Tests join kTable as kPlayer. kOtherTable exists to be different, for the filter and for leaving
// one table for another.
constexpr std::uint64_t kPlayer = 55;
constexpr std::uint64_t kTable = 77;
constexpr std::uint64_t kOtherTable = 78;

// What reached the delegate, one line per message: the type name, and for table states
// their hand and round, for chat lines their text.
class RecordingClientDelegate : public PokerClientDelegate {
public:
    void pokerClientDidReceiveMessage(const PokerClient* /*client*/,
                                      const google::protobuf::Message* message) override {
        std::string line = message->GetDescriptor()->full_name();
        // Table states are written as hand/round, so "pb_table_state 7/2" is hand 7, round 2, and
        // a test can check order and content in one comparison.
        if (const auto* state = dynamic_cast<const pb_table_state*>(message)) {
            line += " " + std::to_string(state->hand_id()) + "/" + std::to_string(state->round_id());
        } else if (const auto* chat = dynamic_cast<const pb_sc_chat*>(message)) {
            line += " " + chat->text();
        }
        received.push_back(line);
        // Called after the line is stored, so a message whose callback closes the connection still
        // counts as delivered. It is empty unless a test sets it.
        if (onMessage) onMessage();
    }
    void pokerClientDidFailWithError(int code) override { errors.push_back(code); }

    std::vector<std::string> received;
    std::vector<int> errors;
    std::function<void()> onMessage;
};

// The target of a join callback.
class JoinListener : public engine::Ref {
public:
    void onJoin(engine::Ref* message) {
        // An argument of another type is recorded as text, so the comparison in the test fails
        // with a readable message instead of a crash on a null pointer.
        auto* pokerMessage = dynamic_cast<PokerMessage*>(message);
        calls.push_back(pokerMessage ? pokerMessage->getName() : "(not a PokerMessage)");
    }
    std::vector<std::string> calls;
};

// The state has no players and no speaking seat. The rejoin tests use that as a table at which our
// seat is gone.
pb_table_state tableState(std::uint64_t table, std::uint64_t hand, std::uint32_t round) {
    pb_table_state state;
    state.set_table_id(table);
    state.set_hand_id(hand);
    state.set_round_id(round);
    state.set_state_id(1);
    state.set_state(FLOP);
    state.set_has_dealt(true);
    return state;
}

// A table state of our table in which our player sits at seat 2 and the given seat speaks.
pb_table_state stateWithSpeaker(std::uint64_t hand, std::uint32_t round, int speakingSeat) {
    // Our player is at seat 2 and another at seat 5, so a speaking seat of 2 means it is our turn
    // and 5 means it is not.
    pb_table_state state = tableState(kTable, hand, round);
    pb_player* own = state.add_players();
    own->set_id(kPlayer);
    own->set_seat(2);
    pb_player* other = state.add_players();
    other->set_id(kPlayer + 1);
    other->set_seat(5);
    state.set_speaking(speakingSeat);
    return state;
}

pb_table_state ourTurn(std::uint64_t hand, std::uint32_t round) {
    return stateWithSpeaker(hand, round, 2);
}

// The message id ties the answer to one request; the client uses it to find the join callback or
// the pending action.
pb_sc_response response(std::uint32_t id, code result) {
    pb_sc_response message;
    message.set_message_id(id);
    message.set_response_code(result);
    return message;
}

pb_sc_pong pong(std::uint64_t id) {
    pb_sc_pong message;
    message.set_id(id);
    return message;
}

pb_sc_chat chat(std::uint64_t table, const std::string& text) {
    pb_sc_chat message;
    message.set_table_id(table);
    message.set_text(text);
    return message;
}

// The mean of the samples (newest first, the rest 0) weighted 0.4f, then 0.75 times less each.
double weightedLatency(std::vector<double> samples) {
    // Missing samples count as 0 and still weigh in, so one sample of 0.2 gives 0.2 / (1 + 0.75 +
    // 0.5625 + 0.421875 + 0.31640625), about 0.0656, and not 0.2. The first weight cancels out in
    // the division.
    samples.resize(5, 0.0);
    double weight = static_cast<double>(0.4f), sum = 0.0, total = 0.0;
    for (double sample : samples) {
        sum += weight * sample;
        total += weight;
        weight *= 0.75;
    }
    return sum / total;
}

std::string withId(std::string text, std::uint32_t id) {
    const std::string placeholder = "{id}";
    // Replaces every placeholder, since an action carries its id twice, inside the action and on
    // the wrapper. A text without one comes back unchanged.
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder)) {
        text.replace(at, placeholder.size(), std::to_string(id));
    }
    return text;
}

// The members are public because the parameterised cases below are plain lambdas that get the
// fixture by reference and call receive(), join() or the client on it.
class PokerClientTest : public testing::Test {
public:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time from sharing a
        // settings file.
        settingsPath_ = testing::TempDir() + "poker-client-test-" + std::to_string(::getpid()) + ".xml";
        engine::UserDefaults::getInstance()->setFilePath(settingsPath_);
        engine::UserDefaults::getInstance()->setStringForKey("pref.persist_auth_token", "token-abc");
        // PokerSettings is one shared object, so a value changed by a test outlives it. Both keys
        // are set for every test, whatever the one before left behind.
        setDebugKey("protoretry", "yes");
        setDebugKey("cullstate", "no");
        client = new PokerClient();
        client->init();
        client->setDelegate(&delegate);
    }

    void TearDown() override {
        // Closed first, while the recording socket and the clock still exist. The scheduler is
        // then cleared of the client before the last reference is given up, so that no timer of it
        // runs into the next test.
        client->closeConnection();
        engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(client);
        client->release();
        engine::AutoreleasePool::shared().drain();
        std::remove(settingsPath_.c_str());
    }

    static void setDebugKey(const char* key, const char* value) {
        // The innermost capture takes the lines, so those written here do not show up in a capture
        // the calling test has opened.
        nettest::LogCapture quiet;
        PokerSettings::sharedManager()->setDebugKey(key, value);
    }

    void open() { client->openConnection("127.0.0.1", 4000, false); }

    std::uint32_t join(engine::Ref* target = nullptr, engine::SEL_CallFuncO selector = nullptr) {
        // Takes the join's log lines for itself. A test that wants to see them has to call
        // connectToTable() directly.
        nettest::LogCapture quiet;
        joinId = client->connectToTable(kPlayer, kTable, target, selector);
        return joinId;
    }

    // Frames of 0.25 s, the clock advanced before each, as the engine thread runs them.
    void runFor(double seconds) {
        // The time should be a multiple of 0.25, as it is rounded to whole frames: 4.75 gives 19.
        // The clock moves first, so a timer that fires in a frame already sees that frame's time.
        for (int frames = static_cast<int>(std::lround(seconds / 0.25)); frames > 0; --frames) {
            clock.advance(0.25);
            engine::Director::getInstance()->mainLoop(0.25f);
        }
    }

    // One read of the socket holding these messages, as the Java side delivers it.
    void receive(std::initializer_list<const google::protobuf::Message*> messages) {
        // All frames go into one buffer and so arrive as one batch. Batch size matters to the
        // client, which logs large ones and can hold back table states until the next frame.
        Bytes read;
        for (const google::protobuf::Message* message : messages) {
            const Bytes frame = nettest::frameOf(*message);
            read.insert(read.end(), frame.begin(), frame.end());
        }
        // Without an open connection nobody would take the bytes, and the test would go on as if
        // they had been received. The message is executed at once, so its effects are visible when
        // receive() returns.
        ASSERT_NE(androidGetSocketOwner(), nullptr);
        JNISocketMessage::createReceivedBytes(read.data(), static_cast<std::uint32_t>(read.size()))->execute(0);
    }
    void receive(const google::protobuf::Message& message) { receive({&message}); }

    // The id of the ping sent last.
    std::uint64_t lastPingId() const {
        // Searched from the end, so older pings are passed over. An entry that could not be
        // decoded is null, and the cast of a null pointer is null as well. 0 means that no ping
        // was sent.
        for (auto it = socket.sent.rbegin(); it != socket.sent.rend(); ++it) {
            if (const auto* ping = dynamic_cast<const pb_cs_ping*>(it->get())) return ping->id();
        }
        return 0;
    }

    // The texts of the messages sent since `from`.
    std::vector<std::string> sentSince(std::size_t from) const {
        // `from` is a size of socket.sent taken earlier. The list only grows, so the index stays
        // valid.
        const std::vector<std::string> all = socket.sentTexts();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    }

    std::uint32_t joinId = 0;   // of the join sent last
    // Declared before the clock, the socket and the delegate and so destroyed after them; it also
    // takes what they log on their way out.
    nettest::LogCapture noise;  // the lines no test looks at stay out of the test log
    engine::ManualClock clock;
    nettest::RecordingSocket socket;
    RecordingClientDelegate delegate;
    // Created in SetUp and released in TearDown; it points to the delegate member, which outlives
    // it.
    PokerClient* client = nullptr;

private:
    std::string settingsPath_;
};

TEST_F(PokerClientTest, MessageIdsStartAt1001AndAreSharedByEveryRequest) {
    open();
    const std::uint32_t joinId = join();
    const std::uint32_t actionId = client->sendAction(kTable, kPlayer, 1, CALL, 20, 3);
    // The first ping is due a second after the join and draws from the same counter, which makes
    // it 1003.
    runFor(1.0);
    EXPECT_EQ(joinId, 1001u);
    EXPECT_EQ(actionId, 1002u);
    EXPECT_EQ(lastPingId(), 1003u);
}

TEST_F(PokerClientTest, JoinCarriesTheStoredTokenAndTheProtocolVersion) {
    open();
    nettest::LogCapture log;
    // Called directly because join() would catch the log lines in its own capture, and the checks
    // below would find nothing.
    const std::uint32_t id = client->connectToTable(kPlayer, kTable, nullptr, nullptr);
    EXPECT_THAT(socket.sentTexts(),
                ElementsAre(withId("pb_cs_connect player_id: 55 user_name: \"\" table_id: 77 version: 31 "
                                   "message_id: {id} auth_token: \"token-abc\"",
                                   id)));
    EXPECT_THAT(log.text(), HasSubstr("PokerClient.cpp:"));
    EXPECT_THAT(log.text(), HasSubstr(": Setting current table_id=77\n"));
    EXPECT_EQ(client->getCurrentTableId(), kTable);
}

TEST_F(PokerClientTest, JoinWithoutConnectionSendsNothingButStillSelectsTheTable) {
    // No open() before it: the table is selected even though there is no transport to carry the
    // request.
    join();
    EXPECT_THAT(socket.sent, IsEmpty());
    EXPECT_EQ(client->getCurrentTableId(), kTable);
}

TEST_F(PokerClientTest, JoinCallbackTakesItsResponseOnceInsteadOfTheDelegate) {
    open();
    auto* listener = new JoinListener();
    const std::uint32_t id = join(listener, callfuncO_selector(JoinListener::onJoin));
    const pb_sc_response answer = response(id, OKAY);
    receive(answer);
    EXPECT_THAT(listener->calls, ElementsAre("pb_sc_response"));
    EXPECT_THAT(delegate.received, IsEmpty());

    // The callback is used up by the first answer. The same message again finds none and goes to
    // the delegate like any other.
    receive(answer);
    EXPECT_EQ(listener->calls.size(), 1u);
    EXPECT_THAT(delegate.received, ElementsAre("pb_sc_response"));
    // The test owns the reference that came with new. It is given up only after the last look at
    // the calls.
    listener->release();
}

struct CommandCase {
    const char* name;
    std::function<void(PokerClient&)> send;
    const char* expected;  // {id}: the next message id
};

class PokerClientCommandTest : public PokerClientTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(PokerClientCommandTest, WrapsTheCommandForTheTable) {
    open();
    // nextMessageID() uses up the id it returns, so the command gets the one after it: if this
    // call returns 1001, the command carries 1002.
    const std::uint32_t id = client->nextMessageID() + 1;
    {
        nettest::LogCapture quiet;
        GetParam().send(*client);
    }
    EXPECT_THAT(socket.sentTexts(), ElementsAre(withId(GetParam().expected, id)));
}

// Declining wins over extending: with both flags true only decline is sent, and with neither the
// rebuy is empty, which accepts it. The ping has no placeholder because it carries the id given by
// the caller, and it goes out without the wrapper for the table.
INSTANTIATE_TEST_SUITE_P(
    Commands, PokerClientCommandTest,
    testing::Values(
        CommandCase{"Action", [](PokerClient& c) { c.sendAction(kTable, kPlayer, 2, CALL, 40, 9); },
                    "pb_hp_cm_server to_table_id: 77 from_player_id: 55 action { round_id: 2 action: CALL "
                    "amount: 40 message_id: {id} hand_id: 9 } message_id: {id}"},
        CommandCase{"Chat", [](PokerClient& c) { c.sendChat(kTable, kPlayer, "gl hf"); },
                    "pb_hp_cm_server to_table_id: 77 from_player_id: 55 chat { table_id: 77 text: \"gl hf\" } "
                    "message_id: {id}"},
        CommandCase{
            "ShowHand", [](PokerClient& c) { c.sendShowHand(kTable, kPlayer); },
            "pb_hp_cm_server to_table_id: 77 from_player_id: 55 message_id: {id} show_hand { should_show: true }"},
        CommandCase{"RebuyDeclined", [](PokerClient& c) { c.sendSNGRebuyResponse(kTable, kPlayer, true, true); },
                    "pb_hp_cm_server to_table_id: 77 from_player_id: 55 message_id: {id} rebuy { decline: true }"},
        CommandCase{"RebuyExtended", [](PokerClient& c) { c.sendSNGRebuyResponse(kTable, kPlayer, false, true); },
                    "pb_hp_cm_server to_table_id: 77 from_player_id: 55 message_id: {id} rebuy { extend: true }"},
        CommandCase{"RebuyAccepted", [](PokerClient& c) { c.sendSNGRebuyResponse(kTable, kPlayer, false, false); },
                    "pb_hp_cm_server to_table_id: 77 from_player_id: 55 message_id: {id} rebuy { }"},
        CommandCase{"Ping", [](PokerClient& c) { c.sendPing(31337); }, "pb_cs_ping id: 31337"}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

struct NoTransportCase {
    const char* name;
    std::function<std::uint32_t(PokerClient&)> send;  // the id it answers
    const char* logLine;                              // null: silent
};

// These tests do not call open(), so the client has no transport.
class PokerClientNoTransportTest : public PokerClientTest, public testing::WithParamInterface<NoTransportCase> {};

TEST_P(PokerClientNoTransportTest, SendsNothingAndSaysSo) {
    nettest::LogCapture log;
    EXPECT_EQ(GetParam().send(*client), 0u);
    EXPECT_THAT(socket.sent, IsEmpty());
    if (GetParam().logLine) {
        EXPECT_THAT(log.text(), HasSubstr(std::string(": ") + GetParam().logLine + "\n"));
    } else {
        EXPECT_EQ(log.text(), "");
    }
}

// Chat, show hand and ping return nothing, so their lambdas answer 0 to fit the common signature;
// only the action and the rebuy test the client's own return value.
INSTANTIATE_TEST_SUITE_P(
    Sends, PokerClientNoTransportTest,
    testing::Values(NoTransportCase{"Action",
                                    [](PokerClient& c) { return c.sendAction(kTable, kPlayer, 1, CALL, 2, 3); },
                                    "No transport. Not sending pb_cs_action"},
                    NoTransportCase{"Chat",
                                    [](PokerClient& c) {
                                        c.sendChat(kTable, kPlayer, "hi");
                                        return 0u;
                                    },
                                    "No transport. Not sending pb_cs_chat"},
                    NoTransportCase{"ShowHand",
                                    [](PokerClient& c) {
                                        c.sendShowHand(kTable, kPlayer);
                                        return 0u;
                                    },
                                    "No transport. Not sending pb_cs_show_hand"},
                    NoTransportCase{"Ping",
                                    [](PokerClient& c) {
                                        c.sendPing(5);
                                        return 0u;
                                    },
                                    "No transport. Not sending pb_cs_ping"},
                    NoTransportCase{"Rebuy",
                                    [](PokerClient& c) { return c.sendSNGRebuyResponse(kTable, kPlayer, true, false); },
                                    nullptr}),
    [](const testing::TestParamInfo<NoTransportCase>& info) { return std::string(info.param.name); });

TEST_F(PokerClientTest, ActionOfAnUnknownTypeIsRefused) {
    open();
    nettest::LogCapture log;
    // The 3 is refused before the action is stored, so no pending entry is left that the timer
    // would resend.
    EXPECT_EQ(client->sendAction(kTable, kPlayer, 1, 3, 0, 1), 0u);
    EXPECT_THAT(socket.sent, IsEmpty());
    EXPECT_THAT(log.text(), HasSubstr(": Unknown action 3. Not sending pb_cs_action\n"));
    EXPECT_EQ(client->getNumPendingRetryActions(), 0u);
}

TEST_F(PokerClientTest, BettingActionTakesTheAmountFromTheBetTracker) {
    open();
    join();
    // A stack of 960 and a bet of 40 make 1000 chips in total, with a minimum raise of 40. The bet
    // tracker learns this only from a received state, so the state comes before the slider is
    // moved.
    pb_table_state state = tableState(kTable, 1, 1);
    state.set_min_raise(40);
    pb_player* me = state.add_players();
    me->set_id(kPlayer);
    me->set_stack(960);
    me->set_bet(40);
    receive(state);
    client->getBetTracker()->updateBetFromSliderFraction(0.0f);  // the minimum, 40

    nettest::LogCapture log;
    client->sendBettingAction(kTable, kPlayer, 1, RAISE, 1, false);
    client->sendBettingAction(kTable, kPlayer, 1, RAISE, 1, true);
    const auto texts = socket.sentTexts();
    // The first text is the join. The size is asserted because the next lines index into the list.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_THAT(texts[1], HasSubstr("action: RAISE amount: 40 "));
    EXPECT_THAT(texts[2], HasSubstr("action: RAISE amount: 1000 "));
    EXPECT_THAT(log.text(), HasSubstr(": sendBettingAction allIn=1 amount=1000\n"));
}

TEST_F(PokerClientTest, UnansweredActionIsResentWithTheSameIdAfterThreeQuartersOfASecond) {
    open();
    // The client ticks once a second from the start of the test. With the action sent at 0.5 s,
    // the tick at 1 s finds it 0.5 s old and leaves it, the tick at 2 s finds it 1.5 s old and
    // resends it, and the tick at 3 s comes 1.0 s after that and resends it again. The three texts
    // are equal, id included, so the table can tell a repeat from a new action.
    runFor(0.5);  // the per-second tick comes half a second after the action
    client->sendAction(kTable, kPlayer, 2, CALL, 40, 9);
    ASSERT_EQ(socket.sent.size(), 1u);
    const std::string action = socket.sentTexts()[0];

    runFor(0.5);  // first tick: 0.5 s old
    EXPECT_EQ(socket.sent.size(), 1u);
    runFor(1.0);  // 1.5 s old
    runFor(1.0);  // 1.0 s after the resend
    EXPECT_THAT(socket.sentTexts(), ElementsAre(action, action, action));
    EXPECT_EQ(client->getNumPendingRetryActions(), 1u);
}

TEST_F(PokerClientTest, WithoutProtoretryNothingIsKeptForResending) {
    setDebugKey("protoretry", "no");
    open();
    client->sendAction(kTable, kPlayer, 2, CALL, 40, 9);
    // Three seconds would be long enough for several resends if the action had been kept.
    runFor(3.0);
    EXPECT_EQ(socket.sent.size(), 1u);
    EXPECT_EQ(client->getNumPendingRetryActions(), 0u);
}

struct ClearCase {
    const char* name;
    // Gets the fixture and the id of the pending action, so that an event can answer exactly that
    // action or deliberately miss it.
    std::function<void(PokerClientTest&, std::uint32_t actionId)> event;
    std::size_t pendingAfter;
};

class PokerClientClearTest : public PokerClientTest, public testing::WithParamInterface<ClearCase> {};

TEST_P(PokerClientClearTest, PendingActionIsClearedOnlyByItsOwnAnswerANewerHandOrRoundOrLeaving) {
    open();
    join();
    // Hand 7, round 2 is the position against which the later states are compared.
    receive(tableState(kTable, 7, 2));
    const std::uint32_t id = client->sendAction(kTable, kPlayer, 2, CALL, 40, 7);
    ASSERT_EQ(client->getNumPendingRetryActions(), 1u);
    GetParam().event(*this, id);
    EXPECT_EQ(client->getNumPendingRetryActions(), GetParam().pendingAfter);
}

// An OKAY for the action's own id clears it; a rejection or an answer to another request does not.
// Among states of this table, a newer hand or any other round of hand 7 clears it, even round 1.
// An older hand does not, whatever its round: hand 6, round 9 leaves it pending. States of another
// table are not looked at, and joining another table drops the action.
INSTANTIATE_TEST_SUITE_P(
    Events, PokerClientClearTest,
    testing::Values(
        ClearCase{"OkayAnswer", [](PokerClientTest& t, std::uint32_t id) { t.receive(response(id, OKAY)); }, 0},
        ClearCase{"Rejection", [](PokerClientTest& t, std::uint32_t id) { t.receive(response(id, E_INVALID)); }, 1},
        ClearCase{"AnswerToAnotherId",
                  [](PokerClientTest& t, std::uint32_t id) { t.receive(response(id + 100, OKAY)); }, 1},
        ClearCase{"AnswerToTheJoin", [](PokerClientTest& t, std::uint32_t) { t.receive(response(t.joinId, OKAY)); }, 1},
        ClearCase{"SameHandAndRound", [](PokerClientTest& t, std::uint32_t) { t.receive(tableState(kTable, 7, 2)); },
                  1},
        ClearCase{"NextRound", [](PokerClientTest& t, std::uint32_t) { t.receive(tableState(kTable, 7, 3)); }, 0},
        ClearCase{"AnyOtherRoundOfTheSameHand",
                  [](PokerClientTest& t, std::uint32_t) { t.receive(tableState(kTable, 7, 1)); }, 0},
        ClearCase{"NextHand", [](PokerClientTest& t, std::uint32_t) { t.receive(tableState(kTable, 8, 0)); }, 0},
        ClearCase{"OlderHand", [](PokerClientTest& t, std::uint32_t) { t.receive(tableState(kTable, 6, 9)); }, 1},
        ClearCase{"AnotherTablesNewerHand",
                  [](PokerClientTest& t, std::uint32_t) { t.receive(tableState(kOtherTable, 9, 0)); }, 1},
        ClearCase{"ClosingKeepsItForTheNextJoin",
                  [](PokerClientTest& t, std::uint32_t) { t.client->closeConnection(); }, 1},
        ClearCase{"Leaving",
                  [](PokerClientTest& t, std::uint32_t) {
                      t.client->closeConnection();
                      t.client->dropPendingActions();
                  },
                  0},
        ClearCase{"JoinOfAnotherTable",
                  [](PokerClientTest& t, std::uint32_t) {
                      nettest::LogCapture quiet;
                      t.client->connectToTable(kPlayer, kOtherTable, nullptr, nullptr);
                  },
                  0}),
    [](const testing::TestParamInfo<ClearCase>& info) { return std::string(info.param.name); });

TEST_F(PokerClientTest, RejectedActionKeepsBeingResent) {
    open();
    runFor(0.5);
    const std::uint32_t id = client->sendAction(kTable, kPlayer, 2, CALL, 40, 9);
    // The rejection leaves the action pending, so the ticks at 2 s and 3 s resend it: one original
    // and two repeats make 3.
    receive(response(id, E_INVALID));
    runFor(2.5);
    EXPECT_EQ(socket.sent.size(), 3u);
}

TEST_F(PokerClientTest, OlderHandStillReplacesTheLastTableState) {
    open();
    join();
    receive(tableState(kTable, 7, 2));
    // Hand 6 does not clear a pending action after hand 7, yet it is stored and delivered like any
    // other state. The two rules are separate.
    receive(tableState(kTable, 6, 1));
    EXPECT_EQ(client->getLastTableState().hand_id(), 6u);
    EXPECT_THAT(delegate.received, ElementsAre("pb_table_state 7/2", "pb_table_state 6/1"));
}

struct FilterCase {
    const char* name;
    // A factory and not a message, because test parameters must be copyable and a unique_ptr is
    // not.
    std::function<std::unique_ptr<google::protobuf::Message>()> make;
    bool delivered;
};

class PokerClientFilterTest : public PokerClientTest, public testing::WithParamInterface<FilterCase> {};

TEST_P(PokerClientFilterTest, DropsTableMessagesOfAnotherTable) {
    open();
    join();
    const auto message = GetParam().make();
    nettest::LogCapture log;
    receive(*message);
    EXPECT_EQ(delegate.received.size(), GetParam().delivered ? 1u : 0u);
    // Dropping is silent, so a filtered message leaves a trace neither in the delegate nor in the
    // log.
    EXPECT_EQ(log.text(), "");
}

template <typename T>
std::function<std::unique_ptr<google::protobuf::Message>()> make(std::function<void(T&)> fill) {
    // The filler is captured by value, so the returned function can outlive the call, and each run
    // builds a fresh message.
    return [fill] {
        auto message = std::make_unique<T>();
        fill(*message);
        return std::unique_ptr<google::protobuf::Message>(std::move(message));
    };
}

void fillHand(pb_hand* hand) {
    pb_card* card = hand->add_cards();
    card->set_rank(12);
    card->set_suit(1);
}

// The filter covers the message types that change what is shown of a table. Chat carries a table
// id too but passes, whichever table it names.
INSTANTIATE_TEST_SUITE_P(
    Messages, PokerClientFilterTest,
    testing::Values(
        FilterCase{"TableDescOfAnotherTable", make<pb_table_desc>([](auto& m) { m.set_table_id(kOtherTable); }), false},
        FilterCase{"TableDescOfThisTable", make<pb_table_desc>([](auto& m) { m.set_table_id(kTable); }), true},
        FilterCase{"TableStateOfAnotherTable", make<pb_table_state>([](auto& m) { m = tableState(kOtherTable, 1, 1); }),
                   false},
        FilterCase{"PocketCardsOfAnotherTable", make<pb_pocket_cards>([](auto& m) {
                       m.set_table_id(kOtherTable);
                       m.set_hand_id(1);
                       fillHand(m.mutable_hand());
                   }),
                   false},
        FilterCase{"ShowHandOfAnotherTable", make<pb_show_hand>([](auto& m) {
                       m.set_table_id(kOtherTable);
                       m.set_hand_id(1);
                       m.set_round_id(1);
                       m.set_seat(2);
                       fillHand(m.mutable_hand());
                   }),
                   false},
        FilterCase{"MisdealOfAnotherTable", make<pb_sc_misdealt_hand>([](auto& m) {
                       m.set_table_id(kOtherTable);
                       m.set_hand_id(1);
                   }),
                   false},
        FilterCase{"RebuyOfAnotherTable", make<pb_sc_sng_rebuy>([](auto& m) {
                       m.set_table_id(kOtherTable);
                       m.set_hand_id(1);
                       m.set_amount(100);
                       m.set_currency(1);
                       m.set_timeout(10);
                   }),
                   false},
        FilterCase{"ChatOfAnotherTableIsNotFiltered", make<pb_sc_chat>([](auto& m) { m = chat(kOtherTable, "x"); }),
                   true}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST_F(PokerClientTest, LargeBatchIsReportedAndStillDeliveredInOrder) {
    open();
    const auto a = chat(kTable, "a"), b = chat(kTable, "b"), c = chat(kTable, "c"), d = chat(kTable, "d");
    nettest::LogCapture log;
    // Four messages in one read are one more than the limit of 3. The limit only causes the log
    // line; nothing is dropped or reordered.
    receive({&a, &b, &c, &d});
    EXPECT_THAT(delegate.received, ElementsAre("pb_sc_chat a", "pb_sc_chat b", "pb_sc_chat c", "pb_sc_chat d"));
    EXPECT_THAT(log.text(), HasSubstr(": dequeuing more than 3 messages. count=4\n"));
}

TEST_F(PokerClientTest, CullModeDeliversOnlyTheNewestTableStateOncePerFrame) {
    setDebugKey("cullstate", "yes");
    open();
    join();
    const auto first = tableState(kTable, 1, 1), second = tableState(kTable, 1, 2), third = tableState(kTable, 1, 3);
    const auto line = chat(kTable, "between");
    // The chat is delivered at once while the three states are held back. The last state is
    // already round 3, so getLastTableState() can be ahead of what the delegate has seen.
    receive({&first, &line, &second, &third});
    EXPECT_THAT(delegate.received, ElementsAre("pb_sc_chat between"));
    EXPECT_EQ(client->getLastTableState().round_id(), 3u);

    // The first frame delivers the held state; the second shows that it is not delivered again.
    runFor(0.25);
    runFor(0.25);
    EXPECT_THAT(delegate.received, ElementsAre("pb_sc_chat between", "pb_table_state 1/3"));
}

TEST_F(PokerClientTest, LatencyIsTheWeightedMeanOfTheSamplesNewestFirst) {
    open();
    join();
    runFor(1.0);  // the first ping goes out a second after the join
    const std::uint64_t ping = lastPingId();
    ASSERT_NE(ping, 0u);
    // Only the clock moves and no frame runs, so the pong is exactly 0.2 s late and no timer fires
    // in between.
    clock.advance(0.2);
    receive(pong(ping));
    EXPECT_NEAR(client->getNetworkLatency(), weightedLatency({0.2}), 1e-9);
    EXPECT_NEAR(client->getNetworkLatency(), 0.0656, 1e-4);
}

TEST_F(PokerClientTest, NextPingWaitsForTheLatencyCheckInterval) {
    open();
    join();
    runFor(1.0);
    receive(pong(lastPingId()));
    const std::size_t sentBefore = socket.sent.size();
    // The interval is 5 s here and counts from the ping: 4.75 s is too early, and the last quarter
    // makes it due.
    runFor(4.75);
    EXPECT_EQ(socket.sent.size(), sentBefore);
    runFor(0.25);
    EXPECT_EQ(socket.sent.size(), sentBefore + 1);
}

TEST_F(PokerClientTest, UnknownOrRepeatedPongIsLoggedAndIgnored) {
    open();
    join();
    runFor(1.0);
    const std::uint64_t ping = lastPingId();
    nettest::LogCapture log;
    // An id that was not asked for is logged and does not end the wait, so the real pong can still
    // be measured 0.1 s after the ping.
    receive(pong(ping + 50));
    clock.advance(0.1);
    receive(pong(ping));
    // If the repeated pong were measured, it would add a sample of about 100 s. The latency has to
    // stay at that of the single 0.1 s sample.
    clock.advance(100.0);
    receive(pong(ping));
    EXPECT_THAT(log.text(), HasSubstr(": Received unknown pong id. Waiting for ping_id=" + std::to_string(ping) +
                                      " got pong_id=" + std::to_string(ping + 50) + "\n"));
    EXPECT_NEAR(client->getNetworkLatency(), weightedLatency({0.1}), 1e-9);
}

TEST_F(PokerClientTest, SlowPingReportsCongestionOnceAndItsPongClearsItOnce) {
    nettest::NotificationRecorder recorder({"SOCKET_SPEED_SLOW", "SOCKET_SPEED_OK"});
    open();
    join();
    runFor(1.0);  // ping sent at a tick
    const std::uint64_t ping = lastPingId();
    runFor(2.0);
    // The ping has been out for 2 s, but an unanswered ping counts as 1.5 s at this point.
    EXPECT_DOUBLE_EQ(client->getNetworkLatency(), 1.5);
    nettest::LogCapture log;
    runFor(1.0);  // 3.0 s: not more than the threshold yet
    EXPECT_THAT(recorder.posted, IsEmpty());
    // At 4 s the threshold of 3 s is passed and the slow state is posted. The two seconds after it
    // are just as slow but must not post again.
    runFor(1.0);
    runFor(2.0);
    EXPECT_THAT(recorder.posted, ElementsAre("SOCKET_SPEED_SLOW"));
    EXPECT_THAT(log.text(), HasSubstr(": Congested network. delta=4.000000 threshold=3.000000\n"));
    EXPECT_TRUE(client->isCongested());

    // At 6 s this ping has not been given up yet, so its pong still counts. The second, equal pong
    // no longer matches and posts nothing.
    receive(pong(ping));
    receive(pong(ping));
    EXPECT_THAT(recorder.posted, ElementsAre("SOCKET_SPEED_SLOW", "SOCKET_SPEED_OK"));
    EXPECT_FALSE(client->isCongested());
}

TEST_F(PokerClientTest, LostPongCountsAsSlowAndThePingsGoOnUntilOneIsAnswered) {
    nettest::NotificationRecorder recorder({"SOCKET_SPEED_SLOW", "SOCKET_SPEED_OK"});
    open();
    join();
    runFor(1.0);
    const std::uint64_t lost = lastPingId();
    // With an interval of 5 s a ping is given up after 10 s, so at 9.75 s the lost one is still
    // the latest.
    runFor(9.75);
    EXPECT_EQ(lastPingId(), lost);
    EXPECT_THAT(recorder.posted, ElementsAre("SOCKET_SPEED_SLOW"));
    runFor(0.25);  // twice the interval after the lost ping: the next one goes out without its pong
    const std::uint64_t next = lastPingId();
    ASSERT_NE(next, lost);
    // Only the ping sent last can be answered, so this pong does not end the congestion.
    receive(pong(lost));  // too late: it answers a ping given up
    EXPECT_TRUE(client->isCongested());

    clock.advance(0.1);
    receive(pong(next));
    EXPECT_THAT(recorder.posted, ElementsAre("SOCKET_SPEED_SLOW", "SOCKET_SPEED_OK"));
    EXPECT_FALSE(client->isCongested());
    // The lost ping stays in the history as a sample of 1.5 s behind the new one: (0.1 + 0.75 *
    // 1.5) / 3.05078125, about 0.40.
    EXPECT_NEAR(client->getNetworkLatency(), weightedLatency({0.1, 1.5}), 1e-9);

    // Without any pong at all the pings keep their schedule.
    std::size_t pings = 0;
    const std::size_t from = socket.sent.size();
    // The next ping is due 5 s after the answered one, the following ones 10 s apart because no
    // pong comes: about 5, 15 and 25 s, so three in 30 s. The slow state is posted once for the
    // whole stretch.
    runFor(30.0);
    for (const std::string& text : sentSince(from)) pings += text.rfind("pb_cs_ping", 0) == 0 ? 1 : 0;
    EXPECT_EQ(pings, 3u);
    EXPECT_THAT(recorder.posted, ElementsAre("SOCKET_SPEED_SLOW", "SOCKET_SPEED_OK", "SOCKET_SPEED_SLOW"));
}

struct ReplacedConnectionCase {
    const char* name;
    std::function<void(PokerClientTest&)> replace;
};

class PokerClientReplacedConnectionTest : public PokerClientTest,
                                          public testing::WithParamInterface<ReplacedConnectionCase> {};

TEST_P(PokerClientReplacedConnectionTest, ResetsTheSpeedAndAnnouncesTheEndOfTheSlowOne) {
    nettest::NotificationRecorder recorder({"SOCKET_SPEED_SLOW", "SOCKET_SPEED_OK"});
    open();
    join();
    // The ping goes out at 1 s, so at 5 s it is 4 s old and past the threshold.
    runFor(5.0);
    ASSERT_TRUE(client->isCongested());
    // The old ping can no longer be answered on the new connection. The client therefore has to
    // end the slow state itself, or listeners would go on showing it.
    GetParam().replace(*this);
    EXPECT_FALSE(client->isCongested());
    EXPECT_THAT(recorder.posted, ElementsAre("SOCKET_SPEED_SLOW", "SOCKET_SPEED_OK"));
    EXPECT_DOUBLE_EQ(client->getNetworkLatency(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Replacements, PokerClientReplacedConnectionTest,
    testing::Values(ReplacedConnectionCase{"Rejoin", [](PokerClientTest& t) { t.join(); }},
                    ReplacedConnectionCase{"Closing", [](PokerClientTest& t) { t.client->closeConnection(); }}),
    [](const testing::TestParamInfo<ReplacedConnectionCase>& info) { return std::string(info.param.name); });

struct TimeoutCase {
    double requested;
    double interval;
    const char* logLine;
};

class PokerClientTimeoutTest : public PokerClientTest, public testing::WithParamInterface<TimeoutCase> {};

TEST_P(PokerClientTimeoutTest, ClampsTheLatencyCheckInterval) {
    nettest::LogCapture log;
    client->setLatencyCheckTimeout(GetParam().requested);
    EXPECT_DOUBLE_EQ(client->getLatencyCheckTimeout(), GetParam().interval);
    EXPECT_THAT(log.text(), HasSubstr(std::string(": ") + GetParam().logLine + "\n"));
}

// Requests are held between 5 and 120 seconds. NaN compares false with both bounds and would slip
// through a plain check; it has to end at the lower one.
INSTANTIATE_TEST_SUITE_P(
    Requests, PokerClientTimeoutTest,
    testing::Values(TimeoutCase{1, 5, "setLatencyCheckTimeout requested=1.000000 timeout=5.000000"},
                    TimeoutCase{300, 120, "setLatencyCheckTimeout requested=300.000000 timeout=120.000000"},
                    TimeoutCase{30, 30, "setLatencyCheckTimeout requested=30.000000 timeout=30.000000"},
                    TimeoutCase{std::numeric_limits<double>::quiet_NaN(), 5,
                                "setLatencyCheckTimeout requested=nan timeout=5.000000"}));

TEST_F(PokerClientTest, OpeningTwiceKeepsTheFirstTransport) {
    EXPECT_TRUE(client->openConnection("first.example", 1, true));
    const PokerStreamTransport* first = client->getTransport();
    // Returns true because a connection exists, but the new host, port and TLS flag are ignored.
    // Changing servers takes a closeConnection() first.
    EXPECT_TRUE(client->openConnection("second.example", 2, false));
    EXPECT_EQ(client->getTransport(), first);
    EXPECT_EQ(first->getHost(), "first.example");
    EXPECT_THAT(socket.connects, ElementsAre("first.example:1:tls"));
}

// After the Java side gave the socket up, a reconnect must reach a new socket; while the socket
// is only reconnecting, the transport is kept.
TEST_F(PokerClientTest, OpeningAfterTheSocketWasGivenUpConnectsANewOne) {
    EXPECT_TRUE(client->openConnection("first.example", 1, true));
    JNISocketMessage::createSocketStateChanged(NetworkState_connectingToServer)->execute(0);
    EXPECT_TRUE(client->openConnection("first.example", 1, true));
    EXPECT_THAT(socket.connects, ElementsAre("first.example:1:tls")) << "a socket that reconnects is kept";

    // This state means that the socket is gone for good. The next open replaces the transport,
    // which disconnects the old one once and connects again with the same address.
    JNISocketMessage::createSocketStateChanged(NetworkState_disconnected)->execute(0);
    EXPECT_TRUE(client->openConnection("first.example", 1, true));
    EXPECT_THAT(socket.connects, ElementsAre("first.example:1:tls", "first.example:1:tls"));
    EXPECT_EQ(socket.disconnects, 1) << "the old transport let go of its socket";
    EXPECT_FALSE(client->getTransport()->isSocketGone());
}

TEST_F(PokerClientTest, ClosingTearsDownTheConnectionButKeepsTheLastHand) {
    open();
    join();
    receive(tableState(kTable, 7, 2));
    client->sendAction(kTable, kPlayer, 2, CALL, 40, 7);
    client->closeConnection();
    EXPECT_EQ(socket.disconnects, 1);
    EXPECT_EQ(client->getTransport(), nullptr);
    EXPECT_EQ(androidGetSocketOwner(), nullptr);
    EXPECT_EQ(client->getCurrentTableId(), 0u);
    // The stored state is emptied, but hand and round are remembered apart from it, as the second
    // half of the test shows.
    EXPECT_FALSE(client->getLastTableState().has_hand_id());
    EXPECT_EQ(client->getNumPendingRetryActions(), 1u);  // kept for the next join
    EXPECT_EQ(client->getBetTracker()->allInBet(), 0u);

    const std::size_t sent = socket.sent.size();
    // Long enough for pings and resends if their timers still ran. The pending action stays in the
    // list without being sent.
    runFor(10.0);  // no ping, no resend
    EXPECT_EQ(socket.sent.size(), sent);
    // Empties the list, so that the count of 1 further down can only be the new action.
    client->dropPendingActions();

    // Hand 7 round 2 is still the last one: the same state does not clear a new action.
    open();
    join();
    client->sendAction(kTable, kPlayer, 2, CALL, 40, 7);
    receive(tableState(kTable, 7, 2));
    EXPECT_EQ(client->getNumPendingRetryActions(), 1u);

    client->closeConnection();
    // The second close finds no transport and does nothing: two connections were opened, and two
    // disconnects are counted.
    client->closeConnection();
    EXPECT_EQ(socket.disconnects, 2);
}

// The player acted; the connection dropped before the answer. The Java side reconnects by
// itself (and drops what was handed to it meanwhile), and the client joins again.
class PokerClientRejoinTest : public PokerClientTest {
public:
    void SetUp() override {
        PokerClientTest::SetUp();
        open();
        // The join is sent while the list is being built, so its answer exists before receive()
        // runs. Answer and state arrive in one read, as they do after the rejoin.
        receive({&answerTo(join()), &state_});
        runFor(0.5);
        actionId = client->sendAction(kTable, kPlayer, 2, CALL, 40, 7);
        action = socket.sentTexts().back();
        JNISocketMessage::createSocketReconnected()->execute(0);
        rejoinId = join();
        // Taken after the join was sent, so the join itself is not among the messages counted
        // later.
        afterRejoin = socket.sent.size();
    }

    const pb_sc_response& answerTo(std::uint32_t id, code result = OKAY) {
        // Kept in a member so that its address stays valid inside the list given to receive().
        // Each call overwrites the one before, so a batch can hold only one such answer.
        answer_ = response(id, result);
        return answer_;
    }
    // The messages sent since the rejoin, the actions among them.
    std::vector<std::string> actionsSinceRejoin() const {
        std::vector<std::string> actions;
        for (const std::string& text : sentSince(afterRejoin)) {
            // Commands for the table go out in this wrapper, so the prefix picks the action and
            // leaves out pings.
            if (text.rfind("pb_hp_cm_server", 0) == 0) actions.push_back(text);
        }
        return actions;
    }

    std::uint32_t actionId = 0;
    std::uint32_t rejoinId = 0;
    std::string action;
    std::size_t afterRejoin = 0;

private:
    pb_sc_response answer_;
    pb_table_state state_ = ourTurn(7, 2);
};

TEST_F(PokerClientRejoinTest, KeptActionWaitsForTheRejoinsAnswerAndGoesOnceWithItsOwnId) {
    // Far longer than the 0.75 s after which an action is normally resent; the missing join answer
    // alone holds it back.
    runFor(3.0);
    EXPECT_THAT(actionsSinceRejoin(), IsEmpty()) << "nothing may reach the table before the new join";
    EXPECT_EQ(client->getNumPendingRetryActions(), 1u);

    const pb_table_state state = ourTurn(7, 2);
    // The join's answer comes first and then the state that shows the table still waiting for seat
    // 2 in hand 7, round 2. The action goes out with its old text and id, not as a new request.
    receive({&answerTo(rejoinId), &state});
    EXPECT_THAT(actionsSinceRejoin(), ElementsAre(action));
    EXPECT_THAT(action, HasSubstr("message_id: " + std::to_string(actionId)));
    // One confirmation for each accepted join, the first of them in SetUp.
    EXPECT_EQ(socket.sessionConfirmations, 2);

    receive(answerTo(actionId));
    runFor(3.0);
    EXPECT_THAT(actionsSinceRejoin(), ElementsAre(action));
    EXPECT_EQ(client->getNumPendingRetryActions(), 0u);
}

struct RejoinCase {
    const char* name;
    code joinAnswer;
    pb_table_state state;
    bool resent;
};

class PokerClientRejoinCaseTest : public PokerClientRejoinTest, public testing::WithParamInterface<RejoinCase> {};

TEST_P(PokerClientRejoinCaseTest, KeptActionGoesAgainOnlyWhileTheTableStillWaitsForIt) {
    receive({&answerTo(rejoinId, GetParam().joinAnswer), &GetParam().state});
    // Counted before time passes, because in the resent case the timer would soon add more copies.
    // The dropped cases are checked again after three seconds.
    EXPECT_EQ(actionsSinceRejoin().size(), GetParam().resent ? 1u : 0u);
    runFor(3.0);
    EXPECT_EQ(client->getNumPendingRetryActions(), GetParam().resent ? 1u : 0u);
    if (!GetParam().resent) {
        EXPECT_THAT(actionsSinceRejoin(), IsEmpty());
    }
}

// The action is sent again only if the join is accepted, hand and round are unchanged, and our own
// seat is the one speaking. If one of these fails, it is dropped for good and not kept for a later
// state.
INSTANTIATE_TEST_SUITE_P(States, PokerClientRejoinCaseTest,
                         testing::Values(RejoinCase{"StillOurTurn", OKAY, ourTurn(7, 2), true},
                                         RejoinCase{"NextRound", OKAY, ourTurn(7, 3), false},
                                         RejoinCase{"NextHand", OKAY, ourTurn(8, 2), false},
                                         RejoinCase{"AnotherSeatSpeaks", OKAY, stateWithSpeaker(7, 2, 5), false},
                                         RejoinCase{"OurSeatIsGone", OKAY, tableState(kTable, 7, 2), false},
                                         RejoinCase{"JoinRefused", E_INVALID, ourTurn(7, 2), false}),
                         [](const testing::TestParamInfo<RejoinCase>& info) { return std::string(info.param.name); });

TEST_F(PokerClientRejoinTest, ClosedConnectionKeepsTheActionForTheNextJoinOfItsTable) {
    client->closeConnection();
    open();
    const std::uint32_t again = join();
    // Taken after the new join, so the comparison expects the kept action and nothing else.
    const std::size_t from = socket.sent.size();
    const pb_table_state state = ourTurn(7, 2);
    receive({&answerTo(again), &state});
    EXPECT_THAT(sentSince(from), ElementsAre(action));
}

TEST_F(PokerClientTest, SocketErrorsGoToTheDelegate) {
    open();
    // The code reaches the delegate unchanged, sign included.
    JNISocketMessage::createSocketError(-100)->execute(0);
    EXPECT_THAT(delegate.errors, ElementsAre(-100));
}

TEST_F(PokerClientTest, DelegateMayCloseTheConnectionInTheMiddleOfABatch) {
    open();
    join();
    // The callback runs inside the client's loop over the batch. The client has to notice that its
    // transport is gone and stop, so "b" is not delivered although it came in the same read.
    delegate.onMessage = [this] { client->closeConnection(); };
    const auto a = chat(kTable, "a"), b = chat(kTable, "b");
    receive({&a, &b});
    EXPECT_THAT(delegate.received, ElementsAre("pb_sc_chat a"));
    EXPECT_EQ(client->getTransport(), nullptr);
}

}  // namespace

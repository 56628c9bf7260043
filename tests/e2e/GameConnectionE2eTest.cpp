// The game connection end to end: the core's poker client and stream transport, the real Java
// socket of the desktop side in an embedded JVM, and the local game server process on loopback,
// over TCP and TLS. The test is the engine thread: it runs the director's frames on the real
// clock and waits for each step with a bounded timeout.

#include <arpa/inet.h>
#include <jni.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "servers/LocalServerHarness.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/platform/UserDefaults.h"
#include "jvm/EmbeddedJvm.h"
#include "net/NetTestSupport.h"
#include "net/PokerClient.h"
#include "net/PokerClientDelegate.h"
#include "net/PokerMessage.h"
#include "net/SessionMessage.h"
#include "poker.pb.h"

extern "C" {
void Java_com_moorfield_tamarack_SocketTransport_onAndroidReceiveBytes(JNIEnv*, jclass, jbyteArray, jint);
void Java_com_moorfield_tamarack_SocketTransport_onAndroidSocketReconnect(JNIEnv*, jclass);
void Java_com_moorfield_tamarack_SocketTransport_onAndroidSocketError(JNIEnv*, jclass, jint);
void Java_com_moorfield_tamarack_SocketTransport_onAndroidSocketChangeState(JNIEnv*, jclass, jint);
void Java_com_moorfield_tamarack_JNIUtils_defaultsSetDebugKey(JNIEnv*, jclass, jstring, jstring);
}

namespace {

using localserver::testing::Guest;
using localserver::testing::ServerProcess;
using Clock = std::chrono::steady_clock;

constexpr const char* kLoopback = "127.0.0.1";
constexpr const char* kConnected = "notification.comm.socket_connected";
constexpr const char* kDisconnected = "notification.comm.socket_disconnected";
constexpr const char* kReconnected = "notification.comm.socket_reconnect";
constexpr const char* kSpeedSlow = "SOCKET_SPEED_SLOW";
constexpr const char* kSpeedOk = "SOCKET_SPEED_OK";
// The delegate gets this code when the connection is given up: after the reconnect attempts run
// out, and when the TLS certificate is refused.
constexpr int kSocketFailure = -100;

// The table waits long for the player and the bots are quick, so the player's turn comes soon
// and stays until the test has acted.
std::vector<std::string> quickTable(std::vector<std::string> extra = {}) {
    // Flags and their values alternate, and extra is appended behind them, so a test adds whole
    // flag and value pairs. The action timeout of 60 s is longer than the longest single wait in
    // these tests, 20 s, so a slow step does not cost the player the turn.
    std::vector<std::string> args = {
        "--seed", "23", "--bots", "2", "--think-ms", "20", "--hand-pause-ms", "100", "--action-timeout-ms", "60000"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// A loopback peer that accepts every connection and closes it at once, before reading.
class ClosingPeer {
public:
    // The zeroed address leaves the port at 0, so the kernel picks a free one and getsockname
    // reads it back after the bind. If any step fails, port_ stays 0 and no thread is started; the
    // user has to check port() before connecting.
    ClosingPeer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        // Started last, when listener_ and port_ have their final values: the thread reads
        // listener_ without a lock.
        acceptor_ = std::thread([this] { acceptAndClose(); });
    }
    // The order matters: the thread is told to stop and joined before the listener is closed, so
    // it cannot poll a descriptor that is closed or already reused. The join takes about one poll
    // timeout, 50 ms. After a failed constructor there is no thread to join.
    ~ClosingPeer() {
        stop_ = true;
        if (acceptor_.joinable()) acceptor_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    // The thread holds this and the object owns the descriptor, so a copy would close the same
    // socket twice.
    ClosingPeer(const ClosingPeer&) = delete;
    ClosingPeer& operator=(const ClosingPeer&) = delete;

    std::uint16_t port() const { return port_; }
    int connections() const { return connections_; }

private:
    void acceptAndClose() {
        while (!stop_) {
            pollfd waiting{listener_, POLLIN, 0};
            // A poll with a timeout instead of a blocking accept lets the loop look at stop_ every
            // 50 ms even when nobody connects. A timeout and an error both go round again.
            if (::poll(&waiting, 1, 50) <= 0) continue;
            const int accepted = ::accept(listener_, nullptr, nullptr);
            if (accepted < 0) continue;
            // Counted before the close, so by the time the other side notices the closed
            // connection, connections() already includes it.
            ++connections_;
            ::close(accepted);
        }
    }

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    // Written by the acceptor thread and read by the test thread, hence atomic.
    std::atomic<int> connections_{0};
    std::thread acceptor_;
};

// Copies of everything the client hands its delegate.
class DeliveredMessages : public PokerClientDelegate {
public:
    void pokerClientDidReceiveMessage(const PokerClient*, const google::protobuf::Message* message) override {
        // The vector owns each clone through a unique_ptr, so pointers handed out by all() and
        // responsesTo() stay valid when more messages arrive and the vector grows.
        messages.emplace_back(cloneProtobufMessage(*message));
    }
    void pokerClientDidFailWithError(int code) override { errors.push_back(code); }

    // Finds the messages of exactly type T, in order of arrival. The descriptor comparison is what
    // makes the static_cast valid. The result is a snapshot: messages delivered later need a new
    // call.
    template <typename T>
    std::vector<const T*> all() const {
        std::vector<const T*> found;
        for (const auto& message : messages) {
            if (message->GetDescriptor() == T::descriptor()) found.push_back(static_cast<const T*>(message.get()));
        }
        return found;
    }
    // Several responses can carry the same id, one for each time an action was sent. They keep
    // their order of arrival, so back() is the latest answer.
    std::vector<const pb_sc_response*> responsesTo(std::uint32_t messageId) const {
        std::vector<const pb_sc_response*> found;
        for (const pb_sc_response* response : all<pb_sc_response>()) {
            if (response->message_id() == messageId) found.push_back(response);
        }
        return found;
    }
    bool hasError(int code) const {
        for (int error : errors) {
            if (error == code) return true;
        }
        return false;
    }

    std::vector<std::unique_ptr<google::protobuf::Message>> messages;
    std::vector<int> errors;
};

// The target of a join's callback: the response to the join arrives here instead of at the
// delegate.
class JoinAnswers : public engine::Ref {
public:
    // Nothing is appended unless the argument is a PokerMessage holding a pb_sc_response; the name
    // check has to come before the static_cast. A failed assertion returns from this method alone,
    // and join() then runs into its timeout because responses did not grow.
    void answered(engine::Ref* argument) {
        auto* message = dynamic_cast<PokerMessage*>(argument);
        ASSERT_NE(message, nullptr);
        ASSERT_EQ(message->getName(), "pb_sc_response");
        // The unique_ptr takes over the copy, so the response outlives the PokerMessage it came
        // in.
        responses.emplace_back(static_cast<pb_sc_response*>(message->getMessageCopy()));
    }
    std::vector<std::unique_ptr<pb_sc_response>> responses;
};

// Calls System.setProperty, which returns the former value, or null if the property was not set;
// hence the check before that reference is deleted. The references are deleted by hand because the
// test thread does not return to Java, which would free them.
void setJavaProperty(JNIEnv* env, const std::string& name, const std::string& value) {
    jclass system = env->FindClass("java/lang/System");
    jmethodID setProperty = env->GetStaticMethodID(system, "setProperty",
                                                   "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
    jstring key = env->NewStringUTF(name.c_str());
    jstring text = env->NewStringUTF(value.c_str());
    jobject previous = env->CallStaticObjectMethod(system, setProperty, key, text);
    ASSERT_FALSE(env->ExceptionCheck());
    if (previous) env->DeleteLocalRef(previous);
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(key);
    env->DeleteLocalRef(system);
}

// As the desktop host does for "--debug-key KEY=VALUE": through the Java side's entry point.
void setDebugKeyThroughJava(JNIEnv* env, const std::string& key, const std::string& value) {
    jclass utils = env->FindClass("com/moorfield/tamarack/JNIUtils");
    ASSERT_NE(utils, nullptr);
    jmethodID set = env->GetStaticMethodID(utils, "defaultsSetDebugKey", "(Ljava/lang/String;Ljava/lang/String;)V");
    ASSERT_NE(set, nullptr);
    jstring javaKey = env->NewStringUTF(key.c_str());
    jstring javaValue = env->NewStringUTF(value.c_str());
    env->CallStaticVoidMethod(utils, set, javaKey, javaValue);
    // A pending exception must be cleared before further ordinary JNI calls. The failure is
    // recorded without leaving the function, so the references below are still released.
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        ADD_FAILURE() << "JNIUtils.defaultsSetDebugKey threw";
    }
    env->DeleteLocalRef(javaValue);
    env->DeleteLocalRef(javaKey);
    env->DeleteLocalRef(utils);
}

// Holds one client, one server and the recorders of what the client reports. The usual order is
// startServer, signInAndSit, connectAndJoin: signing in needs the running server, and joining
// needs the guest, the table and the stored token. After that a test alternates between provoking
// something and running frames until its effect shows, since the client's reports arrive while
// frames run.
class GameConnectionE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        env_ = EmbeddedJvm::start(EmbeddedJvm::Flavor::Full);
        ASSERT_NE(env_, nullptr);
        // A dropped connection is taken up again quickly, so the test need not wait long.
        setJavaProperty(env_, "tamarack.socket.reconnectDelayMs", "100");
        const std::string settingsDir = localserver::testing::tempDir();
        ASSERT_FALSE(settingsDir.empty());
        // The settings object is a singleton, so it is pointed at this test's directory before
        // signInAndSit stores a token in it.
        engine::UserDefaults::getInstance()->setFilePath(settingsDir + "/settings.json");
        // No GL context here: the frames run everything but drawing.
        engine::Director::getInstance()->setDrawStep([] {});
        client_ = engine::RefPtr<PokerClient>::adopt(new PokerClient());
        client_->init();
        client_->setDelegate(&delivered_);
    }

    // Also runs when SetUp stopped early, so client_ may still be null. The connection is closed
    // first, and the delegate is detached before the client is released. Draining the pool last
    // frees autoreleased objects before the next test. The server goes later, with the fixture's
    // members.
    void TearDown() override {
        if (client_) {
            client_->closeConnection();
            // Lets the Java side's last reports arrive and be dropped with no owner.
            runFramesFor(0.2);
            client_->setDelegate(nullptr);
        }
        client_.reset();
        engine::AutoreleasePool::shared().drain();
    }

    void startServer(std::vector<std::string> args) {
        server_ = std::make_unique<ServerProcess>(std::move(args));
        ASSERT_TRUE(server_->ready()) << server_->readyLine() << server_->log();
    }

    // The form holds name=value pairs such as "reject_actions=2". The post returns after the
    // server has answered, so what the test does next already meets the new setting.
    void setFaults(const std::string& form) {
        const auto answer = localserver::testing::post(server_->httpPort(), "/control/faults", form);
        ASSERT_EQ(answer.status, 200) << form;
    }

    // Signs in, takes a seat and keeps the token where the client reads it at the join.
    void signInAndSit() {
        guest_ = localserver::testing::signInGuest(*server_);
        // Zero stands for a failed sign-in here, and for no seat found below.
        ASSERT_NE(guest_.id, 0u);
        tableId_ = localserver::testing::playNow(*server_, guest_);
        ASSERT_NE(tableId_, 0u);
        engine::UserDefaults::getInstance()->setStringForKey("pref.persist_auth_token", guest_.token);
    }

    // Opens the connection and joins; true once the join's answer reached its callback.
    bool connectAndJoin(bool tls) {
        // The join is requested without waiting for the connected notification, so the ten seconds
        // in join() cover connecting, the TLS handshake if there is one, and the server's answer.
        client_->openConnection(kLoopback, static_cast<std::uint32_t>(tls ? server_->tlsPort() : server_->gamePort()),
                                tls);
        return join();
    }

    bool join() {
        // The responses of earlier joins stay in the list, so the wait is for growth and not for a
        // first entry: on a second join before is 1 and the wait ends at 2. True means that an
        // answer came, not that it was OKAY; callers check the code themselves.
        const std::size_t before = joins_->responses.size();
        joinId_ = client_->connectToTable(guest_.id, tableId_, joins_.get(), callfuncO_selector(JoinAnswers::answered));
        return runFramesUntil([&] { return joins_->responses.size() > before; }, 10);
    }

    // Engine frames on the real clock until the condition holds or the time is up.
    bool runFramesUntil(const std::function<bool()>& done, double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < deadline) {
            engine::Director::getInstance()->mainLoop();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    void runFramesFor(double seconds) {
        runFramesUntil([] { return false; }, seconds);
    }

    // Null when the state does not list the guest, so callers have to check the result or know
    // that the guest is seated.
    const pb_player* ownPlayer(const pb_table_state& state) const {
        for (const pb_player& player : state.players()) {
            if (player.id() == guest_.id) return &player;
        }
        return nullptr;
    }

    // speaking() names a seat, so the guest's own seat is looked up first. The mask test asks for
    // at least one of the three actions act() can send, so a true result means that act() has a
    // legal choice.
    bool isOurTurn() const {
        const pb_table_state& state = client_->getLastTableState();
        const pb_player* player = ownPlayer(state);
        return player && state.table_id() == tableId_ && state.speaking() == player->seat() &&
               (player->allowed_actions() & (CHECK | CALL | FOLD)) != 0;
    }

    // A legal action for the player's turn: check, else call, else fold.
    std::uint32_t act() {
        const pb_table_state& state = client_->getLastTableState();
        const std::uint32_t allowed = ownPlayer(state)->allowed_actions();
        const std::uint32_t action = (allowed & CHECK) ? CHECK : (allowed & CALL) ? CALL : FOLD;
        return client_->sendBettingAction(tableId_, guest_.id, state.round_id(), action, state.hand_id(), false);
    }

    bool waitForOurTurn() {
        return runFramesUntil([&] { return isOurTurn(); }, 20);
    }

    JNIEnv* env_ = nullptr;
    std::unique_ptr<ServerProcess> server_;
    Guest guest_;
    std::uint64_t tableId_ = 0;
    std::uint32_t joinId_ = 0;
    DeliveredMessages delivered_;
    // Reference counted because the client takes an engine::Ref as callback target; adopt takes
    // over the reference that new created.
    engine::RefPtr<JoinAnswers> joins_ = engine::RefPtr<JoinAnswers>::adopt(new JoinAnswers());
    engine::RefPtr<PokerClient> client_;
    // Built with the fixture, before SetUp creates the client, so the counts start at zero and
    // include the first connection.
    nettest::NotificationRecorder notifications_{{kConnected, kDisconnected, kReconnected, kSpeedSlow, kSpeedOk}};
};

// The parameter selects the transport: true for TLS, false for plain TCP.
class GameConnectionOverTransportE2eTest : public GameConnectionE2eTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GameConnectionOverTransportE2eTest, JoinsWithTheStoredTokenPlaysItsOwnTableAndIsAcknowledged) {
    const bool tls = GetParam();
    // Every table state the server sends is preceded by one of another table.
    startServer(quickTable({"--foreign-table-frames"}));
    // The certificate's path is known once the server runs, and the Java side needs it before the
    // connection is opened.
    if (tls) setJavaProperty(env_, "tamarack.truststore", server_->certFile());
    // Set in the tests that look at pending or resent actions, before the client sends any.
    setDebugKeyThroughJava(env_, "protoretry", "yes");
    signInAndSit();

    ASSERT_TRUE(connectAndJoin(tls)) << server_->log();
    EXPECT_EQ(notifications_.count(kConnected), 1);
    ASSERT_EQ(joins_->responses.size(), 1u);
    EXPECT_EQ(joins_->responses[0]->message_id(), joinId_);
    EXPECT_EQ(joins_->responses[0]->response_code(), OKAY) << "the server checks the token carried by the join";
    EXPECT_TRUE(delivered_.responsesTo(joinId_).empty()) << "the callback took the join's answer";

    ASSERT_TRUE(runFramesUntil([&] { return !delivered_.all<pb_table_desc>().empty(); }, 10));
    ASSERT_TRUE(waitForOurTurn()) << server_->log();
    const std::size_t statesSeen = delivered_.all<pb_table_state>().size();
    // Without at least one state the loop below would pass with nothing checked; the wait for a
    // table description above does the same for the second loop.
    EXPECT_GE(statesSeen, 1u);
    for (const pb_table_state* state : delivered_.all<pb_table_state>()) EXPECT_EQ(state->table_id(), tableId_);
    for (const pb_table_desc* desc : delivered_.all<pb_table_desc>()) EXPECT_EQ(desc->table_id(), tableId_);

    const std::uint32_t actionId = act();
    ASSERT_NE(actionId, 0u);
    // No frame has run since act(), so the acknowledgement cannot have been handled yet and the
    // count is exactly one.
    EXPECT_EQ(client_->getNumPendingRetryActions(), 1u);
    ASSERT_TRUE(runFramesUntil([&] { return !delivered_.responsesTo(actionId).empty(); }, 10));
    EXPECT_EQ(delivered_.responsesTo(actionId)[0]->response_code(), OKAY);
    EXPECT_EQ(client_->getNumPendingRetryActions(), 0u) << "the acknowledgement clears the pending action";
    EXPECT_EQ(notifications_.count(kDisconnected), 0);
    EXPECT_TRUE(delivered_.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Transports, GameConnectionOverTransportE2eTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tls" : "Tcp"; });

TEST_F(GameConnectionE2eTest, TableMessagesOfAnotherTableAreDroppedButItsChatIsDelivered) {
    startServer(quickTable());
    signInAndSit();
    ASSERT_TRUE(connectAndJoin(false));
    ASSERT_TRUE(runFramesUntil([&] { return !delivered_.all<pb_table_state>().empty(); }, 10));

    // The message types that must not reach the delegate when they name another table. Chat is
    // added to the sent frames below as the counterpart that must get through.
    const std::vector<std::string> filtered = {"pb_table_state",  "pb_table_desc", "pb_pocket_cards",
                                               "pb_sc_sng_rebuy", "pb_show_hand",  "pb_sc_misdealt_hand"};
    std::vector<std::string> foreign = filtered;
    foreign.emplace_back("pb_sc_chat");
    for (const std::string& type : foreign) {
        const auto sent = localserver::testing::post(server_->httpPort(), "/control/foreign_frame",
                                                     "player=" + std::to_string(guest_.id) + "&type=" + type);
        // One connection means that the frame went out to the guest's socket; with zero, the
        // checks below would prove nothing.
        ASSERT_EQ(sent.body["connections"].asInt(), 1) << type;
    }
    // The server echoes our own chat line after the foreign frames: once it is here, so is all before it.
    client_->sendChat(tableId_, guest_.id, "after the foreign frames");
    ASSERT_TRUE(runFramesUntil(
        [&] {
            for (const pb_sc_chat* chat : delivered_.all<pb_sc_chat>()) {
                if (chat->text() == "after the foreign frames") return true;
            }
            return false;
        },
        10));

    int foreignChats = 0;
    for (const pb_sc_chat* chat : delivered_.all<pb_sc_chat>()) foreignChats += chat->table_id() != tableId_ ? 1 : 0;
    // The one foreign chat shows that the injected frames did reach the client, so the absence of
    // the other six types is the filter's doing and not a lost delivery.
    EXPECT_EQ(foreignChats, 1);
    for (const auto& message : delivered_.messages) {
        const std::string& type = message->GetDescriptor()->full_name();
        if (std::find(filtered.begin(), filtered.end(), type) == filtered.end()) continue;
        // The filtered types share the field's name but no common accessor, so the table id is
        // read through reflection.
        const google::protobuf::FieldDescriptor* field = message->GetDescriptor()->FindFieldByName("table_id");
        EXPECT_EQ(message->GetReflection()->GetUInt64(*message, field), tableId_) << type;
    }
}

TEST_F(GameConnectionE2eTest, UnacknowledgedActionIsResentWithItsIdUntilTheServerTakesIt) {
    startServer(quickTable());
    setDebugKeyThroughJava(env_, "protoretry", "yes");
    signInAndSit();
    ASSERT_TRUE(connectAndJoin(false));
    ASSERT_TRUE(waitForOurTurn()) << server_->log();

    // The server refuses the next two actions; each resend carries the same id.
    setFaults("reject_actions=2");
    // act() is called once. Any further response with this id therefore comes from the client
    // sending the action again by itself.
    const std::uint32_t actionId = act();
    ASSERT_TRUE(runFramesUntil(
        [&] {
            const auto responses = delivered_.responsesTo(actionId);
            // Looks at the latest response, because the first two are refusals and the wait must
            // go on past them.
            return !responses.empty() && responses.back()->response_code() == OKAY;
        },
        15));
    const auto responses = delivered_.responsesTo(actionId);
    // Two refusals and the acceptance make three responses. A fourth would mean that the client
    // went on sending after it was acknowledged.
    ASSERT_EQ(responses.size(), 3u);
    EXPECT_NE(responses[0]->response_code(), OKAY);
    EXPECT_NE(responses[1]->response_code(), OKAY);
    EXPECT_EQ(client_->getNumPendingRetryActions(), 0u);
}

TEST_F(GameConnectionE2eTest, SlowPongIsReportedAsCongestionOnceAndClearedOnce) {
    // The first ping goes out a second after the join; its pong comes back 5 s later, a whole
    // second after the tick that finds it overdue.
    startServer(quickTable({"--pong-delay-ms", "5000"}));
    signInAndSit();
    ASSERT_TRUE(connectAndJoin(false));

    // The ping leaves about 1 s after the join and is found overdue at about 5 s, which 8 s
    // covers. The pong follows at about 6 s, so the next wait of 5 s is enough for the recovery.
    ASSERT_TRUE(runFramesUntil([&] { return notifications_.count(kSpeedSlow) > 0; }, 8));
    EXPECT_EQ(notifications_.count(kSpeedOk), 0);
    // Read between the two reports, while the ping is still unanswered; once the pong is in, the
    // test below just asks for a positive latency.
    EXPECT_DOUBLE_EQ(client_->getNetworkLatency(), 1.5);
    ASSERT_TRUE(runFramesUntil([&] { return notifications_.count(kSpeedOk) > 0; }, 5));
    EXPECT_EQ(notifications_.count(kSpeedSlow), 1);
    EXPECT_EQ(notifications_.count(kSpeedOk), 1);
    EXPECT_FALSE(client_->isCongested());
    EXPECT_GT(client_->getNetworkLatency(), 0.0);
}

TEST_F(GameConnectionE2eTest, PongsLostForAWhileAreReportedSlowAndTheFirstAnsweredPingClearsIt) {
    startServer(quickTable());
    signInAndSit();
    ASSERT_TRUE(connectAndJoin(false));
    setFaults("drop_pongs=1");
    // Start of the outage, from which the fixed length of ten seconds below is measured.
    const auto dropping = Clock::now();

    ASSERT_TRUE(runFramesUntil([&] { return notifications_.count(kSpeedSlow) > 0; }, 8));
    // Runs the rest of the ten seconds: if the slow report took 5 s, another 5 s follow. This
    // keeps pongs missing well after the report, so the count below also shows that the report is
    // not repeated.
    runFramesUntil([] { return false; }, 10 - std::chrono::duration<double>(Clock::now() - dropping).count());
    setFaults("drop_pongs=0");
    // The pings went on without their pongs, so the next one is answered.
    ASSERT_TRUE(runFramesUntil([&] { return notifications_.count(kSpeedOk) > 0; }, 8)) << server_->log();
    EXPECT_EQ(notifications_.count(kSpeedSlow), 1);
    EXPECT_EQ(notifications_.count(kSpeedOk), 1);
    EXPECT_FALSE(client_->isCongested());
    const auto status = localserver::testing::get(server_->httpPort(), "/control/status");
    EXPECT_GE(status.body["counters"]["pongs_dropped"].asUInt64(), 1u);
    EXPECT_GT(status.body["counters"]["pings"].asUInt64(), status.body["counters"]["pongs_dropped"].asUInt64())
        << "a ping was sent after the lost ones";
}

TEST_F(GameConnectionE2eTest, SocketClosedByTheServerIsReconnectedAndTheTableJoinedAgain) {
    startServer(quickTable());
    signInAndSit();
    ASSERT_TRUE(connectAndJoin(false));
    ASSERT_TRUE(runFramesUntil([&] { return !delivered_.all<pb_table_state>().empty(); }, 10));

    const auto closed = localserver::testing::post(server_->httpPort(), "/control/close",
                                                   "player=" + std::to_string(guest_.id));
    ASSERT_EQ(closed.body["connections"].asInt(), 1);
    ASSERT_TRUE(runFramesUntil([&] { return notifications_.count(kReconnected) == 1; }, 10)) << server_->log();
    // The first connection and the renewed one each post the connected notification; the reconnect
    // notification comes on top of the second.
    EXPECT_EQ(notifications_.count(kConnected), 2);
    EXPECT_EQ(notifications_.count(kDisconnected), 0) << "the Java side took the connection up again by itself";

    // What the scripts do on the reconnect: join the table again on the same client.
    const std::size_t statesBefore = delivered_.all<pb_table_state>().size();
    // The client joins anew on the connection it already has. The states were counted just before,
    // so the wait below needs one that arrived after the reconnect.
    ASSERT_TRUE(join());
    EXPECT_EQ(joins_->responses.back()->response_code(), OKAY);
    EXPECT_TRUE(runFramesUntil([&] { return delivered_.all<pb_table_state>().size() > statesBefore; }, 10));
    EXPECT_TRUE(delivered_.errors.empty());
}

TEST_F(GameConnectionE2eTest, PeerThatClosesEveryConnectionAtOnceIsGivenUpAfterTheBoundedAttempts) {
    ClosingPeer peer;
    ASSERT_NE(peer.port(), 0);
    // No game server runs in this test and the peer reads nothing, so any non-zero guest and table
    // will do.
    guest_.id = 5;
    tableId_ = 9;
    client_->openConnection(kLoopback, peer.port(), false);
    client_->connectToTable(guest_.id, tableId_, nullptr, nullptr);
    // What the scripts' bridge does on every reconnect: join again. No join is ever answered.
    int rejoins = 0;
    const bool gaveUp = runFramesUntil(
        [&] {
            // Sends one join for each reconnect notification, catching up if several were posted
            // within a single frame.
            for (; rejoins < notifications_.count(kReconnected); ++rejoins) {
                client_->connectToTable(guest_.id, tableId_, nullptr, nullptr);
            }
            return notifications_.count(kDisconnected) > 0;
        },
        20);
    ASSERT_TRUE(gaveUp) << "reconnected " << notifications_.count(kReconnected) << " times without giving up";
    // Five reconnects after the first connection give the six connections that the peer counts
    // below.
    EXPECT_EQ(notifications_.count(kReconnected), 5);
    EXPECT_EQ(peer.connections(), 6);
    EXPECT_TRUE(delivered_.hasError(kSocketFailure));
}

TEST_F(GameConnectionE2eTest, AnsweredRejoinsKeepTheSocketReconnectingPastTheBoundedAttempts) {
    startServer(quickTable());
    signInAndSit();
    ASSERT_TRUE(connectAndJoin(false));
    // More drops than the Java side's attempts: each answered rejoin starts them afresh.
    for (int drop = 1; drop <= 7; ++drop) {
        const auto closed = localserver::testing::post(server_->httpPort(), "/control/close",
                                                       "player=" + std::to_string(guest_.id));
        ASSERT_EQ(closed.body["connections"].asInt(), 1) << "drop " << drop;
        // The recorder counts over the whole test, so drop number n is over when the count reaches
        // n.
        ASSERT_TRUE(runFramesUntil([&] { return notifications_.count(kReconnected) == drop; }, 10)) << server_->log();
        // The answer has to be in before the next drop: it is the answered join that renews the
        // attempts, not the reconnect alone.
        ASSERT_TRUE(join()) << "drop " << drop;
        EXPECT_EQ(joins_->responses.back()->response_code(), OKAY);
    }
    EXPECT_EQ(notifications_.count(kDisconnected), 0);
    EXPECT_FALSE(delivered_.hasError(kSocketFailure));
}

TEST_F(GameConnectionE2eTest, TlsServerWithAnUntrustedCertificateIsRefused) {
    // No trust store is added: the JVM's own trust does not know the server's certificate.
    startServer(quickTable());
    signInAndSit();
    client_->openConnection(kLoopback, static_cast<std::uint32_t>(server_->tlsPort()), true);
    // Joined by hand instead of through connectAndJoin(), which would wait for an answer that must
    // not come.
    joinId_ = client_->connectToTable(guest_.id, tableId_, joins_.get(), callfuncO_selector(JoinAnswers::answered));

    ASSERT_TRUE(runFramesUntil([&] { return notifications_.count(kDisconnected) == 1; }, 15));
    EXPECT_TRUE(delivered_.hasError(kSocketFailure));
    // The refused certificate ends the attempt during the handshake, before a connection is ever
    // reported.
    EXPECT_EQ(notifications_.count(kConnected), 0);
    EXPECT_TRUE(joins_->responses.empty());
    const auto status = localserver::testing::get(server_->httpPort(), "/control/status");
    // The server's own count confirms that the join, which carries the guest's token, did not get
    // through.
    EXPECT_EQ(status.body["counters"]["joins"].asUInt64(), 0u);
}

}  // namespace

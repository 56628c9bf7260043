/*
 * Drives PokerStreamTransport from raw bytes to delegate calls, with a recording socket in place
 * of the Java one. Bytes enter through onReceiveBytes, directly or by way of a JNISocketMessage,
 * and come out as decoded messages followed by one finish per read; leftovers wait as pending
 * bytes for the next read. Connecting claims a process-wide socket ownership, and commands reach
 * the transport that holds it. Further tests cover that claim across threads, replaced connections
 * and destruction, and how long delivered messages live.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "NetTestSupport.h"
#include "android_platform/JNISocketMessage.h"
#include "android_platform/ScheduleOnce.h"
#include "android_platform/socketJNI.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "net/PokerStreamTransport.h"
#include "net/PokerTransportDelegate.h"
#include "poker.pb.h"

namespace {

using nettest::Bytes;
using nettest::frameOf;
using testing::ElementsAre;
using testing::HasSubstr;

// Writes down what the transport reports, in order.
class RecordingDelegate : public PokerTransportDelegate {
public:
    // Chat messages are recorded with their text so that tests can tell them apart; the cast
    // yields null for other types, which are recorded by name.
    void onQueueMessage(SessionMessage* message) override {
        const auto* chat = dynamic_cast<const pb_sc_chat*>(message->getMessage());
        events.push_back(chat ? "chat:" + chat->text() : message->getMessageName());
    }
    void onFinishQueueingMessages() override { events.emplace_back("finish"); }
    void onError(int code) override { events.push_back("error:" + std::to_string(code)); }

    std::vector<std::string> events;
};

Bytes chatFrame(const std::string& text) {
    pb_sc_chat chat;
    chat.set_table_id(7);
    chat.set_text(text);
    return frameOf(chat);
}

// A frame whose name length says the peer is not speaking this protocol.
const Bytes kHttpBytes = {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P'};

class PokerStreamTransportTest : public testing::Test {
protected:
    void SetUp() override {
        transport.initWithAddressPort("127.0.0.1", 4000, false);
        transport.setDelegate(&delegate);
        transport.connect();
    }
    void TearDown() override { engine::AutoreleasePool::shared().drain(); }

    void receive(const Bytes& bytes) {
        transport.onReceiveBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }

    nettest::LogCapture noise;  // the lines no test looks at stay out of the test log
    nettest::RecordingSocket socket;
    RecordingDelegate delegate;
    // Declared last, so it is destroyed first, while the delegate and the socket it uses still
    // exist.
    PokerStreamTransport transport;
};

TEST_F(PokerStreamTransportTest, ConnectClaimsTheSocketAndAsksJavaForIt) {
    EXPECT_EQ(androidGetSocketOwner(), &transport);
    EXPECT_THAT(socket.connects, ElementsAre("127.0.0.1:4000:tcp"));
}

struct BatchCase {
    const char* name;
    std::vector<Bytes> reads;
    std::vector<std::string> events;
    int disconnects;
};

class TransportBatchTest : public PokerStreamTransportTest, public testing::WithParamInterface<BatchCase> {};

TEST_P(TransportBatchTest, DeliversEachReadAsOneBatch) {
    // A capture of its own, so that the text checked below comes from these reads and not from the
    // connect in SetUp.
    nettest::LogCapture log;
    for (const Bytes& read : GetParam().reads) receive(read);
    EXPECT_EQ(delegate.events, GetParam().events);
    EXPECT_EQ(socket.disconnects, GetParam().disconnects);
    if (GetParam().disconnects > 0) {
        EXPECT_THAT(log.text(), HasSubstr("PokerStreamTransport.cpp:"));
        EXPECT_THAT(log.text(),
                    HasSubstr(": Bytes read in PokerStreamTransport::onReceiveBytes is SIZE_MAX.  Disconnect\n"));
    }
}

// The division rounds down and secondHalf starts at the same index, so the halves of an odd-sized
// frame still add up: 11 bytes split into 5 and 6.
Bytes firstHalf(const Bytes& frame) {
    return Bytes(frame.begin(), frame.begin() + frame.size() / 2);
}
Bytes secondHalf(const Bytes& frame) {
    return Bytes(frame.begin() + frame.size() / 2, frame.end());
}

const Bytes kA = chatFrame("a");
const Bytes kB = chatFrame("bb");
const Bytes kC = chatFrame("ccc");

// A finish closes each read, even an empty one or one that completes no message. In
// OneAndAHalfFrames the first read yields chat:a and keeps half of bb, which the second read
// completes. In BadFrameAfterTwoGoodOnes the good frames are still delivered although the read
// ends in a disconnect. In the last case kA lands behind the undecodable bytes, so decoding fails
// again at the same place: no chat:a and a second disconnect.
INSTANTIATE_TEST_SUITE_P(
    Reads, TransportBatchTest,
    testing::Values(BatchCase{"OneAndAHalfFrames",
                              {nettest::concat({kA, firstHalf(kB)}), secondHalf(kB)},
                              {"chat:a", "finish", "chat:bb", "finish"},
                              0},
                    BatchCase{"ThreeFramesInOneRead",
                              {nettest::concat({kA, kB, kC})},
                              {"chat:a", "chat:bb", "chat:ccc", "finish"},
                              0},
                    BatchCase{"EmptyRead", {Bytes{}}, {"finish"}, 0},
                    BatchCase{"BadFrameAfterTwoGoodOnes",
                              {nettest::concat({kA, kB, kHttpBytes})},
                              {"chat:a", "chat:bb", "finish"},
                              1},
                    BatchCase{"BadBytesStayUntilTheNextConnect", {kHttpBytes, kA}, {"finish", "finish"}, 2}),
    [](const testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.name); });

TEST_F(PokerStreamTransportTest, FrameSplitAtEveryByteDecodesOnceComplete) {
    const Bytes stream = nettest::concat({kA, kB});
    // Includes both ends: at 0 and at stream.size() one of the two reads is empty.
    for (std::size_t split = 0; split <= stream.size(); ++split) {
        delegate.events.clear();
        receive(Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(split)));
        receive(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(split), stream.end()));
        std::vector<std::string> messages;
        for (const std::string& event : delegate.events) {
            // Where the finishes fall depends on the split: inside the first frame both messages
            // come after the first finish, at the frame border one comes before it. So the
            // messages alone are compared.
            if (event != "finish") messages.push_back(event);
        }
        ASSERT_THAT(messages, ElementsAre("chat:a", "chat:bb")) << "split at " << split;
        // The same transport serves all splits, so a leftover byte would spoil the next round;
        // ASSERT stops at the first bad split.
        ASSERT_EQ(transport.pendingByteCount(), 0u) << "split at " << split;
    }
    EXPECT_EQ(socket.disconnects, 0);
}

TEST_F(PokerStreamTransportTest, KeepsExactlyWhatAReadLeavesUndecoded) {
    nettest::LogCapture log;
    receive(nettest::concat({kA, firstHalf(kB)}));
    EXPECT_EQ(transport.pendingByteCount(), firstHalf(kB).size());
    // The pending count must shrink to the new half alone: this read completes bb, takes ccc whole
    // and leaves the start of a.
    receive(nettest::concat({secondHalf(kB), kC, firstHalf(kA)}));
    EXPECT_EQ(transport.pendingByteCount(), firstHalf(kA).size());
    receive(nettest::concat({secondHalf(kA), kHttpBytes}));
    // The bytes that cannot be decoded stay until the next connect.
    EXPECT_EQ(transport.pendingByteCount(), kHttpBytes.size());
    EXPECT_THAT(delegate.events, ElementsAre("chat:a", "finish", "chat:bb", "chat:ccc", "finish", "chat:a", "finish"));
    EXPECT_EQ(socket.disconnects, 1);
}

TEST_F(PokerStreamTransportTest, ConnectDropsUndecodedBytes) {
    receive(firstHalf(kA));
    EXPECT_GT(transport.pendingByteCount(), 0u);
    transport.connect();
    EXPECT_EQ(transport.pendingByteCount(), 0u);
    // Were the half of kA still held, these bytes would be read as its continuation instead of as
    // a new frame.
    receive(kB);
    EXPECT_THAT(delegate.events, ElementsAre("finish", "chat:bb", "finish"));
}

TEST_F(PokerStreamTransportTest, SendsOneFramePerMessage) {
    pb_cs_ping ping;
    ping.set_id(1234);
    SessionMessage message(new pb_cs_ping(ping));
    nettest::LogCapture quiet;
    transport.sendMessage(&message);
    // The same object goes out twice and both sends must yield a full frame: sending neither
    // merges equal messages nor uses up the message.
    transport.sendMessage(&message);
    EXPECT_THAT(socket.sentTexts(), ElementsAre("pb_cs_ping id: 1234", "pb_cs_ping id: 1234"));
}

TEST_F(PokerStreamTransportTest, ErrorsGoToTheDelegate) {
    transport.onError(-100);
    EXPECT_THAT(delegate.events, ElementsAre("error:-100"));
}

struct StateCase {
    int state;
    const char* name;
    const char* posted;  // null: nothing
};

class TransportStateTest : public PokerStreamTransportTest, public testing::WithParamInterface<StateCase> {};

TEST_P(TransportStateTest, PostsOnlyConnectedAndDisconnected) {
    nettest::NotificationRecorder recorder(
        {"notification.comm.socket_connected", "notification.comm.socket_disconnected"});
    transport.onStateChanged(GetParam().state);
    // Name and notification are checked separately: 6 prints as unknown yet posts
    // socket_disconnected, while 8 and -1 print the same and post nothing.
    EXPECT_STREQ(NetworkState_toString(GetParam().state), GetParam().name);
    if (GetParam().posted) {
        EXPECT_THAT(recorder.posted, ElementsAre(GetParam().posted));
    } else {
        EXPECT_TRUE(recorder.posted.empty());
    }
    EXPECT_TRUE(delegate.events.empty());
}

INSTANTIATE_TEST_SUITE_P(States, TransportStateTest,
                         testing::Values(StateCase{0, "NetworkState_init", nullptr},
                                         StateCase{1, "NetworkState_pendingAuthentication", nullptr},
                                         StateCase{2, "NetworkState_authenticated", nullptr},
                                         StateCase{3, "NetworkState_connectingToServer", nullptr},
                                         StateCase{4, "NetworkState_connected", "notification.comm.socket_connected"},
                                         StateCase{5, "NetworkState_disconnecting", nullptr},
                                         StateCase{6, "unknown", "notification.comm.socket_disconnected"},
                                         StateCase{7, "NetworkState_notAvailable", nullptr},
                                         StateCase{8, "unknown", nullptr}, StateCase{-1, "unknown", nullptr}));

TEST_F(PokerStreamTransportTest, ReconnectIsPosted) {
    nettest::NotificationRecorder recorder({"notification.comm.socket_reconnect"});
    transport.onReconnect();
    EXPECT_THAT(recorder.posted, ElementsAre("notification.comm.socket_reconnect"));
}

TEST_F(PokerStreamTransportTest, CommandsReachTheOwnerOfTheMomentOnly) {
    nettest::NotificationRecorder recorder({"notification.comm.socket_connected"});
    JNISocketMessage::createReceivedBytes(kA.data(), static_cast<std::uint32_t>(kA.size()))->execute(0);
    JNISocketMessage::createSocketStateChanged(NetworkState_connected)->execute(0);
    JNISocketMessage::createSocketError(-100)->execute(0);
    EXPECT_THAT(delegate.events, ElementsAre("chat:a", "finish", "error:-100"));
    EXPECT_EQ(recorder.count("notification.comm.socket_connected"), 1);

    // With no owner, the two commands below have nowhere to go: the count stays at the three
    // events chat:a, finish and error:-100.
    androidSetSocketOwner(nullptr);
    JNISocketMessage::createReceivedBytes(kB.data(), static_cast<std::uint32_t>(kB.size()))->execute(0);
    JNISocketMessage::createSocketReconnected()->execute(0);
    EXPECT_EQ(delegate.events.size(), 3u);
}

// The Java reader thread checks the owner and hands reads over while the engine thread opens and
// closes connections and runs frames: every read runs once, on the engine thread, and reaches
// a transport only while one owns the socket. Run under the thread sanitizer, this watches the
// owner and the hand-off.
TEST(PokerStreamTransportThreadsTest, ReadsHandedOverWhileOwnersChangeRunOnceEach) {
    nettest::LogCapture noise;
    nettest::RecordingSocket socket;
    RecordingDelegate delegate;
    // Shared by both threads, hence atomic. The delegate's plain vector has no lock because reads
    // are delivered in mainLoop, on this thread.
    std::atomic<bool> reading{true};
    std::atomic<int> handedOver{0};
    const Bytes frame = chatFrame("r");
    std::thread reader([&] {
        while (reading.load()) {
            // A socket delivers reads now and then, not in a tight loop.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            // The owner can change between this check and the run of the read, so a read handed
            // over here may still find no transport.
            if (!androidGetSocketOwner()) continue;
            scheduleOnce(schedule_selector(JNISocketMessage::execute),
                         JNISocketMessage::createReceivedBytes(frame.data(), static_cast<std::uint32_t>(frame.size())));
            ++handedOver;
        }
    });
    for (int connection = 0; connection < 50; ++connection) {
        PokerStreamTransport transport;
        transport.initWithAddressPort("127.0.0.1", 4000, false);
        transport.setDelegate(&delegate);
        transport.connect();
        for (int frameCount = 0; frameCount < 5; ++frameCount) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            engine::Director::getInstance()->mainLoop(0.016f);
        }
        transport.disconnect();
        engine::Director::getInstance()->mainLoop(0.016f);
    }
    reading.store(false);
    // Joined before the last mainLoop, so nothing can be queued after it and pending() must then
    // be 0.
    reader.join();
    engine::Director::getInstance()->mainLoop(0.016f);
    EXPECT_EQ(engine::Director::getInstance()->getHandOffQueue()->pending(), 0u);
    const auto chats = std::count(delegate.events.begin(), delegate.events.end(), "chat:r");
    EXPECT_GT(chats, 0);
    // An upper bound rather than equality: reads that run with no owner or after their connection
    // closed are dropped, while more chats than hand-overs would mean a read ran twice.
    EXPECT_LE(chats, handedOver.load());
    EXPECT_EQ(androidGetSocketOwner(), nullptr);
}

TEST(PokerStreamTransportLifetimeTest, DestructionGivesUpOnlyItsOwnClaim) {
    nettest::RecordingSocket socket;
    auto* first = new PokerStreamTransport();
    first->connect();
    PokerStreamTransport second;
    second.connect();
    // By now second has taken the claim over; a destructor that cleared it without comparing
    // owners would cut off a live connection.
    delete first;
    EXPECT_EQ(androidGetSocketOwner(), &second);
    {
        PokerStreamTransport third;
        third.connect();
    }
    // The claim had passed from second to third, and the end of third leaves no owner: it does not
    // fall back to second.
    EXPECT_EQ(androidGetSocketOwner(), nullptr);
}

// Keeps every message of a batch, as a holder may.
class KeepingDelegate : public PokerTransportDelegate {
public:
    // The RefPtr holds a reference of its own, which keeps the message alive once the autorelease
    // pool is drained.
    void onQueueMessage(SessionMessage* message) override { kept.emplace_back(message); }
    void onFinishQueueingMessages() override {}
    void onError(int) override {}
    std::vector<engine::RefPtr<SessionMessage>> kept;
};

TEST(PokerStreamTransportLifetimeTest, MessagesKeptByTheirHoldersSurviveLaterReadsAndTheTransport) {
    nettest::LogCapture noise;
    nettest::RecordingSocket socket;
    KeepingDelegate delegate;
    // On the heap so that it can be destroyed before the texts of the kept messages are read.
    auto transport = std::make_unique<PokerStreamTransport>();
    transport->setDelegate(&delegate);
    transport->connect();
    const Bytes first = chatFrame("first of many");
    transport->onReceiveBytes(first.data(), static_cast<std::uint32_t>(first.size()));
    // Releases what the read left in the pool, so from here the message lives on the delegate's
    // reference.
    engine::AutoreleasePool::shared().drain();
    // The next read's messages are parsed into spares, never into a message still held.
    const Bytes second = nettest::concat({chatFrame("second"), chatFrame("third")});
    transport->onReceiveBytes(second.data(), static_cast<std::uint32_t>(second.size()));
    engine::AutoreleasePool::shared().drain();
    transport.reset();

    std::vector<std::string> texts;
    for (const auto& message : delegate.kept) {
        texts.push_back(static_cast<const pb_sc_chat*>(message->getMessage())->text());
    }
    EXPECT_THAT(texts, ElementsAre("first of many", "second", "third"));
}

}  // namespace

TEST_F(PokerStreamTransportTest, AReconnectStartsACleanStream) {
    const Bytes first = chatFrame("lost");
    // Five bytes are less than a frame, so they stay pending until the reconnect clears them
    // without a call to connect(). Left in place, they would be joined to the frames read below.
    receive(Bytes(first.begin(), first.begin() + 5));
    JNISocketMessage::createSocketReconnected()->execute(0);
    EXPECT_EQ(transport.pendingByteCount(), 0u);
    delegate.events.clear();
    receive(nettest::concat({chatFrame("a"), chatFrame("b")}));
    EXPECT_THAT(delegate.events, ElementsAre("chat:a", "chat:b", "finish"));
}

TEST_F(PokerStreamTransportTest, BytesOfAReplacedConnectionNeverReachTheNewOne) {
    const Bytes first = chatFrame("old");
    // The old frame is cut in two so that its parts would decode to chat:old if both still reached
    // the transport.
    JNISocketMessage* oldHalf = JNISocketMessage::createReceivedBytes(first.data(), 5);
    JNISocketMessage* oldRest = JNISocketMessage::createReceivedBytes(first.data() + 5,
                                                                      static_cast<std::uint32_t>(first.size() - 5));
    // Closed and opened again within one frame, before the old reads have run.
    transport.disconnect();
    transport.connect();
    JNISocketMessage* fresh = JNISocketMessage::createReceivedBytes(kA.data(), static_cast<std::uint32_t>(kA.size()));
    // A read belongs to the connection that was open when it was created, not when it runs: all
    // three run after the new connect, and the one created after it is the one delivered. The old
    // ones do not even add a finish.
    oldHalf->execute(0);
    oldRest->execute(0);
    fresh->execute(0);
    EXPECT_THAT(delegate.events, ElementsAre("chat:a", "finish"));
    EXPECT_EQ(transport.pendingByteCount(), 0u);
}

TEST_F(PokerStreamTransportTest, FramesLostWhileReconnectingAreLoggedAndReachTheDelegate) {
    nettest::LogCapture log;
    JNISocketMessage::createSocketError(PokerStreamTransport::kFramesLostWhileReconnecting)->execute(0);
    // The lost-frames code arrives as the number -101, by the same path as other socket errors,
    // and is logged besides.
    EXPECT_THAT(delegate.events, ElementsAre("error:-101"));
    EXPECT_THAT(log.text(), HasSubstr("Messages sent while the socket was reconnecting were not delivered"));
}

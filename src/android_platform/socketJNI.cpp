// The game socket's border with Java: the calls into "com/moorfield/tamarack/SocketTransport"
// and its callbacks, which only copy their arguments and hand them to the engine thread.
#include "android_platform/socketJNI.h"

#include <jni.h>

#include <atomic>
#include <vector>

#include "engine/base/ExceptionGuard.h"
#include "android_platform/JNISocketMessage.h"
#include "android_platform/JavaCall.h"
#include "android_platform/ScheduleOnce.h"
#include "android_platform/SocketCalls.h"
#include "mflib/MFLog.h"
#include "net/TransportSocket.h"

namespace {

constexpr const char* kSocketClass = "com/moorfield/tamarack/SocketTransport";

std::atomic<PokerStreamTransport*> gSocketJNIOwner{nullptr};
std::atomic<SocketCalls*> gSocketCalls{nullptr};
std::atomic<std::uint64_t> gSocketConnection{0};

// Runs the command once on the engine thread, in hand-off order.
void scheduleOnEngineThread(JNISocketMessage* command) {
    scheduleOnce(schedule_selector(JNISocketMessage::execute), command);
}

bool hasSocketOwner(int levelWhenMissing) {
    if (gSocketJNIOwner.load()) return true;
    MFLog(levelWhenMissing, __FILE__, __LINE__, "No socket owner. Dropping message");
    return false;
}

// The number of bytes that can really be read: a count beyond the array would make the copy
// fail, a negative one means nothing.
jint readableCount(JNIEnv* env, jbyteArray bytes, jint count) {
    const jint available = bytes ? env->GetArrayLength(bytes) : 0;
    if (count >= 0 && count <= available) return count;
    MFLog(kLogError, __FILE__, __LINE__, "onAndroidReceiveBytes count=%d outside the array of %d bytes",
          static_cast<int>(count), static_cast<int>(available));
    return count < 0 ? 0 : available;
}

class JavaTransportSocket : public TransportSocket {
public:
    void claim(PokerStreamTransport* transport) override { androidSetSocketOwner(transport); }
    void release(PokerStreamTransport* transport) override {
        PokerStreamTransport* expected = transport;
        gSocketJNIOwner.compare_exchange_strong(expected, nullptr);
    }
    void connect(const std::string& host, std::uint32_t port, bool isSSL) override {
        androidSocketConnect(host, port, isSSL);
    }
    void sendBytes(const std::uint8_t* bytes, std::size_t count) override { androidSendBytes(bytes, count); }
    void disconnect(PokerStreamTransport* transport) override { androidDisconnectExplicit(transport); }
    void sessionConfirmed() override { androidSocketSessionConfirmed(); }
};

}  // namespace

TransportSocket* androidTransportSocket() {
    static JavaTransportSocket socket;
    return &socket;
}

PokerStreamTransport* androidGetSocketOwner() {
    return gSocketJNIOwner.load();
}

void androidSetSocketOwner(PokerStreamTransport* owner) {
    gSocketJNIOwner.store(owner);
}

void androidSetSocketCalls(SocketCalls* calls) {
    gSocketCalls.store(calls);
}

std::uint64_t androidCurrentSocketConnection() {
    return gSocketConnection.load();
}

void androidSocketConnect(const std::string& host, std::uint32_t port, bool isSSL) {
    if (SocketCalls* calls = gSocketCalls.load()) {
        calls->connect(host, port, isSSL);
    } else {
        JavaCall::callVoid(kSocketClass, "androidConnectSocket", "(Ljava/lang/String;IZ)V",
                           "Method androidSocketConnect() does not exist in JNI", host, static_cast<int>(port), isSSL);
    }
    // Counted after the call: by its return the Java side has silenced the connection it
    // replaced, so every read of that one is marked with the old number. The new one's first
    // bytes can only answer the join, which is sent after this.
    gSocketConnection.fetch_add(1);
}

void androidSendBytes(const std::uint8_t* bytes, std::size_t count) {
    if (SocketCalls* calls = gSocketCalls.load()) return calls->sendBytes(bytes, count);
    JavaCall::callVoid(kSocketClass, "androidSendBytes", "([B)V", "Method androidSendBytes() does not exist in JNI",
                       std::vector<std::uint8_t>(bytes, bytes + count));
}

void androidDisconnectExplicit(PokerStreamTransport* /*transport*/) {
    if (SocketCalls* calls = gSocketCalls.load()) return calls->disconnect();
    JavaCall::callVoid(kSocketClass, "androidDisconnectExplicitSocket", "()V",
                       "Method androidDisconnectExplicitSocket() does not exist in JNI");
}

void androidSocketSessionConfirmed() {
    if (SocketCalls* calls = gSocketCalls.load()) return calls->sessionConfirmed();
    JavaCall::callVoid(kSocketClass, "androidSocketSessionConfirmed", "()V",
                       "Method androidSocketSessionConfirmed() does not exist in JNI");
}

extern "C" {

// Java socket reader thread.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_SocketTransport_onAndroidReceiveBytes(JNIEnv* env, jclass /*clazz*/,
                                                                                         jbyteArray bytes, jint count) {
    engine::guardBoundary(__func__, [&] {
        if (!hasSocketOwner(kLogWarning)) return;
        const jint readable = readableCount(env, bytes, count);
        JNISocketMessage* command = JNISocketMessage::createReceivedBytes(static_cast<std::uint32_t>(readable));
        if (!command) {
            MFLog(kLogError, __FILE__, __LINE__, "Could not alloc receive bytes buf");
            return;
        }
        if (readable > 0) {
            env->GetByteArrayRegion(bytes, 0, readable, reinterpret_cast<jbyte*>(command->receivedBytes()));
        }
        scheduleOnEngineThread(command);
    });
}

// Java socket thread that re-established a dropped connection.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_SocketTransport_onAndroidSocketReconnect(JNIEnv* /*env*/,
                                                                                            jclass /*clazz*/) {
    engine::guardBoundary(__func__, [&] {
        if (!hasSocketOwner(kLogError)) return;
        scheduleOnEngineThread(JNISocketMessage::createSocketReconnected());
    });
}

// Any Java socket thread that met a failure.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_SocketTransport_onAndroidSocketError(JNIEnv* /*env*/,
                                                                                        jclass /*clazz*/, jint code) {
    engine::guardBoundary(__func__, [&] {
        if (!hasSocketOwner(kLogError)) return;
        scheduleOnEngineThread(JNISocketMessage::createSocketError(code));
    });
}

// Any Java socket thread whose connection changed state.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_SocketTransport_onAndroidSocketChangeState(JNIEnv* /*env*/,
                                                                                              jclass /*clazz*/,
                                                                                              jint state) {
    engine::guardBoundary(__func__, [&] {
        if (!hasSocketOwner(kLogWarning)) return;
        scheduleOnEngineThread(JNISocketMessage::createSocketStateChanged(state));
    });
}

}  // extern "C"

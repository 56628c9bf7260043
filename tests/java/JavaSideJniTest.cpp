// The desktop Java side as the core meets it across JNI: every static method the core calls and
// every native method the core implements is declared with the exact name and signature, and the
// socket and HTTP classes report back through their native methods, called from Java threads.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jvm/EmbeddedJvm.h"

namespace {

// A macro rather than a constant, because adjacent string literals are joined at compile time:
// "(I" S ")V" becomes "(ILjava/lang/String;)V".
#define S "Ljava/lang/String;"

// One row of the tables below. The class name carries no package, which classPath adds, and the
// signature is a JNI descriptor with the return type at its end.
struct Method {
    const char* className;
    const char* name;
    const char* signature;
};

// Each row is looked up as a static method, and the descriptor has to match in full. A changed
// return type fails the lookup just as a missing method does.
const Method kCalledByCore[] = {
    {"MFLog", "log", "(I" S ")V"},
    {"MFLog", "setLogLevel", "(I)V"},
    {"MFLog", "getCurrentLogFile", "()" S},
    {"tamarack", "nativeCrashHandler", "()V"},
    {"tamarack", "showMFAlert", "(" S S S S "I)V"},
    {"tamarack", "androidShowDebugDialog", "()V"},
    {"tamarack", "androidShowFacebookGiftDialog", "(" S ")V"},
    {"tamarack", "androidOpenWebviewPopup", "(" S ")V"},
    {"tamarack", "androidCloseWebviewPopup", "()V"},
    {"tamarack", "androidOpenEmail", "(" S ")V"},
    {"tamarack", "androidOpenSMS", "(" S ")V"},
    {"tamarack", "androidEnableIdleTimeout", "(Z)V"},
    {"tamarack", "androidPlayVibrationSound", "()V"},
    {"tamarack", "androidOpenAppStore", "()V"},
    {"tamarack", "androidOpenExternalURL", "(" S ")V"},
    {"tamarack", "androidAppiraterDidSignificantEvent", "()V"},
    {"tamarack", "androidSetStringDefault", "(" S S ")V"},
    {"tamarack", "androidStartFacebook", "()V"},
    {"tamarack", "androidShowFacebookDialog", "()V"},
    {"tamarack", "androidLogoutFacebook", "()V"},
    {"tamarack", "requestFacebookPermissions", "(" S "I)V"},
    {"tamarack", "androidHandleUserLoggedIn", "(Z)V"},
    {"tamarack", "androidShowGooglePlusDialog", "(I)V"},
    {"tamarack", "androidLogoutGooglePlus", "()V"},
    {"tamarack", "showGoogleGamesLeaderboards", "()V"},
    {"tamarack", "showGoogleGamesAchievements", "()V"},
    {"JNIUtils", "androidGetCrashInformationAndClear", "()" S},
    {"JNIUtils", "getOSVersion", "()" S},
    {"JNIUtils", "isTablet", "()Z"},
    {"JNIUtils", "getAppVersionString", "()" S},
    {"JNIUtils", "getAppVersionNameString", "()" S},
    {"JNIUtils", "getAppName", "()" S},
    {"JNIUtils", "getDeviceID", "()" S},
    {"JNIUtils", "androidGetDeviceModel", "()" S},
    {"JNIUtils", "androidGetLanguage", "()" S},
    {"JNIUtils", "getWIFIMacAddress", "()" S},
    {"JNIUtils", "androidGetIMEI", "()" S},
    {"JNIUtils", "androidGetAndroidID", "()" S},
    {"JNIUtils", "androidGetODIN1", "()" S},
    {"JNIUtils", "androidGetODINMD5", "()" S},
    {"JNIUtils", "getSHA256HashString", "(" S ")" S},
    {"JNIUtils", "getSHA1HashString", "(" S ")" S},
    {"JNIUtils", "androidKeycodeBackPressConfirmed", "()V"},
    {"JNIUtils", "androidSetLocalNotifications", "(" S ")V"},
    {"JNIUtils", "androidShare", "(" S S S S S "I)V"},
    {"JNIUtils", "androidIsPushEnabled", "()Z"},
    {"JNIUtils", "getTemporaryPath", "()" S},
    {"JNIUtils", "getDisplayDensity", "()F"},
    {"JNIUtils", "androidGetFileMd5", "(" S ")" S},
    {"JNIUtils", "androidInitPartnerManager", "(" S ")V"},
    {"JNIUtils", "androidShowPartnerManager", "(" S S S "I)V"},
    {"JNIUtils", "androidShowPartner", "(" S S S "I)V"},
    {"JNIUtils", "androidNGageCommand", "(" S ")V"},
    {"TamarackApplication", "getAppMetaData", "(" S S ")" S},
    {"SocketTransport", "androidConnectSocket", "(" S "IZ)V"},
    {"SocketTransport", "androidSendBytes", "([B)V"},
    {"SocketTransport", "androidDisconnectExplicitSocket", "()V"},
    {"HttpManager", "requestURL", "(I" S S S "ZZZ)I"},
    {"StoreHelper", "androidGetStoreInventory", "(" S S "ZI)V"},
    {"StoreHelper", "androidPurchaseItem", "(" S S S S "I)V"},
    {"YahooGames", "connect", "(" S "ZI)V"},
    {"YahooGames", "logout", "()V"},
    {"YahooGames", "trackPurchase", "(" S "I)V"},
};

// Each row is tried by registering a native function for it. In onHttpComplete the "[" turns the
// String after it into a String array, so its last two parameters are a String and a String[].
const Method kImplementedByCore[] = {
    {"JNIUtils", "onPostNotification", "(" S S ")V"},
    {"JNIUtils", "callLuaHandlerNative", "(" S S ")V"},
    {"JNIUtils", "sendCallLuaHandlerWithString", "(I" S ")V"},
    {"JNIUtils", "callLuaHandlerNativeSynchronous", "(" S ")V"},
    {"JNIUtils", "getLuaConstantValueForKey", "(" S ")" S},
    {"JNIUtils", "defaultsGetStringForKey", "(" S S ")" S},
    {"JNIUtils", "defaultsSetStringForKey", "(" S S ")V"},
    {"JNIUtils", "debugGetDebugKey", "(" S ")" S},
    {"JNIUtils", "defaultsSetDebugKey", "(" S S ")V"},
    {"JNIUtils", "pauseDirector", "()V"},
    {"JNIUtils", "resumeDirector", "()V"},
    {"JNIUtils", "directorPurgeCachedData", "()V"},
    {"JNIUtils", "getNativeBuildType", "()" S},
    {"JNIUtils", "getAppConstHTTPServerAddress", "()" S},
    {"JNIUtils", "getAppConstFacebookAppID", "()" S},
    {"JNIUtils", "isCompromised", "()Z"},
    {"JNIUtils", "getLogLevel", "()I"},
    {"JNIUtils", "setLogLevel", "(I)V"},
    {"JNIUtils", "logSplunkNative", "(" S S S ")V"},
    {"JNIUtils", "logSplunkStringDictNative", "(" S ")V"},
    {"tamarack", "onAlertComplete", "(II)V"},
    {"tamarack", "debugViewDidFinish", "()V"},
    {"SocketTransport", "onAndroidReceiveBytes", "([BI)V"},
    {"SocketTransport", "onAndroidSocketReconnect", "()V"},
    {"SocketTransport", "onAndroidSocketError", "(I)V"},
    {"SocketTransport", "onAndroidSocketChangeState", "(I)V"},
    {"HttpManager", "onHttpComplete", "(IIII" S "[" S ")V"},
    {"StoreHelper", "sendAndroidGetStoreInventoryComplete", "(I" S ")V"},
    {"YahooGames", "onConnect", "(I" S S S ")V"},
    {"YahooGames", "onConnectFailure", "(I" S ")V"},
    {"TamarackRenderer", "nativeConfigure", "(" S S ")V"},
    {"TamarackRenderer", "nativeInit", "(II)V"},
    {"TamarackRenderer", "nativeRender", "()V"},
    {"TamarackRenderer", "nativeOnPause", "()V"},
    {"TamarackRenderer", "nativeOnResume", "()V"},
    {"TamarackRenderer", "nativeTouchesBegin", "(IFF)V"},
    {"TamarackRenderer", "nativeTouchesMove", "(IFF)V"},
    {"TamarackRenderer", "nativeTouchesEnd", "(IFF)V"},
    {"TamarackRenderer", "nativeTouchesCancel", "(IFF)V"},
    {"TamarackRenderer", "nativeKeyDown", "(I)V"},
    {"TamarackRenderer", "nativeScreenshot", "(" S ")V"},
};

// FindClass takes the full class name with slashes instead of dots, so the package prefix is
// written that way.
std::string classPath(const char* name) {
    return std::string("com/moorfield/tamarack/") + name;
}

// A local class reference, deleted at the end of the scope.
class JavaClass {
public:
    // A failed FindClass leaves a Java exception pending, and few JNI calls are allowed while one
    // is. It is cleared here, and get() then returns null, which callers check for.
    JavaClass(JNIEnv* env, const char* name) : env_(env), class_(env->FindClass(classPath(name).c_str())) {
        if (!class_) env_->ExceptionClear();
    }
    // A local reference is valid only on the thread that got it, so the object must end on the
    // thread that created it.
    ~JavaClass() {
        if (class_) env_->DeleteLocalRef(class_);
    }
    // A copy would delete the same local reference a second time.
    JavaClass(const JavaClass&) = delete;
    JavaClass& operator=(const JavaClass&) = delete;
    jclass get() const { return class_; }

private:
    JNIEnv* env_;
    jclass class_;
};

// Gives false for a missing class as well as for a missing method. A caller that needs to tell the
// two apart checks the class first, as the bare flavour's test does.
bool hasStaticMethod(JNIEnv* env, const Method& method) {
    JavaClass owner(env, method.className);
    if (!owner.get()) return false;
    // Finds static methods only and initializes the class if that has not happened yet. A miss
    // raises NoSuchMethodError, cleared below so the next row can be looked up.
    jmethodID id = env->GetStaticMethodID(owner.get(), method.name, method.signature);
    if (!id) env->ExceptionClear();
    return id != nullptr;
}

// Only the address is used, to have something to register. The binding is removed before any Java
// code could call it.
void noNative() {}

// Registering succeeds only for a method declared native with that name and signature. The
// binding is undone at once, so the library's own entry points are found again on the next call.
bool isDeclaredNative(JNIEnv* env, const Method& method) {
    JavaClass owner(env, method.className);
    if (!owner.get()) return false;
    // JNINativeMethod has plain char pointers for the name and signature, hence the casts from
    // const.
    JNINativeMethod binding{const_cast<char*>(method.name), const_cast<char*>(method.signature),
                            reinterpret_cast<void*>(&noNative)};
    // A name and signature that match no native method give a negative result and a pending
    // NoSuchMethodError.
    const bool registered = env->RegisterNatives(owner.get(), &binding, 1) == JNI_OK;
    if (!registered) env->ExceptionClear();
    // This drops every registered function of the class, not just the one tried above. Calling
    // isDeclaredNative after registerStubs would therefore also remove the recording functions of
    // that class.
    env->UnregisterNatives(owner.get());
    return registered;
}

// What the Java side reported through the native methods, as the core would have received it.
struct Reports {
    // Guards events and bytes, which Java threads write while the test thread reads them.
    std::mutex lock;
    std::condition_variable changed;
    // One line of text for each report, in order of arrival, such as "state 3" or "reconnected".
    std::vector<std::string> events;
    // Received data run together, because TCP keeps no frame boundaries and one sent frame may
    // arrive in several pieces or joined to another.
    std::string bytes;

    void add(std::string event) {
        {
            std::lock_guard<std::mutex> guard(lock);
            events.push_back(std::move(event));
        }
        // Notifying after the lock is released lets the woken thread take the lock without waiting
        // for this one.
        changed.notify_all();
    }

    // The predicate runs with the lock held, so it may read the fields but must not call add or
    // take the lock again. It is checked before the first wait, so a report that came earlier is
    // not missed. After ten seconds the result is whatever the predicate says then.
    template <typename Predicate>
    bool waitFor(Predicate predicate) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10), [&] { return predicate(*this); });
    }

    // Takes no lock itself. The caller must hold it, as a predicate inside waitFor does.
    bool has(const std::string& event) {
        for (const std::string& e : events) {
            if (e == event) return true;
        }
        return false;
    }
};

// Global because the native functions receive nothing but their JNI arguments. Nothing empties it
// between tests, so the exact comparisons below depend on each test case having a process of its
// own.
Reports gReports;

// A null string becomes "(null)", which keeps it apart from an empty one in the recorded events.
std::string text(JNIEnv* env, jstring value) {
    if (!value) return "(null)";
    const char* chars = env->GetStringUTFChars(value, nullptr);
    std::string copy(chars);
    // The characters belong to the JVM and are invalid after the release, so the copy has to be
    // made first.
    env->ReleaseStringUTFChars(value, chars);
    return copy;
}

// The count, not the array's length, says how many bytes are received data, so an array larger
// than its content works too.
void JNICALL receiveBytes(JNIEnv* env, jclass, jbyteArray array, jint count) {
    std::string received(static_cast<size_t>(count), '\0');
    // Copies straight into the string, which was sized to count beforehand. This happens before
    // the lock is taken, so the lock is held only for the append.
    env->GetByteArrayRegion(array, 0, count, reinterpret_cast<jbyte*>(&received[0]));
    {
        std::lock_guard<std::mutex> guard(gReports.lock);
        gReports.bytes += received;
    }
    // The bytes do not go through add, so the waiting test has to be woken here.
    gReports.changed.notify_all();
}
void JNICALL socketReconnect(JNIEnv*, jclass) {
    gReports.add("reconnected");
}
// The socket test expects none of these. Since it compares the whole event list, a stray error or
// reconnect makes it fail.
void JNICALL socketError(JNIEnv*, jclass, jint code) {
    gReports.add("error " + std::to_string(code));
}
void JNICALL socketState(JNIEnv*, jclass, jint state) {
    gReports.add("state " + std::to_string(state));
}

// Packs a completion into one event in the order id, error, status, length, body, then the tag
// header if present. A request that completed twice would show up as two events.
void JNICALL httpComplete(JNIEnv* env, jclass, jint id, jint error, jint status, jint length, jstring body,
                          jobjectArray headers) {
    std::string event = "http " + std::to_string(id) + " " + std::to_string(error) + " " + std::to_string(status) +
                        " " + std::to_string(length) + " " + text(env, body);
    const jsize count = headers ? env->GetArrayLength(headers) : 0;
    // The array holds names and values in turn, so index 0 names the value at index 1. The bound i
    // + 1 < count skips a last name without a value: of five elements, two pairs are read.
    for (jsize i = 0; i + 1 < count; i += 2) {
        auto name = static_cast<jstring>(env->GetObjectArrayElement(headers, i));
        auto value = static_cast<jstring>(env->GetObjectArrayElement(headers, i + 1));
        // HTTP header names are case-insensitive, so two spellings are accepted and the event uses
        // one. Other headers are left out to keep the expected text independent of them.
        if (text(env, name) == "x-tag" || text(env, name) == "X-Tag") event += " x-tag=" + text(env, value);
        // Without these deletes, the references of all headers would pile up until the native
        // method returns.
        env->DeleteLocalRef(name);
        env->DeleteLocalRef(value);
    }
    gReports.add(event);
}

// Binds the recording functions in place of the library's own entry points. It has to run before
// the first call that can lead to a report, or that report would go to the core instead.
void registerStubs(JNIEnv* env) {
    JavaClass socket(env, "SocketTransport");
    JNINativeMethod socketMethods[] = {
        {const_cast<char*>("onAndroidReceiveBytes"), const_cast<char*>("([BI)V"),
         reinterpret_cast<void*>(&receiveBytes)},
        {const_cast<char*>("onAndroidSocketReconnect"), const_cast<char*>("()V"),
         reinterpret_cast<void*>(&socketReconnect)},
        {const_cast<char*>("onAndroidSocketError"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(&socketError)},
        {const_cast<char*>("onAndroidSocketChangeState"), const_cast<char*>("(I)V"),
         reinterpret_cast<void*>(&socketState)},
    };
    // The binding belongs to the class and stays in force after the local reference in socket is
    // deleted.
    ASSERT_EQ(JNI_OK, env->RegisterNatives(socket.get(), socketMethods, 4));
    JavaClass http(env, "HttpManager");
    JNINativeMethod httpMethods[] = {
        {const_cast<char*>("onHttpComplete"), const_cast<char*>("(IIII" S "[" S ")V"),
         reinterpret_cast<void*>(&httpComplete)},
    };
    ASSERT_EQ(JNI_OK, env->RegisterNatives(http.get(), httpMethods, 1));
}

// Calls a static void method the way the core does: from a native thread, with new local references.
template <typename... Args>
void callStatic(JNIEnv* env, const char* className, const char* name, const char* signature, Args... args) {
    // The failed assertions here end only this helper, not the test that called it.
    JavaClass owner(env, className);
    ASSERT_NE(nullptr, owner.get());
    jmethodID method = env->GetStaticMethodID(owner.get(), name, signature);
    ASSERT_NE(nullptr, method) << name;
    // The arguments pass through C variadic parameters, so the compiler cannot check them against
    // the signature. Each must already have the JNI type it names, which is why callers cast to
    // jint and jboolean.
    env->CallStaticVoidMethod(owner.get(), method, args...);
    ASSERT_FALSE(env->ExceptionCheck()) << name;
}

// Makes a new Java array for each call and deletes its reference afterwards, so the fifty sends of
// the socket test do not collect fifty local references.
void sendBytes(JNIEnv* env, const std::string& bytes) {
    jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
    env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
    callStatic(env, "SocketTransport", "androidSendBytes", "([B)V", array);
    env->DeleteLocalRef(array);
}

// A one-connection server on loopback; the handler serves the accepted connection.
class LoopbackServer {
public:
    // By the time the constructor returns, the socket is listening and the port is known. A client
    // may connect at once, even before the thread reaches accept, because the connection waits in
    // the backlog.
    explicit LoopbackServer(std::function<void(int)> handler) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, which makes the kernel choose a free one, so tests running side by
        // side do not collide. getsockname below writes the chosen port into the same struct.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        EXPECT_EQ(0, ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size));
        EXPECT_EQ(0, ::listen(listener_, 4));
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, handler] {
            // Accepts a single connection. When stop() shuts the listener down before a client
            // came, accept fails and the thread ends without calling the handler.
            int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            handler(client);
            ::close(client);
        });
    }
    ~LoopbackServer() { stop(); }
    // Stops listening: later connections are refused.
    void stop() {
        // The destructor calls stop() too, so after an explicit stop this check prevents a second
        // close and a second join.
        if (listener_ < 0) return;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        listener_ = -1;
        // Waits until the handler has returned. For echo that means the client must have closed
        // its side first, otherwise this would block.
        thread_.join();
    }
    int port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// Runs until the client closes the connection or a read fails, and gives up on a short write.
void echo(int client) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(client, buffer, sizeof buffer)) > 0;) {
        if (::write(client, buffer, static_cast<size_t>(n)) != n) break;
    }
}

// Answers one HTTP request with its body wrapped in JSON and an "X-Tag" header.
void answerHttp(int client) {
    std::string request;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    size_t bodyLength = 0;
    // The client keeps the connection open while it waits for the answer, so reading to the end of
    // the stream would hang. The loop stops once the headers and the announced body are there.
    for (ssize_t n; (n = ::read(client, buffer, sizeof buffer)) > 0;) {
        request.append(buffer, static_cast<size_t>(n));
        // The first condition makes the length be parsed only once, in the pass where the blank
        // line after the headers is first seen.
        if (headerEnd == std::string::npos && (headerEnd = request.find("\r\n\r\n")) != std::string::npos) {
            const size_t at = request.find("Content-Length: ");
            // 16 is the length of "Content-Length: ", and stoul stops at the carriage return after
            // the digits. A match behind headerEnd would be body text and is ignored, which leaves
            // the length at 0.
            if (at != std::string::npos && at < headerEnd) bodyLength = std::stoul(request.substr(at + 16));
        }
        // The 4 covers the "\r\n\r\n" between headers and body.
        if (headerEnd != std::string::npos && request.size() >= headerEnd + 4 + bodyLength) break;
    }
    const std::string content = "{\"got\":\"" + request.substr(headerEnd + 4, bodyLength) + "\"}";
    const std::string response =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nX-Tag: seen\r\n"
        "Content-Length: " +
        std::to_string(content.size()) + "\r\nConnection: close\r\n\r\n" + content;
    EXPECT_EQ(static_cast<ssize_t>(response.size()), ::write(client, response.data(), response.size()));
}

// EXPECT rather than ASSERT in both loops, so one run names every missing method.
TEST(JavaSideJniTest, DeclaresEveryMethodTheCoreCallsAndImplements) {
    JNIEnv* env = EmbeddedJvm::start(EmbeddedJvm::Flavor::Full);
    ASSERT_NE(nullptr, env);
    for (const Method& method : kCalledByCore) {
        EXPECT_TRUE(hasStaticMethod(env, method)) << method.className << "." << method.name << method.signature;
    }
    for (const Method& method : kImplementedByCore) {
        EXPECT_TRUE(isDeclaredNative(env, method)) << method.className << "." << method.name << method.signature;
    }
}

TEST(JavaSideJniTest, BareJavaSideHasNoneOfTheMethods) {
    JNIEnv* env = EmbeddedJvm::start(EmbeddedJvm::Flavor::Bare);
    ASSERT_NE(nullptr, env);
    for (const Method& method : kCalledByCore) {
        JavaClass owner(env, method.className);
        // Checked on its own because hasStaticMethod also gives false for a missing class, which
        // would make the next line pass for the wrong reason.
        EXPECT_NE(nullptr, owner.get()) << method.className;
        EXPECT_FALSE(hasStaticMethod(env, method)) << method.className << "." << method.name;
    }
}

TEST(JavaSideJniTest, SocketHandsBytesQueuedWhileConnectingToTheServerAndReportsBack) {
    JNIEnv* env = EmbeddedJvm::start(EmbeddedJvm::Flavor::Full);
    ASSERT_NE(nullptr, env);
    registerStubs(env);
    LoopbackServer server(echo);
    jstring host = env->NewStringUTF("127.0.0.1");
    callStatic(env, "SocketTransport", "androidConnectSocket", "(" S "IZ)V", host, static_cast<jint>(server.port()),
               static_cast<jboolean>(JNI_FALSE));
    env->DeleteLocalRef(host);
    // The join goes out right after the connect, as the core sends it.
    std::string sent;
    for (int i = 0; i < 50; ++i) {
        // Frames grow by seven bytes, 1, 8, 15 and so on up to 344, and run through the alphabet,
        // 8625 bytes in all. A lost, repeated or reordered frame therefore changes the result.
        std::string frame(static_cast<size_t>(1 + i * 7), static_cast<char>('a' + i % 26));
        sent += frame;
        sendBytes(env, frame);
    }
    // Waits for the amount only. The comparison below then checks content and order, and fails on
    // surplus bytes as well.
    EXPECT_TRUE(gReports.waitFor([&](Reports& r) { return r.bytes.size() >= sent.size(); }));
    {
        std::lock_guard<std::mutex> guard(gReports.lock);
        EXPECT_EQ(sent, gReports.bytes);
        // An assertion that ends the test, because the next two lines index the list.
        ASSERT_GE(gReports.events.size(), 2u);
        EXPECT_EQ("state 3", gReports.events[0]);
        EXPECT_EQ("state 4", gReports.events[1]);
    }
    callStatic(env, "SocketTransport", "androidDisconnectExplicitSocket", "()V");
    // The report may arrive after the disconnect call has returned, so the test waits for it
    // before comparing the whole list.
    EXPECT_TRUE(gReports.waitFor([](Reports& r) { return r.has("state 6"); }));
    std::lock_guard<std::mutex> guard(gReports.lock);
    EXPECT_EQ((std::vector<std::string>{"state 3", "state 4", "state 5", "state 6"}), gReports.events);
}

TEST(JavaSideJniTest, HttpRequestsCompleteOnceThroughTheNativeMethod) {
    JNIEnv* env = EmbeddedJvm::start(EmbeddedJvm::Flavor::Full);
    ASSERT_NE(nullptr, env);
    registerStubs(env);
    LoopbackServer server(answerHttp);
    const int port = server.port();

    // Sends one request with the given id and checks that requestURL returns that same id. The
    // outcome itself arrives later through httpComplete.
    auto request = [&](jint id, const std::string& url) {
        JavaClass http(env, "HttpManager");
        jmethodID method = env->GetStaticMethodID(http.get(), "requestURL", "(I" S S S "ZZZ)I");
        jstring jurl = env->NewStringUTF(url.c_str());
        jstring params = env->NewStringUTF("device=abc");
        jstring path = env->NewStringUTF("");
        const jint answer = env->CallStaticIntMethod(http.get(), method, id, jurl, params, path, JNI_FALSE, JNI_FALSE,
                                                     JNI_FALSE);
        EXPECT_FALSE(env->ExceptionCheck());
        env->DeleteLocalRef(jurl);
        env->DeleteLocalRef(params);
        env->DeleteLocalRef(path);
        EXPECT_EQ(id, answer);
    };
    request(1001, "http://127.0.0.1:" + std::to_string(port) + "/api/guest_session/");
    // The first answer must be in before the server stops, so the two completions come in a known
    // order.
    EXPECT_TRUE(gReports.waitFor([](Reports& r) { return r.events.size() >= 1; }));
    // With the listener closed, the second request goes to a port that refuses it.
    server.stop();
    request(1002, "http://127.0.0.1:" + std::to_string(port) + "/api/guest_session/");

    EXPECT_TRUE(gReports.waitFor([](Reports& r) { return r.events.size() >= 2; }));
    // Leaves time for a wrong second completion to arrive, which the exact comparison below would
    // then catch.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::lock_guard<std::mutex> guard(gReports.lock);
    // The first length is 20: eight characters of {"got":", ten of device=abc and two of "}. The
    // refused request reports error -3 with status and length 0.
    EXPECT_EQ((std::vector<std::string>{"http 1001 0 200 20 {\"got\":\"device=abc\"} x-tag=seen", "http 1002 -3 0 0 "}),
              gReports.events);
}

}  // namespace

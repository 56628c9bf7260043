// Any answer of the web service, for any of the controller's requests, must leave the process
// alive and take the flow's own paths: no exception may get as far as the frame's last guard,
// and every request made for a script hands the script exactly one text, the answer itself or
// the controller's error answer. The input chooses the request (sign-in of each kind, each seat
// request, a web request, an event record), the transport error and the HTTP status; the rest
// of it is the answer's body. Each run starts signed out, with no table.
//
// Input: [request][transport error][status high][status low][body...]

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "android_platform/SocketCalls.h"
#include "android_platform/socketJNI.h"
#include "engine/base/Array.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/UserDefaults.h"
#include "mflib/MFHttpClient.h"
#include "mflib/MFHttpClientManager.h"
#include "mflib/MFInvocation.h"
#include "mflib/MFLog.h"
#include "net/PokerServices.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

class QuietSocket : public SocketCalls {
public:
    void connect(const std::string&, std::uint32_t, bool) override {}
    void sendBytes(const std::uint8_t*, std::size_t) override {}
    void disconnect() override {}
    void sessionConfirmed() override {}
};

// Stands in for the script function a request was made for.
class ScriptCallback : public engine::Ref {
public:
    void answered(engine::Ref* answer) {
        auto* dictionary = dynamic_cast<engine::Dictionary*>(answer);
        require(dictionary != nullptr);
        texts.push_back(dictionary->stringForKey("data"));
    }
    std::vector<std::string> texts;
};

enum Request {
    kGuestSignIn,
    kPersistSignIn,
    kGooglePlusSignIn,
    kPlayNow,
    kSeatAtTable,
    kAutoSeat,
    kSitAndGo,
    kWebRequest,
    kRawRequest,
    kEventRecord,
    kRequestCount
};

const int kTransportErrors[] = {0, -1, -2, -3, -1001};

bool isSeatRequest(int request) {
    return request == kPlayNow || request == kSeatAtTable || request == kAutoSeat || request == kSitAndGo;
}

// Starts the request; the sender below takes its id.
void startRequest(int request, MFInvocation* invocation) {
    PokerServices* services = PokerServices::sharedManager();
    switch (request) {
        case kGuestSignIn: services->requestGuestSession(invocation); break;
        case kPersistSignIn: services->requestFacebookSession(invocation); break;
        case kGooglePlusSignIn: services->requestGooglePlusSession(invocation); break;
        case kPlayNow: services->requestPlayNow("stakes=5", invocation); break;
        case kSeatAtTable: services->requestSeatAtTable(7, invocation); break;
        case kAutoSeat: services->requestAutoSeat("key", "100", "chips", invocation); break;
        case kSitAndGo: services->requestRegisterSNGConfig("sng", invocation); break;
        case kWebRequest: services->makePersistRequest("/api/anything/", "a=b", invocation); break;
        case kRawRequest: services->makeRawHttpRequest("http://127.0.0.1:9/x", "GET", "", "", false, invocation); break;
        default: services->logSplunkStringDict("log=fuzz"); break;
    }
}

// Requests started and not answered yet, as the Java side would hold them.
std::vector<int> gPendingRequests;

void runFrames() {
    for (int i = 0; i < 2; ++i) engine::Director::getInstance()->mainLoop(0.016f);
}

void complete(int requestId, int transportError, int status, const std::string& body) {
    MFHttpClientManager::sharedManager()->onCompleteAndroidRequest(requestId, transportError, status,
                                                                   static_cast<int>(body.size()), body,
                                                                   MFHttpClientManager::HeaderList{});
    runFrames();
}

// The event records the flows send on the way are answered too, or their clients would pile up.
void completeTheRest() {
    while (!gPendingRequests.empty()) {
        const int requestId = gPendingRequests.back();
        gPendingRequests.pop_back();
        complete(requestId, 0, 200, "");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Bad answers are the normal case here; their log lines would only slow the search.
    gMobileLogLevel = 0;
    // An exception stopped by the frame's last guard is a finding, not a survival.
    engine::setLogSink([](engine::LogSeverity, const std::string& line) {
        if (line.rfind("Exception stopped at", 0) == 0) std::abort();
    });
    // In memory when it can be: every sign-in and sign-out writes the stored settings.
    static char directory[] = "/dev/shm/tamarack-answers-fuzz-XXXXXX";
    if (::access("/dev/shm", W_OK) != 0)
        std::snprintf(directory, sizeof directory, "/tmp/tamarack-answers-fuzz-XXXXXX");
    require(::mkdtemp(directory) != nullptr);
    static std::string settings = std::string(directory) + "/UserDefaults.xml";
    engine::UserDefaults::getInstance()->setFilePath(settings);
    std::atexit([] {
        std::remove(settings.c_str());
        ::rmdir(directory);
    });
    static QuietSocket socket;
    androidSetSocketCalls(&socket);
    MFHttpClient::setRequestSender(
        [](int id, const std::string&, const std::string&, const std::string&, bool, bool, bool) {
            gPendingRequests.push_back(id);
            return 1;
        });
    PokerServices::sharedManager()->setAlertPresenter(
        [](const std::string&, const std::string&, const std::vector<std::string>&, MFInvocation*) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const int request = data[0] % kRequestCount;
    const int transportError = kTransportErrors[data[1] % (sizeof kTransportErrors / sizeof kTransportErrors[0])];
    const int status = (data[2] << 8) | data[3];
    const std::string body(reinterpret_cast<const char*>(data + 4), size - 4);

    PokerServices* services = PokerServices::sharedManager();
    services->setPlayerAuthInfo("5", "token");
    auto* callback = new ScriptCallback();
    startRequest(request,
                 MFInvocation::createInvocation(callback, callfuncO_selector(ScriptCallback::answered), nullptr));
    require(!gPendingRequests.empty());
    const int requestId = gPendingRequests.back();
    gPendingRequests.pop_back();
    complete(requestId, transportError, status, body);

    if (request == kEventRecord) {
        require(callback->texts.empty());
    } else {
        require(callback->texts.size() == 1);
        const std::string& text = callback->texts[0];
        if (request == kRawRequest) {
            require(text == body || transportError != 0);
        } else if (transportError != 0) {
            require(text == PokerServices::errorResponseJson(transportError, 0));
        } else if (status != 200) {
            require(text == PokerServices::errorResponseJson(0, status));
        } else if (isSeatRequest(request)) {
            require(text == body || text == PokerServices::errorResponseJson(-1, -1));
        } else {
            require(text == body);
        }
    }

    services->explicitDisconnectPokerClient();
    services->logout();
    completeTheRest();
    require(MFHttpClientManager::sharedManager()->getTaskList()->count() == 0);
    engine::AutoreleasePool::shared().drain();
    callback->release();
    return 0;
}

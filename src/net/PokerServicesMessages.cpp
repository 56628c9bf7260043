// The game server's messages and connection errors, passed on to the scripts.
#include <google/protobuf/message.h>

#include "LuaBridge.h"
#include "ProtobufJSON.h"
#include "mflib/MFLog.h"
#include "net/PokerClient.h"
#include "net/PokerServices.h"

namespace {

constexpr int kTransportErrorType = -100;

}  // namespace

bool PokerServices::pokerMessageData(const google::protobuf::Message& message, std::size_t pendingActions,
                                     std::string& data) {
    // Written straight from the message: the same bytes as the compact writer would make of
    // {"message":...,"name":...,"pending_actions":...}, without building that value first.
    data.clear();
    data += "{\"message\":";
    if (ProtobufJSON::appendCompactJSON(message, data) != 0) return false;
    data += ",\"name\":";
    ProtobufJSON::appendQuotedString(message.GetDescriptor()->full_name(), data);
    data += ",\"pending_actions\":";
    data += std::to_string(pendingActions);
    data += "}";
    return true;
}

void PokerServices::pokerClientDidReceiveMessage(const PokerClient* client, const google::protobuf::Message* message) {
    if (!message) return;
    LuaBridge* bridge = LuaBridge::sharedManager();
    const std::size_t pending = client ? client->getNumPendingRetryActions() : 0;
    // Reused between messages so its capacity is kept; engine thread only.
    static std::string data;
    if (!pokerMessageData(*message, pending, data)) {
        MFLog(3, __FILE__, __LINE__, "Error %d while translating protobuf to JSON. Dropping proto msg=%s", -1,
              message->ShortDebugString().c_str());
        return;
    }
    if (bridge->getCommandHandler() == 0) {
        MFLog(3, __FILE__, __LINE__, "No Lua handler registered. command=%s", "POKER_MESSAGE");
        return;
    }
    bridge->callLuaHandleCommand("POKER_MESSAGE", data);
}

void PokerServices::pokerClientDidFailWithError(int errorType) {
    int code = -3;
    if (errorType != kTransportErrorType) {
        MFLog(3, __FILE__, __LINE__, "Unknown errorType=%d", errorType);
        code = -999;
    }
    LuaBridge::sharedManager()->sendErrorToLua(code);
}

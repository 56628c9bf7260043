// The game server's messages and connection errors, passed on to the scripts.
#include <google/protobuf/message.h>

#include "ProtobufJSON.h"
#include "mflib/MFLog.h"
#include "net/PokerClient.h"
#include "net/PokerServices.h"
#include "net/PokerServicesScripts.h"

namespace {

constexpr int kTransportErrorType = -100;

}  // namespace

bool PokerServices::pokerMessageCommand(const google::protobuf::Message& message, std::size_t pendingActions,
                                        std::string& text) {
    // Written straight from the message: byte for byte what the bridge makes of the command
    // and the compact writer's text of {"message":...,"name":...,"pending_actions":...},
    // without building that value or copying the text again.
    text.assign("{\"message\":\"POKER_MESSAGE\", \"data\":{\"message\":");
    if (ProtobufJSON::appendCompactJSON(message, text) != 0) return false;
    text += ",\"name\":";
    ProtobufJSON::appendQuotedString(message.GetDescriptor()->full_name(), text);
    text += ",\"pending_actions\":";
    text += std::to_string(pendingActions);
    text += "}}";
    return true;
}

void PokerServices::pokerClientDidReceiveMessage(const PokerClient* client, const google::protobuf::Message* message) {
    if (!message) return;
    PokerServicesScripts* scripts = PokerServicesScripts::installed();
    // Without a handler nobody reads the text, so it is not written.
    if (!scripts || !scripts->hasCommandHandler()) {
        MFLog(kLogError, __FILE__, __LINE__, "No Lua handler registered. command=%s", "POKER_MESSAGE");
        return;
    }
    const std::size_t pending = client ? client->getNumPendingRetryActions() : 0;
    // Reused between messages so its capacity is kept; engine thread only.
    static std::string text;
    if (!pokerMessageCommand(*message, pending, text)) {
        MFLog(kLogError, __FILE__, __LINE__, "Error %d while translating protobuf to JSON. Dropping proto msg=%s", -1,
              message->ShortDebugString().c_str());
        return;
    }
    scripts->sendCommandText(text);
}

void PokerServices::pokerClientDidFailWithError(int errorType) {
    int code = -3;
    if (errorType != kTransportErrorType) {
        MFLog(kLogError, __FILE__, __LINE__, "Unknown errorType=%d", errorType);
        code = -999;
    }
    if (PokerServicesScripts* scripts = PokerServicesScripts::installed()) scripts->sendError(code);
}

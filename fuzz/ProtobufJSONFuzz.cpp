// Every message the frame decoder accepts is written to JSON twice: by the direct writer that
// the receive path uses, and by the reflection walk into a JsonCpp value with JsonCpp's compact
// writer, the reference. Both must succeed or fail together and give the same bytes, and the
// text must parse back as a JSON object.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include <json/reader.h>
#include <json/value.h>

#include "ProtobufJSON.h"
#include "engine/base/AutoreleasePool.h"
#include "mflib/MFLog.h"
#include "net/SessionMessage.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

void checkWritersAgree(const google::protobuf::Message& message) {
    std::string direct = "prefix";
    const int directResult = ProtobufJSON::appendCompactJSON(message, direct);
    std::string reference;
    const int referenceResult = ProtobufJSON::protobufToJSON(message, reference);
    require(directResult == referenceResult);
    if (directResult != 0) {
        require(direct == "prefix");
        return;
    }
    require(direct.compare(0, 6, "prefix") == 0);
    require(direct.substr(6) + "\n" == reference);

    Json::CharReaderBuilder builder;
    Json::Value parsed;
    std::string errors;
    std::istringstream in(reference);
    require(Json::parseFromStream(builder, in, &parsed, &errors) && parsed.isObject());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gMobileLogLevel = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t offset = 0;
    while (offset < size) {
        SessionMessage* message = nullptr;
        const int consumed = SessionMessage::deserialize(data + offset, size - offset, &message);
        if (consumed <= 0) break;
        require(message && message->getMessage());
        checkWritersAgree(*message->getMessage());
        offset += static_cast<std::size_t>(consumed);
    }
    engine::AutoreleasePool::shared().drain();
    return 0;
}

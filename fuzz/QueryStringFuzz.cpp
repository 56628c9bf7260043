// Percent-encoding, query strings and the XML escape over any bytes. Encoding then decoding
// gives the bytes back; decoding never grows a text; a query string built from a map parses
// back to that map; and any text either parses into a map of non-empty keys or leaves the
// map as it was.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mflib/MFStringUtils.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// Pairs cut from the input at its NUL and SOH bytes: key, value, key, value...
MFParameterMap mapFrom(const std::string& text) {
    MFParameterMap params;
    std::string key;
    std::string current;
    bool inValue = false;
    for (char c : text) {
        if (c != '\0' && c != '\x01') {
            current += c;
            continue;
        }
        if (!inValue) {
            key.swap(current);
        } else if (!key.empty()) {
            params.emplace(key, current);
        }
        current.clear();
        inValue = !inValue;
    }
    return params;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    require(urlDecode(urlEncode(text)) == text);
    require(urlDecode(text).size() <= text.size());
    require(xmlDecode(xmlEncode(text)) == text);

    MFParameterMap parsed = {{"untouched", "1"}};
    if (fromQueryString(parsed, text)) {
        for (const auto& entry : parsed) require(!entry.first.empty());
    } else {
        require(parsed.size() == 1 && parsed.at("untouched") == "1");
    }

    const MFParameterMap params = mapFrom(text);
    MFParameterMap again;
    const std::string query = toQueryString(params);
    if (params.empty()) {
        require(query.empty());
    } else {
        require(fromQueryString(again, query) && again == params);
    }
    return 0;
}

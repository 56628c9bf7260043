// Any bytes as the strings file: it loads or is refused with a log line, and every lookup
// afterwards answers, the same each time, with the key itself for a key the file lacks.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "mflib/MFLocalStrings.h"
#include "mflib/MFLog.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

std::string stringsFilePath() {
    static const std::string path = "/tmp/tamarack-strings-fuzz-" + std::to_string(::getpid()) + ".xml";
    return path;
}

// Keys worth asking for: a few of the shipped file's, and the values of the input's first
// name attributes.
std::vector<std::string> keysIn(const std::string& text) {
    std::vector<std::string> keys = {"OK", "", "missing key", "err_upgrade_required_text"};
    std::size_t at = 0;
    while (keys.size() < 8 && (at = text.find("name=\"", at)) != std::string::npos) {
        at += 6;
        const std::size_t end = text.find('"', at);
        if (end == std::string::npos) break;
        keys.push_back(text.substr(at, end - at));
        at = end;
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gMobileLogLevel = 0;
    // The path is made first, so that it outlives the handler that removes its file.
    stringsFilePath();
    std::atexit([] { ::unlink(stringsFilePath().c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(stringsFilePath(), std::ios::binary | std::ios::trunc);
        out << text;
    }
    MFLocalStrings* strings = MFLocalStrings::sharedManager();
    strings->initializeWithFile(stringsFilePath());
    for (const std::string& key : keysIn(text)) {
        const std::string first = strings->getStringForKey(key);
        require(strings->getStringForKey(key) == first);
        if (key.find('\0') == std::string::npos) require(first == strings->getStringForKey(key.c_str()));
    }
    const std::string absent = "no such key \x01";
    require(strings->getStringForKey(absent) == absent);
    return 0;
}

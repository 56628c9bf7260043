#include "android_platform/AndroidLog.h"

#include <cstdio>
#include <cstring>

#include "android_platform/JavaCall.h"

namespace {
constexpr const char* kLogClass = "com/moorfield/tamarack/MFLog";
}

void androidLog(int priority, const char* text) {
    // No failure text: the fallback below is the report.
    if (JavaCall::callVoid(kLogClass, "log", "(ILjava/lang/String;)V", nullptr, priority, text)) return;
    static const char kLetters[] = "??VDIWEF";
    const char letter = priority >= 0 && priority < 8 ? kLetters[priority] : '?';
    std::fprintf(stderr, "%c/tamarack: %s\n", letter, text);
}

void androidSetLogLevel(int level) {
    JavaCall::callVoid(kLogClass, "setLogLevel", "(I)V", "Method androidSetLogLevel() does not exist in JNI", level);
}

std::string getCurrentLogFile() {
    return JavaCall::callString(kLogClass, "getCurrentLogFile", "()Ljava/lang/String;",
                                "Method getCurrentLogFile() does not exist in JNI", std::string());
}

char* currentLogfileName() {
    const std::string path = getCurrentLogFile();
    return path.empty() ? nullptr : strdup(path.c_str());
}

#include "android_platform/JavaCall.h"

#include "mflib/MFLog.h"

namespace JavaCall {

void logMissing(const char* failureText) {
    MFLog(3, __FILE__, __LINE__, "%s", failureText);
}

namespace detail {

bool lookUp(engine::JniMethodInfo& info, const char* classPath, const char* method,
            const char* signature, const char* failureText) {
    if (engine::JniHelper::getStaticMethodInfo(info, classPath, method, signature)) return true;
    if (failureText) logMissing(failureText);
    return false;
}

bool threw(engine::JniMethodInfo& info, const char* method, const char* failureText) {
    if (!engine::JniHelper::clearException(info.env)) return false;
    if (failureText) MFLog(3, __FILE__, __LINE__, "Java method %s() threw an exception", method);
    return true;
}

void finish(engine::JniMethodInfo& info) {
    info.env->DeleteLocalRef(info.classID);
}

}  // namespace detail

}  // namespace JavaCall

#include "android_platform/JavaCall.h"

#include "mflib/MFLog.h"

namespace JavaCall {

void logMissing(const FailureText& failure) {
    MFLog(kLogError, failure.file, failure.line, "%s", failure.text);
}

namespace detail {

bool lookUp(engine::JniMethodInfo& info, const char* classPath, const char* method, const char* signature,
            const FailureText& failureText) {
    if (engine::JniHelper::getStaticMethodInfo(info, classPath, method, signature)) return true;
    if (failureText.text) logMissing(failureText);
    return false;
}

bool threw(engine::JniMethodInfo& info, const char* method, const FailureText& failureText) {
    if (!engine::JniHelper::clearException(info.env)) return false;
    if (failureText.text)
        MFLog(kLogError, failureText.file, failureText.line, "Java method %s() threw an exception", method);
    return true;
}

void finish(engine::JniMethodInfo& info) {
    // The class is a local reference, which would otherwise pile up on a native thread that stays
    // attached.
    info.env->DeleteLocalRef(info.classID);
}

}  // namespace detail

}  // namespace JavaCall

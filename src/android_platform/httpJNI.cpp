/*
 * Carries HTTP requests to Java's HttpManager and brings the results back. androidRequestURL()
 * makes the outgoing call; the native entry point below receives the result, copies it into an
 * MFHttpClientCompletion and posts that. The request id sent out comes back with the result and
 * links the two.
 */
#include "android_platform/httpJNI.h"

#include <jni.h>

#include "engine/base/ExceptionGuard.h"
#include "android_platform/JavaCall.h"
#include "engine/platform/JniHelper.h"
#include "mflib/MFHttpClientCompletion.h"

namespace {

constexpr const char* kHttpManagerClass = "com/moorfield/tamarack/HttpManager";

std::string stringElement(JNIEnv* env, jobjectArray array, jsize index) {
    auto element = static_cast<jstring>(env->GetObjectArrayElement(array, index));
    std::string text = engine::JniHelper::jstringToString(env, element);
    // Each element read creates a local reference; freeing it here keeps a long header array from
    // filling the reference table.
    if (element) env->DeleteLocalRef(element);
    return text;
}

// Names and values alternate in one flat array: {a, 1, b, 2} becomes (a, 1), (b, 2). A null array
// gives an empty list.
MFHttpClientManager::HeaderList copyHeaders(JNIEnv* env, jobjectArray headers) {
    MFHttpClientManager::HeaderList list;
    if (!headers) return list;
    const jsize length = env->GetArrayLength(headers);
    // A last name without a value is dropped: with length 5, i takes 0 and 2, and element 4 is
    // skipped.
    for (jsize i = 0; i + 1 < length; i += 2) {
        std::string name = stringElement(env, headers, i);
        list.emplace_back(std::move(name), stringElement(env, headers, i + 1));
    }
    return list;
}

}  // namespace

int androidRequestURL(int requestID, const std::string& url, const std::string& params, const std::string& path,
                      bool useGet, bool toFile, bool preserveBody) {
    // The 0 before requestID is the result for a missing method, not an argument to Java; the
    // arguments after it must follow the signature's order.
    return JavaCall::callInt(kHttpManagerClass, "requestURL",
                             "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;ZZZ)I",
                             "Method requestURL() does not exist in JNI", 0, requestID, url, params, path, useGet,
                             toFile, preserveBody);
}

// Java's HTTP threads. Copies the answer and hands it to the engine thread, where the request
// registry is read: it is not safe to look at from here.
extern "C" JNIEXPORT void JNICALL
Java_com_moorfield_tamarack_HttpManager_onHttpComplete(JNIEnv* env, jclass, jint requestID, jint err, jint responseCode,
                                                       jint responseLength, jstring body, jobjectArray headers) {
    engine::guardBoundary(__func__, [&] {
        // The Java references end when this call returns, so the texts are copied now.
        auto* completion = new MFHttpClientCompletion(requestID, err, responseCode, responseLength,
                                                      engine::JniHelper::jstringToString(env, body),
                                                      copyHeaders(env, headers));
        completion->post();
    });
}

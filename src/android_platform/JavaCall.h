#pragma once

#include <jni.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/platform/JniHelper.h"

// Every call of a static Java method goes through here: look the method up, log the call's
// fixed failure text at level 3 and answer the neutral default when it is missing, convert
// the arguments, call, and delete every local reference made on the way.
namespace JavaCall {

// A call's fixed failure text (null: the call logs nothing) with the source file and line of
// the call that gives it, so the failure lines name the caller. Made implicitly from the text
// at the call site.
struct FailureText {
    // NOLINTNEXTLINE(google-explicit-constructor): call sites pass the bare text
    FailureText(const char* failureText, const char* sourceFile = __builtin_FILE(), int sourceLine = __builtin_LINE())
        : text(failureText), file(sourceFile), line(sourceLine) {}
    const char* text;
    const char* file;
    int line;
};

void logMissing(const FailureText& failure);

namespace detail {

// Local references made for the arguments of one call, deleted when it ends.
class ArgumentRefs {
public:
    explicit ArgumentRefs(JNIEnv* env) : env_(env) {}
    ~ArgumentRefs() {
        for (jobject ref : refs_) env_->DeleteLocalRef(ref);
    }
    ArgumentRefs(const ArgumentRefs&) = delete;
    ArgumentRefs& operator=(const ArgumentRefs&) = delete;

    jstring convert(const std::string& text) { return keep(engine::JniHelper::newStringUTF8(env_, text)); }
    jstring convert(const char* text) { return convert(std::string(text ? text : "")); }
    jbyteArray convert(const std::vector<std::uint8_t>& bytes) {
        jbyteArray array = env_->NewByteArray(static_cast<jsize>(bytes.size()));
        if (array && !bytes.empty()) {
            env_->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                                     reinterpret_cast<const jbyte*>(bytes.data()));
        }
        return keep(array);
    }
    jboolean convert(bool value) { return value ? JNI_TRUE : JNI_FALSE; }
    jint convert(int value) { return value; }
    jlong convert(std::int64_t value) { return value; }
    jfloat convert(float value) { return value; }
    jdouble convert(double value) { return value; }

private:
    template <typename T>
    T keep(T ref) {
        if (ref) refs_.push_back(ref);
        return ref;
    }
    JNIEnv* env_;
    std::vector<jobject> refs_;
};

// Found method, or nothing (and the failure line logged).
bool lookUp(engine::JniMethodInfo& info, const char* classPath, const char* method, const char* signature,
            const FailureText& failureText);
// Clears an exception the callee threw (logged unless the call has no failure text, as the
// logger's own call has not); true when there was one. Checked before anything else is done.
bool threw(engine::JniMethodInfo& info, const char* method, const FailureText& failureText);
void finish(engine::JniMethodInfo& info);

}  // namespace detail

// Like callVoid, with `beforeCall` run once the method was found and the arguments were
// converted, right before the Java method runs (screens that open over the game pause first).
template <typename BeforeCall, typename... Args>
bool callVoidAfter(BeforeCall&& beforeCall, const char* classPath, const char* method, const char* signature,
                   FailureText failureText, Args&&... args) {
    engine::JniMethodInfo info;
    if (!detail::lookUp(info, classPath, method, signature, failureText)) return false;
    bool ok;
    {
        detail::ArgumentRefs refs(info.env);
        auto converted = std::make_tuple(refs.convert(std::forward<Args>(args))...);
        beforeCall();
        std::apply([&](auto... javaArgs) { info.env->CallStaticVoidMethod(info.classID, info.methodID, javaArgs...); },
                   converted);
        ok = !detail::threw(info, method, failureText);
    }
    detail::finish(info);
    return ok;
}

template <typename... Args>
bool callVoid(const char* classPath, const char* method, const char* signature, FailureText failureText,
              Args&&... args) {
    return callVoidAfter([] {}, classPath, method, signature, failureText, std::forward<Args>(args)...);
}

template <typename... Args>
std::string callString(const char* classPath, const char* method, const char* signature, FailureText failureText,
                       std::string defaultValue, Args&&... args) {
    engine::JniMethodInfo info;
    if (!detail::lookUp(info, classPath, method, signature, failureText)) return defaultValue;
    std::string result;
    {
        detail::ArgumentRefs refs(info.env);
        auto text = static_cast<jstring>(
            info.env->CallStaticObjectMethod(info.classID, info.methodID, refs.convert(std::forward<Args>(args))...));
        if (detail::threw(info, method, failureText)) {
            result = defaultValue;
        } else {
            // A null answer counts as empty.
            result = engine::JniHelper::jstringToString(info.env, text);
        }
        if (text) info.env->DeleteLocalRef(text);
    }
    detail::finish(info);
    return result;
}

namespace detail {

// One scalar-returning call: `invoke` runs the JNI Call*Method of the result's type; a thrown
// exception answers `fallback`.
template <typename JavaResult, typename Invoke, typename... Args>
JavaResult callScalar(Invoke invoke, const char* classPath, const char* method, const char* signature,
                      FailureText failureText, JavaResult fallback, Args&&... args) {
    engine::JniMethodInfo info;
    if (!lookUp(info, classPath, method, signature, failureText)) return fallback;
    JavaResult result;
    {
        ArgumentRefs refs(info.env);
        result = (info.env->*invoke)(info.classID, info.methodID, refs.convert(std::forward<Args>(args))...);
        if (threw(info, method, failureText)) result = fallback;
    }
    finish(info);
    return result;
}

}  // namespace detail

template <typename... Args>
bool callBoolean(const char* classPath, const char* method, const char* signature, FailureText failureText,
                 bool defaultValue, Args&&... args) {
    return detail::callScalar<jboolean>(&JNIEnv::CallStaticBooleanMethod, classPath, method, signature, failureText,
                                        defaultValue ? JNI_TRUE : JNI_FALSE, std::forward<Args>(args)...) == JNI_TRUE;
}

template <typename... Args>
int callInt(const char* classPath, const char* method, const char* signature, FailureText failureText, int defaultValue,
            Args&&... args) {
    return detail::callScalar<jint>(&JNIEnv::CallStaticIntMethod, classPath, method, signature, failureText,
                                    static_cast<jint>(defaultValue), std::forward<Args>(args)...);
}

template <typename... Args>
float callFloat(const char* classPath, const char* method, const char* signature, FailureText failureText,
                float defaultValue, Args&&... args) {
    return detail::callScalar<jfloat>(&JNIEnv::CallStaticFloatMethod, classPath, method, signature, failureText,
                                      static_cast<jfloat>(defaultValue), std::forward<Args>(args)...);
}

}  // namespace JavaCall

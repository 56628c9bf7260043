#pragma once

#include <jni.h>

#include <string>

namespace engine {

struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;  // a local reference; the caller deletes it
    jmethodID methodID = nullptr;
};

// The process's Java VM and the helpers every call into Java goes through.
class JniHelper {
public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // The calling thread's environment, attaching the thread when needed (it is detached
    // again when the thread exits). Null without a VM.
    static JNIEnv* getEnv();

    // Looks a static method up; false (with any Java exception cleared) when the class or the
    // method does not exist or no VM is there.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* name,
                                    const char* signature);

    // Standard UTF-8 both ways, characters outside the Basic Multilingual Plane included.
    static std::string jstringToString(JNIEnv* env, jstring text);
    // A new local reference; the caller deletes it. Invalid UTF-8 bytes become U+FFFD.
    static jstring newStringUTF8(JNIEnv* env, const std::string& text);

    // Clears a pending Java exception; true when there was one.
    static bool clearException(JNIEnv* env);
};

// Deletes a local reference when it goes out of scope.
class LocalRef {
public:
    LocalRef(JNIEnv* env, jobject object) : env_(env), object_(object) {}
    ~LocalRef() {
        if (env_ && object_) env_->DeleteLocalRef(object_);
    }
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    jobject get() const { return object_; }

private:
    JNIEnv* env_;
    jobject object_;
};

}  // namespace engine

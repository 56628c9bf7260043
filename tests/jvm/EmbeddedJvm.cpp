#include "jvm/EmbeddedJvm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace EmbeddedJvm {

namespace {

constexpr const char* kCrashReportDir = TAMARACK_BINARY_DIR "/tests/logs";

JavaVM* gVm = nullptr;
Flavor gFlavor = Flavor::Full;

std::string classPathFor(Flavor flavor) {
    const std::string javaSide = flavor == Flavor::Full ? TAMARACK_JAR : TAMARACK_BARE_JAR;
    return javaSide + ":" + TAMARACK_TEST_SUPPORT_JAR;
}

// Through a class of the class path, so the library belongs to the loader of the Java side's
// classes and they find its entry points by name, as the app's classes do.
void loadLibrary(JNIEnv* jni) {
    jclass loader = jni->FindClass("com/moorfield/tamarack/testsupport/NativeLibraryLoader");
    if (!loader) {
        // A pending exception must be cleared before more JNI calls are made; describing it first
        // puts the Java stack trace into the test output.
        jni->ExceptionDescribe();
        jni->ExceptionClear();
        ADD_FAILURE() << "the test support jar is not on the class path";
        return;
    }
    jmethodID load = jni->GetStaticMethodID(loader, "load", "(Ljava/lang/String;)V");
    jstring path = jni->NewStringUTF(TAMARACK_LIB_DIR "/libtamarack.so");
    jni->CallStaticVoidMethod(loader, load, path);
    if (jni->ExceptionCheck()) {
        jni->ExceptionDescribe();
        jni->ExceptionClear();
        ADD_FAILURE() << "loading libtamarack.so failed";
    }
    jni->DeleteLocalRef(path);
    jni->DeleteLocalRef(loader);
}

}  // namespace

JNIEnv* start(Flavor flavor) {
    if (gVm) {
        EXPECT_EQ(static_cast<int>(flavor), static_cast<int>(gFlavor)) << "one JVM flavour per process";
        return env();
    }
    gFlavor = flavor;
    std::string classPath = "-Djava.class.path=" + classPathFor(flavor);
    std::string libraryPath = std::string("-Djava.library.path=") + TAMARACK_LIB_DIR;
    // A fatal error report of the test's JVM goes to the build tree's test logs, not into the
    // directory the test binary was started from (with the repository's root among them).
    std::error_code ignored;
    std::filesystem::create_directories(kCrashReportDir, ignored);
    std::string errorFile = std::string("-XX:ErrorFile=") + kCrashReportDir + "/hs_err_pid%p.log";
    std::vector<JavaVMOption> options(5);
    options[0].optionString = const_cast<char*>(classPath.c_str());
    options[1].optionString = const_cast<char*>(libraryPath.c_str());
    options[2].optionString = const_cast<char*>("-Xcheck:jni");
    options[3].optionString = const_cast<char*>("-Xrs");  // leave the signal handlers to the core
    options[4].optionString = const_cast<char*>(errorFile.c_str());
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* jni = nullptr;
    if (JNI_CreateJavaVM(&gVm, reinterpret_cast<void**>(&jni), &args) != JNI_OK) {
        ADD_FAILURE() << "JNI_CreateJavaVM failed";
        gVm = nullptr;
        return nullptr;
    }
    loadLibrary(jni);
    return jni;
}

JNIEnv* env() {
    if (!gVm) return nullptr;
    JNIEnv* jni = nullptr;
    // A native thread the VM does not know yet is attached on its first call.
    if (gVm->GetEnv(reinterpret_cast<void**>(&jni), JNI_VERSION_1_6) == JNI_EDETACHED) {
        gVm->AttachCurrentThread(reinterpret_cast<void**>(&jni), nullptr);
    }
    return jni;
}

}  // namespace EmbeddedJvm

/*
 * Runs the JNI helper against an embedded Java virtual machine and checks text conversion, local
 * references, thread attachment and failed lookups. Strings are sent through String.valueOf and
 * back, so a round trip exercises both directions of the conversion. Leaks are looked for from the
 * Java side, by heap use and thread count before and after many calls.
 */
#include "engine/platform/JniHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "android_platform/JavaCall.h"
#include "jvm/EmbeddedJvm.h"

namespace {

// String.valueOf(Object) hands a string straight back: one string in, one out.
std::string echoThroughJava(const std::string& text) {
    return JavaCall::callString("java/lang/String", "valueOf", "(Ljava/lang/Object;)Ljava/lang/String;",
                                "Method String.valueOf() does not exist in JNI", "<missing>", text);
}

// Returns UTF-16 code units rather than characters, so a character outside the BMP fills two
// entries. GetStringRegion copies into the vector, which leaves nothing to release.
std::vector<jchar> unitsOf(JNIEnv* env, jstring text) {
    const jsize length = env->GetStringLength(text);
    std::vector<jchar> units(static_cast<std::size_t>(length));
    env->GetStringRegion(text, 0, length, units.data());
    return units;
}

class JniHelperJniTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use env_ without
    // checking it.
    void SetUp() override { ASSERT_NE(env_ = EmbeddedJvm::start(), nullptr); }
    JNIEnv* env_ = nullptr;
};

TEST_F(JniHelperJniTest, TextCrossesAsStandardUtf8BothWays) {
    // JNI's own UTF functions use a modified form that encodes NUL and characters beyond the BMP
    // differently, so those cases matter most. For U+1F0A1, taking off 0x10000 leaves 0xF0A1; its
    // upper bits 0x3C give 0xD83C and its low ten bits 0xA1 give 0xDCA1. The explicit length 3
    // keeps the text from ending at its NUL.
    const struct {
        const char* what;
        std::string utf8;
        std::vector<jchar> utf16;
    } cases[] = {
        {"ascii", "abc", {'a', 'b', 'c'}},
        {"empty", "", {}},
        {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", {0x00E9, 0x20AC}},
        {"outside the BMP", "A\xF0\x9F\x82\xA1", {'A', 0xD83C, 0xDCA1}},
        {"nul inside", std::string("a\0b", 3), {'a', 0, 'b'}},
    };
    for (const auto& c : cases) {
        jstring java = engine::JniHelper::newStringUTF8(env_, c.utf8);
        ASSERT_NE(java, nullptr) << c.what;
        EXPECT_EQ(unitsOf(env_, java), c.utf16) << c.what;
        EXPECT_EQ(engine::JniHelper::jstringToString(env_, java), c.utf8) << c.what;
        // Local references made here would otherwise pile up, since they are not freed at the end
        // of a C++ scope.
        env_->DeleteLocalRef(java);
        EXPECT_EQ(echoThroughJava(c.utf8), c.utf8) << c.what;
    }
}

TEST_F(JniHelperJniTest, MalformedTextBecomesReplacementCharacters) {
    const std::string replacement = "\xEF\xBF\xBD";
    // A cut sequence gives one replacement in all, while the overlong form gives one for each of
    // its two bytes. The first literal is split because a hex escape takes every hex digit after
    // it, and "b" is one.
    const struct {
        const char* what;
        std::string utf8;
        std::string expected;
    } cases[] = {
        {"stray continuation byte",
         "a\x80"
         "b",
         "a" + replacement + "b"},
        {"cut sequence", "a\xF0\x9F", "a" + replacement},
        {"overlong form", "\xC0\xAF", replacement + replacement},
        {"encoded surrogate", "\xED\xA0\x80", replacement},
    };
    for (const auto& c : cases) EXPECT_EQ(echoThroughJava(c.utf8), c.expected) << c.what;

    // NewString takes raw code units, so it can build a string with an unpaired surrogate, which
    // valid UTF-8 cannot express.
    const jchar lone[] = {'x', 0xD800, 'y'};
    jstring java = env_->NewString(lone, 3);
    EXPECT_EQ(engine::JniHelper::jstringToString(env_, java), "x" + replacement + "y");
    env_->DeleteLocalRef(java);
}

// Java heap in use after a full collection, in bytes.
long usedHeapAfterCollection(JNIEnv* env) {
    jclass runtimeClass = env->FindClass("java/lang/Runtime");
    jmethodID getRuntime = env->GetStaticMethodID(runtimeClass, "getRuntime", "()Ljava/lang/Runtime;");
    jmethodID gc = env->GetMethodID(runtimeClass, "gc", "()V");
    jmethodID total = env->GetMethodID(runtimeClass, "totalMemory", "()J");
    jmethodID free = env->GetMethodID(runtimeClass, "freeMemory", "()J");
    jobject runtime = env->CallStaticObjectMethod(runtimeClass, getRuntime);
    EXPECT_FALSE(env->ExceptionCheck());
    // gc() is only a request to the virtual machine, so it is repeated for a steadier reading.
    for (int i = 0; i < 3; ++i) {
        env->CallVoidMethod(runtime, gc);
        EXPECT_FALSE(env->ExceptionCheck());
    }
    const jlong totalBytes = env->CallLongMethod(runtime, total);
    // Most JNI functions must not be called while an exception is pending, hence a check after
    // each call into Java.
    EXPECT_FALSE(env->ExceptionCheck());
    const jlong freeBytes = env->CallLongMethod(runtime, free);
    EXPECT_FALSE(env->ExceptionCheck());
    const long used = static_cast<long>(totalBytes - freeBytes);
    env->DeleteLocalRef(runtime);
    env->DeleteLocalRef(runtimeClass);
    return used;
}

TEST_F(JniHelperJniTest, ManyCallsLeaveNoLocalReferencesBehind) {
    // A leaked local reference keeps its object alive until the thread's frame ends: 100000
    // leaked strings of 200 characters would hold about 40 MB of the Java heap.
    const std::string text(200, 'x');
    const long before = usedHeapAfterCollection(env_);
    for (int i = 0; i < 100000; ++i) {
        if (echoThroughJava(text) != text) {
            ADD_FAILURE() << "call " << i;
            break;
        }
    }
    const long after = usedHeapAfterCollection(env_);
    // The limit is 4194304 bytes, about 42 for each of the 100000 calls. That leaves room for
    // noise and is still about a tenth of what leaked strings would hold.
    EXPECT_LT(after - before, 4L * 1024 * 1024) << "heap grew from " << before << " to " << after;
}

// Gives the number of active threads in the caller's thread group, or -1 if the call threw.
int liveJavaThreads(JNIEnv* env) {
    jclass thread = env->FindClass("java/lang/Thread");
    const jint count = env->CallStaticIntMethod(thread, env->GetStaticMethodID(thread, "activeCount", "()I"));
    const bool threw = env->ExceptionCheck();
    // Deleting a local reference is allowed even while an exception is pending.
    env->DeleteLocalRef(thread);
    return threw ? -1 : count;
}

TEST_F(JniHelperJniTest, OtherThreadsAreAttachedForTheirCallsAndDetachedWhenTheyEnd) {
    const int before = liveJavaThreads(env_);
    for (int i = 0; i < 5; ++i) {
        std::string answer;
        // A JNIEnv belongs to one thread, so env_ cannot be used in here; the call has to obtain
        // one for the worker.
        std::thread worker([&] { answer = echoThroughJava("from a native thread \xF0\x9F\x82\xA1"); });
        // The count is only meaningful once the worker has ended. Five workers run one after
        // another, so threads left attached would add up.
        worker.join();
        EXPECT_EQ(answer, "from a native thread \xF0\x9F\x82\xA1");
    }
    EXPECT_EQ(liveJavaThreads(env_), before) << "an ended thread stays attached";
}

TEST_F(JniHelperJniTest, AMissingMethodOrClassIsNotFoundAndLeavesNoException) {
    engine::JniMethodInfo info;
    EXPECT_FALSE(engine::JniHelper::getStaticMethodInfo(info, "java/lang/String", "noSuchMethod", "()V"));
    EXPECT_FALSE(engine::JniHelper::getStaticMethodInfo(info, "com/moorfield/tamarack/NoSuchClass", "x", "()V"));
    // The lookups ran on this thread, so an error raised by either would still be pending in env_
    // and would upset the next JNI call.
    EXPECT_FALSE(env_->ExceptionCheck());
    ASSERT_TRUE(engine::JniHelper::getStaticMethodInfo(info, "java/lang/String", "valueOf", "(I)Ljava/lang/String;"));
    // A successful lookup hands the caller a local reference to the class, which the caller must
    // delete.
    env_->DeleteLocalRef(info.classID);
}

}  // namespace

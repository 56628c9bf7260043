// The last exception guard of the entry points that Java threads call with the store's and
// Yahoo's answers: an allocation that fails while an answer is copied is logged, and nothing
// is thrown back into the Java side's frames.
#include <jni.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "jvm/EmbeddedJvm.h"

extern "C" {
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_StoreHelper_sendAndroidGetStoreInventoryComplete(JNIEnv*, jclass,
                                                                                                    jint, jstring);
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_YahooGames_onConnect(JNIEnv*, jclass, jint, jstring, jstring,
                                                                        jstring);
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_YahooGames_onConnectFailure(JNIEnv*, jclass, jint, jstring);
}

// The sanitizers bring allocators of their own, which a replacement here would mix with; the
// tiers with a JVM are not built under them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAMARACK_FAILS_ALLOCATIONS 0
#else
#define TAMARACK_FAILS_ALLOCATIONS 1
#endif

namespace {
// The next allocation on this thread fails, once.
thread_local bool gFailNextAllocation = false;
}  // namespace

#if TAMARACK_FAILS_ALLOCATIONS
// The replaced pair is malloc and free underneath, which the compiler cannot see.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (gFailNextAllocation) {
        gFailNextAllocation = false;
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
#pragma GCC diagnostic pop
#endif

namespace {

class EntryPointGuardJniTest : public ::testing::Test {
protected:
    void SetUp() override {
        env_ = EmbeddedJvm::start(EmbeddedJvm::Flavor::Full);
        ASSERT_NE(env_, nullptr);
        engine::setLogSink([this](engine::LogSeverity, const std::string& line) { errors_.push_back(line); });
    }
    void TearDown() override { engine::setLogSink(nullptr); }

    jstring text(const char* value) { return env_->NewStringUTF(value); }

    JNIEnv* env_ = nullptr;
    std::vector<std::string> errors_;
};

TEST_F(EntryPointGuardJniTest, AFailedAllocationInAnAnswerIsLoggedAndNotThrownIntoJava) {
#if !TAMARACK_FAILS_ALLOCATIONS
    GTEST_SKIP() << "allocations cannot be made to fail under a sanitizer";
#endif
    jstring a = text("a"), b = text("b"), c = text("c");
    const struct {
        const char* entryPoint;
        std::function<void()> call;
    } cases[] = {
        {"Java_com_moorfield_tamarack_StoreHelper_sendAndroidGetStoreInventoryComplete",
         [&] { Java_com_moorfield_tamarack_StoreHelper_sendAndroidGetStoreInventoryComplete(env_, nullptr, 7, a); }},
        {"Java_com_moorfield_tamarack_YahooGames_onConnect",
         [&] { Java_com_moorfield_tamarack_YahooGames_onConnect(env_, nullptr, 7, a, b, c); }},
        {"Java_com_moorfield_tamarack_YahooGames_onConnectFailure",
         [&] { Java_com_moorfield_tamarack_YahooGames_onConnectFailure(env_, nullptr, 7, a); }},
    };
    const std::size_t pending = engine::Director::getInstance()->getHandOffQueue()->pending();
    for (const auto& c : cases) {
        errors_.clear();
        gFailNextAllocation = true;
        EXPECT_NO_THROW(c.call()) << c.entryPoint;
        gFailNextAllocation = false;
        EXPECT_EQ(errors_,
                  std::vector<std::string>{std::string("Exception stopped at ") + c.entryPoint + ": std::bad_alloc"});
    }
    EXPECT_EQ(engine::Director::getInstance()->getHandOffQueue()->pending(), pending) << "no answer half made";
    for (jstring s : {a, b, c}) env_->DeleteLocalRef(s);
}

}  // namespace

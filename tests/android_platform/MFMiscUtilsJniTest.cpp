// Device and application values through the real Java side.
#include "android_platform/MFMiscUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "DeploymentSettings.h"
#include "android_platform/LogCapture.h"
#include "engine/platform/JniHelper.h"
#include "jvm/EmbeddedJvm.h"

namespace {

using M = MFMiscUtils;

// Every test gets a directory of its own under /tmp, so nothing the Java side stored for one test
// is found by the next.
class MFMiscUtilsJniTest : public ::testing::Test {
protected:
    void SetUp() override {
        env_ = EmbeddedJvm::start(EmbeddedJvm::Flavor::Full);
        ASSERT_NE(env_, nullptr);
        // mkdtemp writes the chosen name over the six X's, so the pattern must be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/miscutils-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dataDir_ = pattern;
        setJavaDataDirectory(dataDir_);
    }
    // This runs even when SetUp stopped at a fatal assertion; dataDir_ is then still empty and the
    // command names no directory.
    void TearDown() override { std::system(("rm -rf '" + dataDir_ + "'").c_str()); }

    // A fatal assertion in here leaves only this helper, but googletest still skips the test body
    // after any fatal failure during SetUp.
    void setJavaDataDirectory(const std::string& dir) {
        jclass environment = env_->FindClass("com/moorfield/tamarack/AppEnvironment");
        ASSERT_NE(environment, nullptr);
        jmethodID set = env_->GetStaticMethodID(environment, "setDataDirectory", "(Ljava/lang/String;)V");
        jstring path = engine::JniHelper::newStringUTF8(env_, dir);
        env_->CallStaticVoidMethod(environment, set, path);
        // An exception left pending would make most later JNI calls on this thread invalid, so it
        // is cleared here as well as reported.
        EXPECT_FALSE(engine::JniHelper::clearException(env_));
        env_->DeleteLocalRef(path);
        env_->DeleteLocalRef(environment);
    }

    JNIEnv* env_ = nullptr;
    std::string dataDir_;
};

TEST_F(MFMiscUtilsJniTest, HashesAreTheJavaSidesLowerCaseHexOfTheUtf8Text) {
    // The last row matters because JNI's modified UTF-8 writes such a character as two three-byte
    // surrogates; text passed that way would be hashed as six bytes instead of four.
    const struct {
        std::string text;
        std::string sha1;
        std::string sha256;
    } cases[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        // Outside the Basic Multilingual Plane: the bytes F0 9F 82 A1 must arrive whole.
        {"\xF0\x9F\x82\xA1", "58fa9e0e60c9f0d24b51d84cddb26732a39eeb3d",
         "bfd23c68582148b2b50ba113df1722021b894e04a579e7ff447075530bf2d895"},
    };
    LogCapture log;
    for (const auto& c : cases) {
        EXPECT_EQ(M::getSHA1HashString(c.text), c.sha1) << c.text;
        EXPECT_EQ(M::getSHA256HashString(c.text), c.sha256) << c.text;
    }
    EXPECT_TRUE(log.lines().empty()) << "no failure lines with the Java side present";
}

TEST_F(MFMiscUtilsJniTest, DeviceValuesComeFromTheJavaSideAndPairedGettersAgree) {
    LogCapture log;
    // Read first and kept, because the later expectations compare against this one value.
    const std::string id = M::getAppUUID();
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(M::getDeviceIdentifier(), id);
    EXPECT_EQ(M::getAppUUID(), id) << "created once and kept";
    EXPECT_FALSE(M::getDeviceModel().empty());
    EXPECT_EQ(M::getDeviceName(), M::getDeviceModel());
    EXPECT_NE(M::getOSVersion(), "0.0");
    EXPECT_FALSE(M::getOSVersion().empty());
    EXPECT_FALSE(M::getLanguage().empty());
    EXPECT_EQ(M::getStoreType(), "google") << "no STORE_TYPE declared: the default passed in";
    // The expected value is rebuilt as SHA-256 of prefix, identifier and suffix in that order, so
    // changing a salt or the order changes every hash.
    EXPECT_EQ(M::getAppUUIDHash(), M::getSHA256HashString(DeploymentSettings::sharedManager()->saltPrefix() + id +
                                                          DeploymentSettings::sharedManager()->saltSuffix()));
    // The message is evaluated only when the expectation fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.texts().front();
}

}  // namespace

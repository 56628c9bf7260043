/*
 * Runs the shared PokerSettings object against a key-value store redirected to a temporary file,
 * so a value can be checked both through the settings and straight in the store. The settings, the
 * store and the global log level outlive a single test, so the fixture gives the store a fresh
 * path before each one and puts the level and path back afterwards. Rereading the store in the
 * middle of a test shows that a value had reached the file and not just memory.
 */
#include "PokerSettings.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "DeploymentSettings.h"
#include "android_platform/LogCapture.h"
#include "engine/platform/UserDefaults.h"
#include "mflib/MFLog.h"

namespace {

class PokerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pokersettings-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Has to come before a test touches the settings, or its reads and writes would go to the
        // path used before.
        engine::UserDefaults::getInstance()->setFilePath(dir_ + "/UserDefaults.txt");
        savedLevel_ = gMobileLogLevel;
    }
    void TearDown() override {
        gMobileLogLevel = savedLevel_;
        engine::UserDefaults::getInstance()->setFilePath("");
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    static PokerSettings* settings() { return PokerSettings::sharedManager(); }

    LogCapture log_;  // the Java logger is absent here
    std::string dir_;
    int savedLevel_ = 6;
};

TEST_F(PokerSettingsTest, DebugKeysAreStoredLowerCase) {
    settings()->setDebugKey("ProtoRetry", "YES");
    EXPECT_EQ(settings()->getDebugKey("protoretry"), "yes");
    EXPECT_TRUE(settings()->getBooleanDebugKey("protoretry"));
    EXPECT_EQ(settings()->getDebugKey("ProtoRetry"), "") << "lookups are not lower-cased";
    engine::UserDefaults::getInstance()->reload();
    EXPECT_EQ(engine::UserDefaults::getInstance()->getStringForKey("protoretry"), "yes") << "flushed";
}

TEST_F(PokerSettingsTest, OnlyYesIsTrue) {
    const struct {
        const char* value;
        bool expected;
    } cases[] = {{"yes", true}, {"YES", true}, {"y", false}, {"true", false}, {"1", false}, {"", false}};
    for (const auto& c : cases) {
        settings()->setDebugKey("cullstate", c.value);
        EXPECT_EQ(settings()->getBooleanDebugKey("cullstate"), c.expected) << c.value;
    }
    // A key with no stored value reads as false, the same as an empty one.
    EXPECT_FALSE(settings()->getBooleanDebugKey("never.set"));
}

TEST_F(PokerSettingsTest, InitDebugSettingsLoadsStoredValuesOverDefaults) {
    auto* store = engine::UserDefaults::getInstance();
    store->setStringForKey("debugdraw", "yes");                            // the key itself
    store->setStringForKey("debugSetting_kSettingsDbg_cullState", "yes");  // the debug screen's setting
    // The default for protoretry is yes, so only a stored "no" can show that the store wins. The
    // stored name has mixed case, yet the value is read back under the lower-case key.
    store->setStringForKey("debugSetting_kSettingsDbg_protoRetry", "no");
    settings()->initDebugSettings();
    const struct {
        const char* key;
        std::string expected;
    } cases[] = {
        {"httpserver", DeploymentSettings::sharedManager()->webServiceHost()},
        {"disablehttps", "no"},
        {"debugdraw", "yes"},
        {"protoretry", "no"},
        {"cullstate", "yes"},
        {"proxyhttps", "no"},
        {"badpreaction", "no"},
    };
    for (const auto& c : cases) EXPECT_EQ(settings()->getDebugKey(c.key), c.expected) << c.key;
}

TEST_F(PokerSettingsTest, InitDebugSettingsWithAnEmptyStoreRetriesProtocolActions) {
    settings()->initDebugSettings();
    EXPECT_TRUE(settings()->getBooleanDebugKey("protoretry"));
    for (const char* key : {"disablehttps", "debugdraw", "cullstate", "proxyhttps", "badpreaction"}) {
        EXPECT_EQ(settings()->getDebugKey(key), "no") << key;
    }
}

TEST_F(PokerSettingsTest, StoredLogLevelIsReportedAndOnlyValidLevelsApply) {
    gMobileLogLevel = 6;
    // The getter answers 7 although the global level is 6, so it does not report the global.
    EXPECT_EQ(settings()->getLogLevel(), 7) << "nothing stored";
    // An invalid 9 is still stored and reported; it just never reaches the global level.
    settings()->setLogLevel(9);
    EXPECT_EQ(settings()->getLogLevel(), 9);
    EXPECT_EQ(gMobileLogLevel, 6);
    settings()->setLogLevel(4);
    EXPECT_EQ(gMobileLogLevel, 4);
    engine::UserDefaults::getInstance()->reload();
    EXPECT_EQ(settings()->getLogLevel(), 4) << "flushed";
    settings()->setLogLevel(-3);
    EXPECT_EQ(settings()->getLogLevel(), 7);
}

}  // namespace

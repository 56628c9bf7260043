// The install event: the first start of a data directory sends it once; later starts, and
// starts of the same directory after a restart, send none.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "AnalyticsHelper.h"
#include "net/PokerServicesFixture.h"

namespace {

class AnalyticsHelperTest : public servicestest::PokerServicesFixture {
protected:
    std::vector<MFParameterMap> installEvents() const {
        std::vector<MFParameterMap> installs;
        for (const auto& record : eventRecords()) {
            if (record.count("log") && record.at("log") == "install") installs.push_back(record);
        }
        return installs;
    }

    // Another data directory: stored settings in a file of their own.
    static void useDataDirectory(const std::string& name) {
        store()->setFilePath(::testing::TempDir() + "analytics_" + name + ".xml");
        store()->reload();
    }
};

TEST_F(AnalyticsHelperTest, TheFirstStartOfEachDataDirectorySendsOneInstallEvent) {
    const std::string first = ::testing::TempDir() + "analytics_first.xml";
    const std::string second = ::testing::TempDir() + "analytics_second.xml";
    std::remove(first.c_str());
    std::remove(second.c_str());
    useDataDirectory("first");
    EXPECT_TRUE(AnalyticsHelper::isNewInstall());
    AnalyticsHelper::trackRunOnce();
    AnalyticsHelper::trackRunOnce();
    auto installs = installEvents();
    ASSERT_EQ(installs.size(), 1u);
    EXPECT_EQ(installs[0].at("yh_play_link"), "0");
    EXPECT_EQ(installs[0].at("is_c"), "0");
    EXPECT_FALSE(AnalyticsHelper::isNewInstall());

    // The same directory after a restart: the stored flag holds.
    store()->reload();
    AnalyticsHelper::trackRunOnce();
    EXPECT_EQ(installEvents().size(), 1u);

    useDataDirectory("second");
    store()->setStringForKey("pref.yahoo_PlayLinkInstall", "true");
    AnalyticsHelper::trackRunOnce();
    installs = installEvents();
    ASSERT_EQ(installs.size(), 2u);
    EXPECT_EQ(installs[1].at("yh_play_link"), "1");
    std::remove(first.c_str());
    std::remove(second.c_str());
}

}  // namespace

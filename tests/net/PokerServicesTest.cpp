/*
 * Checks the request parameters, error answers, JSON-to-text conversion and server addresses that
 * PokerServices produces. The parameter tests plug a fake device into the shared manager and point
 * the shared UserDefaults at a file in the temp directory, so the expected values come from the
 * fake and one stored preference. The device pointer and the web host live in process-wide
 * objects, so the tests that set them undo it at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include <json/value.h>

#include "DeploymentSettings.h"
#include "PokerSettings.h"
#include "engine/platform/UserDefaults.h"
#include "net/PokerServices.h"
#include "net/PokerServicesDeviceInfo.h"
#include "net/PokerServicesFixture.h"

namespace {

using servicestest::FakeDeviceInfo;

class PokerServicesParamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The path is set before the reload so that the reload reads the temp file. The push id is
        // stored after it and comes back as pn_device_id.
        engine::UserDefaults::getInstance()->setFilePath(::testing::TempDir() + "poker_services_params.xml");
        engine::UserDefaults::getInstance()->reload();
        engine::UserDefaults::getInstance()->setStringForKey("pref.pn_device_id", "push-7");
        PokerServices::sharedManager()->setDeviceInfo(&device_);
    }
    // The shared manager outlives device_, which dies with the fixture, so its pointer is cleared
    // here.
    void TearDown() override { PokerServices::sharedManager()->setDeviceInfo(nullptr); }

    std::map<std::string, std::string> standardParams() {
        // Seeds one key the call must overwrite and one it must leave alone: ver goes from stale
        // to 31, while extra stays kept.
        std::map<std::string, std::string> params{{"ver", "stale"}, {"extra", "kept"}};
        PokerServices::sharedManager()->addStandardAuthParams(params);
        return params;
    }

    FakeDeviceInfo device_;
};

TEST_F(PokerServicesParamsTest, StandardParametersCarryTheDeviceValues) {
    const std::map<std::string, std::string> expected{
        {"affiliate", ""},
        {"anid", "android-id"},
        {"asid", ""},
        {"ate", "0"},
        {"campaign", ""},
        {"client_app_id", "2"},
        {"client_app_name", "Rivermark"},
        {"d_code", "uuid-1"},
        {"d_id", "uuid-1"},
        {"d_sig", "hash-of-uuid"},
        {"d_type", "tablet"},
        {"extra", "kept"},
        {"guid", "hash-of-uuid"},
        {"hdid", ""},
        {"ifdg", "adv-1"},
        {"imei", "imei-1"},
        {"is_c", "0"},
        {"mac_address_sha1", "sha1(00:11)"},
        {"mac_address_sha256", "sha256(00:11)"},
        {"model", "Model X"},
        {"name_hint", ""},
        {"os", "android"},
        {"os_version", "13"},
        {"pn_device_id", "push-7"},
        {"protocol", "1"},
        {"store_type", "google"},
        {"tracker", ""},
        {"utc_offset", "-18000"},
        {"ver", "31"},
    };
    // Comparing whole maps also catches a parameter that is added or dropped, so a new standard
    // parameter needs a row above.
    EXPECT_EQ(standardParams(), expected);
}

TEST_F(PokerServicesParamsTest, AmazonStoreAddsTheOdinValues) {
    device_.storeType = "amazon";
    const auto params = standardParams();
    EXPECT_EQ(params.at("odin"), "odin-1");
    EXPECT_EQ(params.at("modin"), "md5-odin");
    EXPECT_EQ(params.at("store_type"), "amazon");
    EXPECT_EQ(params.at("guid"), params.at("d_sig"));
}

TEST_F(PokerServicesParamsTest, OtherStoresHaveNoOdinValues) {
    // The capitalised Amazon is here because the store match is case-sensitive: it gets no odin
    // values.
    for (const char* store : {"google", "unknown", "Amazon"}) {
        device_.storeType = store;
        const auto params = standardParams();
        EXPECT_EQ(params.count("odin"), 0u) << store;
        EXPECT_EQ(params.count("modin"), 0u) << store;
    }
}

TEST(PokerServicesTest, ErrorAnswersAreCompactWithALineFeed) {
    // The whole text is compared, so key order, the lack of spaces and the closing line feed are
    // all fixed.
    EXPECT_EQ(PokerServices::errorResponseJson(-3, 0), "{\"err_code\":-3,\"result\":\"err\",\"status_code\":0}\n");
    EXPECT_EQ(PokerServices::errorResponseJson(0, 503), "{\"err_code\":0,\"result\":\"err\",\"status_code\":503}\n");
}

TEST(PokerServicesTest, JsonValuesToText) {
    struct Case {
        Json::Value value;
        std::string expected;
    };
    // The integers go past 32 bits (4294967296 is 2^32) and up to the largest unsigned 64-bit
    // value, which a signed conversion would spoil. 2.0 is listed since jsoncpp's isInt() accepts
    // whole reals, yet the expected text is empty, as for 1.5.
    const Case cases[] = {
        {Json::Value("abc"), "abc"},
        {Json::Value(-42), "-42"},
        {Json::Value(Json::UInt64(4294967296ULL)), "4294967296"},
        {Json::Value(Json::UInt64(18446744073709551615ULL)), "18446744073709551615"},
        {Json::Value(1.5), ""},
        {Json::Value(2.0), ""},
        {Json::Value(true), ""},
        {Json::Value(Json::nullValue), ""},
        {Json::Value(Json::arrayValue), ""},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(PokerServices::jsonValueToString(c.value), c.expected) << c.value.toStyledString();
        const std::string log = ::testing::internal::GetCapturedStderr();
        // Both sides are bools: the log line must appear for the values that give empty text and
        // be absent for the rest.
        EXPECT_EQ(log.find("Don't know how to handle elem=") != std::string::npos, c.expected.empty());
    }
}

TEST(PokerServicesTest, AddressGetsASchemeWhenTheHostHasNone) {
    auto* settings = DeploymentSettings::sharedManager();
    const std::string original = settings->webServiceHost();
    const std::pair<const char*, const char*> cases[] = {
        {"games.example.org", "https://games.example.org"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"https://games.example.org", "https://games.example.org"},
    };
    for (const auto& [host, address] : cases) {
        settings->setWebServiceHost(host);
        EXPECT_EQ(PokerServices::sharedManager()->getHttpServerAddress(), address);
        EXPECT_EQ(PokerServices::sharedManager()->getBaseRequestURL("/api/guest_session/"),
                  std::string(address) + "/api/guest_session/");
    }
    // Reached even after a failed check, since EXPECT macros do not leave the test.
    settings->setWebServiceHost(original);
}

}  // namespace

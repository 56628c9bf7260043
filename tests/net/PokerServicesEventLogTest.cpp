/*
 * Exercises the controller's event log, which turns a query-style line into fields, lays the
 * common fields over them and posts the result to a collector. The collector's address comes from
 * the logging fields of a profile when they are usable, and from the deployment settings
 * otherwise. Tests read the recorded request straight after the call; an answer is played just
 * where its handling is being checked.
 */
#include "net/PokerServicesAnswers.h"
#include "net/PokerServicesFixture.h"

namespace servicestest {
namespace {

class PokerServicesEventLogTest : public PokerServicesFixture {
protected:
    // Assigning by key overwrites what the line brought along, so a line with uid=1 and client=web
    // is still expected to go out as uid=77 and client=mobile.
    static MFParameterMap withCommonFields(MFParameterMap fields, const std::string& uid) {
        fields["client"] = "mobile";
        fields["app_version"] = "1.2";
        fields["uid"] = uid;
        fields["os"] = "android";
        fields["os_version"] = "13";
        fields["model"] = "Model X";
        fields["d_name"] = "Model X";
        fields["client_app_id"] = "2";
        fields["debug"] = "0";
        return fields;
    }
};

TEST_F(PokerServicesEventLogTest, EventLinesCarryTheCommonFields) {
    store()->setStringForKey("pref.player_id", "77");
    services()->logSplunkStringDict("log=login_flow&action=logout&sn_type=Guest");
    const MFParameterMap expected =
        withCommonFields({{"log", "login_flow"}, {"action", "logout"}, {"sn_type", "Guest"}}, "77");
    // Three fields of the line plus nine common ones; a key present in both groups would make the
    // count fall short of 12.
    ASSERT_EQ(expected.size(), 12u);
    EXPECT_EQ(http_.last().params, toQueryString(expected));
    EXPECT_EQ(http_.last().url, DeploymentSettings::sharedManager()->eventLogUrl());
    EXPECT_FALSE(http_.last().useGet);

    services()->logSplunkStringDict("uid=1&client=web");
    EXPECT_EQ(paramsOf(http_.last()), withCommonFields({}, "77"));

    services()->logSplunkStringDict("");
    EXPECT_EQ(paramsOf(http_.last()), withCommonFields({}, "77"));

    // The third argument is expected under the key message, so it replaces the second when the
    // first argument is message too: "ignored" gives way to "hello". With log as the first
    // argument both values survive.
    services()->logSplunk("message", "ignored", "hello");
    EXPECT_EQ(paramsOf(http_.last()), withCommonFields({{"message", "hello"}}, "77"));
    services()->logSplunk("log", "avatar", "m");
    EXPECT_EQ(paramsOf(http_.last()), withCommonFields({{"log", "avatar"}, {"message", "m"}}, "77"));
}

TEST_F(PokerServicesEventLogTest, LinesThatDoNotParseAreDropped) {
    nettest::LogCapture log;
    services()->logSplunkStringDict("log=x&junk");
    EXPECT_TRUE(http_.requests().empty());
    EXPECT_NE(log.text().find("Splunk fromQueryString failed on: log=x&junk"), std::string::npos);
}

TEST_F(PokerServicesEventLogTest, CollectorAddressComesFromTheProfile) {
    const std::string fallback = DeploymentSettings::sharedManager()->eventLogUrl();
    // Port 443 selects https and 80 plain http, both leaving the port out of the address; 8080 is
    // written out. A port given as the string "443" is not converted but counts as 0. Without a
    // host or a path the deployment address is used.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"logging_host":"H","logging_path":"P","logging_port":443})", "https://H/P/"},
        {R"({"logging_host":"H","logging_path":"P","logging_port":80})", "http://H/P/"},
        {R"({"logging_host":"H","logging_path":"P","logging_port":8080})", "http://H:8080/P/"},
        {R"({"logging_host":"H","logging_path":"P","logging_port":"443"})", "http://H:0/P/"},
        {R"({"logging_host":"H","logging_port":443})", fallback},
        {R"({"logging_host":null,"logging_path":"P"})", fallback},
        {"null", fallback},
    };
    for (const auto& [profileText, url] : cases) {
        Json::Value profile;
        ASSERT_TRUE(PokerServicesAnswers::parse(profileText, profile));
        services()->setupLoggingHost(profile);
        EXPECT_EQ(stored("state.clog_url"), url) << profileText;
        EXPECT_EQ(services()->getCLogHttpServerAddress(), url);
    }
    // The last case was a null profile, so this line must go to the deployment address and not to
    // one set by an earlier case.
    services()->logSplunkStringDict("log=x");
    EXPECT_EQ(http_.last().url, fallback);
}

TEST_F(PokerServicesEventLogTest, AnswersOfTheCollectorAreDropped) {
    services()->logSplunkStringDict("log=x");
    // Kept now because the client is looked up by this number after the answer, when a null result
    // shows that the finished request is no longer registered.
    const int id = http_.last().requestID;
    answer(-3, 0, "");
    EXPECT_EQ(MFHttpClientManager::sharedManager()->getClientForRequestID(id), nullptr);
    EXPECT_TRUE(scripts_.take().empty());
}

}  // namespace
}  // namespace servicestest

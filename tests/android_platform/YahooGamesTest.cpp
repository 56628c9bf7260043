// What the core does with the Java side's Yahoo connect answers: the script's function, the
// stored identity, the Yahoo sign-in and the event line; the answers wait for the engine thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "android_platform/JNIYahooConnectMessage.h"
#include "android_platform/ScheduleOnce.h"
#include "android_platform/YahooGames.h"
#include "net/PokerServicesFixture.h"

namespace {

using servicestest::PokerServicesFixture;

// Feeds the outcomes of a Yahoo connect into YahooGames and checks the effects: the script
// callback's arguments, the stored preferences, the sign-in request and the event line. The
// success and failure tests repeat each outcome for every kind of waiting script, because only the
// callback may depend on that. Another test sends the outcome through scheduleOnce to show that it
// takes effect in an engine frame and not before. Requests and event lines pile up within a test,
// so they are counted against a number taken just before the call.
class YahooGamesTest : public PokerServicesFixture {
protected:
    // A script function's handler id, 0 ("none") or -1 ("nobody waits").
    struct Waiting {
        const char* name;
        bool function;
        // Used only when function is false; otherwise handlerFor makes a real handler, and the 0
        // in the first row is never read.
        int handler;
    };
    static constexpr Waiting kWaiting[] = {{"a function", true, 0}, {"no function", false, 0}, {"nobody", false, -1}};

    static int handlerFor(const Waiting& w, const std::string& callback) {
        return w.function ? ScriptCommands::makeCallback(callback) : w.handler;
    }

    std::vector<MFParameterMap> yahooLoginLines() const {
        std::vector<MFParameterMap> lines;
        for (const auto& record : eventRecords()) {
            // The action is looked up with count first, since at throws for a record without one.
            if (record.count("action") && record.at("action") == "yahoo_login") lines.push_back(record);
        }
        return lines;
    }
};

TEST_F(YahooGamesTest, AConnectionAnswersTheScriptStoresTheIdentityAndSignsIn) {
    for (const Waiting& w : kWaiting) {
        // A name of its own for each case, so the arguments recorded under it come from this round
        // alone.
        const std::string callback = std::string("yahoo-ok-") + w.name;
        const int handler = handlerFor(w, callback);
        const size_t requestsBefore = http_.requests().size();
        YahooGames::onConnect(handler, "YID7", "Pat & Co", "http://a/p.png?s=1");
        // The script gets exactly one call, with the keys in alphabetical order and a closing
        // newline; without a function the list stays empty.
        const std::vector<std::string> expected =
            w.function ? std::vector<std::string>{"{\"gamerName\":\"Pat & Co\",\"result\":\"success\","
                                                  "\"userAvatar\":\"http://a/p.png?s=1\",\"yh_id\":\"YID7\"}\n"}
                       : std::vector<std::string>{};
        EXPECT_EQ(ScriptCommands::callbackArguments(callback), expected) << w.name;
        EXPECT_EQ(stored("pref.yahoo_userid"), "YID7") << w.name;
        EXPECT_EQ(stored("pref.yahoo_displayName"), "Pat & Co");
        EXPECT_EQ(stored("pref.yahoo_AvatarUrl"), "http://a/p.png?s=1");
        // Fatal on failure, because the checks below read the last request and need it to be this
        // round's.
        ASSERT_EQ(http_.requests().size(), requestsBefore + 1) << w.name;
        EXPECT_EQ(http_.last().url, services()->getBaseRequestURL("/api/yahoo_session/"));
        EXPECT_EQ(paramsOf(http_.last()).at("yh_id"), "YID7");
        // The & must survive as part of the value; sent raw, it would end the parameter after "Pat
        // ".
        EXPECT_EQ(paramsOf(http_.last()).at("gamerName"), "Pat & Co");
        answer(-3, 0, "");  // let the client go
        alerts_.clear();
    }
}

TEST_F(YahooGamesTest, AFailureAnswersTheScriptClearsTheIdentityAndSendsItsErrorIntact) {
    // The first error holds &, = and %, which have a meaning of their own in a query string. The
    // empty one must still produce an error field and an event line.
    const char* const errors[] = {"cancelled & gone=1 100%", ""};
    for (const Waiting& w : kWaiting) {
        for (const char* error : errors) {
            for (const char* key :
                 {"pref.yahoo_userid", "pref.yahoo_displayName", "pref.yahoo_AvatarUrl", "pref.yahoo_auth_token"}) {
                // Filled again in each round, since the round before has cleared them; otherwise
                // the checks for empty values would pass without any clearing.
                store()->setStringForKey(key, "old");
            }
            const std::string callback = std::string("yahoo-failed-") + w.name + error;
            const size_t linesBefore = yahooLoginLines().size();
            YahooGames::onConnectFailure(handlerFor(w, callback), error);
            const std::vector<std::string> expected = w.function
                                                          ? std::vector<std::string>{"{\"error\":\"" +
                                                                                     std::string(error) +
                                                                                     "\",\"result\":\"failed\"}\n"}
                                                          : std::vector<std::string>{};
            EXPECT_EQ(ScriptCommands::callbackArguments(callback), expected) << w.name;
            for (const char* key :
                 {"pref.yahoo_userid", "pref.yahoo_displayName", "pref.yahoo_AvatarUrl", "pref.yahoo_auth_token"}) {
                EXPECT_EQ(stored(key), "") << key;
            }
            const auto lines = yahooLoginLines();
            // Guards the back() calls below and shows that one failure writes one line, whoever
            // waits.
            ASSERT_EQ(lines.size(), linesBefore + 1) << w.name;
            EXPECT_EQ(lines.back().at("log"), "login_flow");
            EXPECT_EQ(lines.back().at("sn_type"), "Yahoo");
            EXPECT_EQ(lines.back().at("error"), error) << "the whole error, as one value";
            EXPECT_EQ(lines.back().count("gone"), 0u);
        }
    }
}

TEST_F(YahooGamesTest, AnswersFromTheJavaSideWaitForTheEngineThread) {
    // The fields are filled before the message is scheduled, as execute reads them later, in the
    // frame. The test does not use the pointer after handing it over.
    auto* connected = new JNIYahooConnectMessage();
    connected->connected = true;
    connected->handlerId = 0;
    connected->yahooId = "YID9";
    scheduleOnce(schedule_selector(JNIYahooConnectMessage::execute), connected);
    EXPECT_EQ(stored("pref.yahoo_userid"), "") << "nothing is touched before the engine's frame";
    const size_t requestsBefore = http_.requests().size();
    RecordedHttpRequests::runFrames(1);
    EXPECT_EQ(stored("pref.yahoo_userid"), "YID9");
    EXPECT_EQ(http_.requests().size(), requestsBefore + 1);
    answer(-3, 0, "");

    // Stored again so the second half starts from a known identity, whatever the failed request
    // above did to it.
    store()->setStringForKey("pref.yahoo_userid", "YID9");
    auto* failed = new JNIYahooConnectMessage();
    // Only the error is set; connected keeps its initial value, which leads execute to the failure
    // path, as the cleared identity below shows.
    failed->error = "no network";
    scheduleOnce(schedule_selector(JNIYahooConnectMessage::execute), failed);
    EXPECT_EQ(stored("pref.yahoo_userid"), "YID9");
    RecordedHttpRequests::runFrames(1);
    EXPECT_EQ(stored("pref.yahoo_userid"), "");
}

TEST_F(YahooGamesTest, APlayLinkInstallIsTheStoredTrueOnly) {
    // The comparison is exact: other capitals, another word for yes or a trailing space all count
    // as false.
    const std::pair<const char*, bool> cases[] = {{"", false},     {"false", false}, {"true", true},
                                                  {"TRUE", false}, {"yes", false},   {"true ", false}};
    for (const auto& [value, expected] : cases) {
        store()->setStringForKey("pref.yahoo_PlayLinkInstall", value);
        EXPECT_EQ(YahooGames::isPlayLinkInstall(), expected) << "'" << value << "'";
    }
    // Checks that scripts can call the function. The stored value is now "true ", for which the
    // answer is false, so the true compared here is the result of running the script, not the
    // flag.
    EXPECT_EQ(ScriptCommands::run("__playLink = YahooGames:isPlayLinkInstall()"), true);
}

}  // namespace

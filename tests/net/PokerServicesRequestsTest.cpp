/*
 * Follows HTTP requests made for scripts from the call to the script's callback. Requests to the
 * web service get the base address and the app id added, while raw requests keep the address they
 * are given. Each test sends one, inspects the recorded request, then answers it and compares what
 * the callback received. On failure the two kinds differ: a web-service request yields a JSON
 * error answer, a raw one an empty string.
 */
#include "net/PokerServicesFixture.h"

namespace servicestest {
namespace {

using PokerServicesRequestsTest = PokerServicesFixture;

TEST_F(PokerServicesRequestsTest, PersistRequestsAppendTheAppId) {
    // The app id is appended as text and the parameters are not parsed or encoded again: "x=%2F y"
    // keeps both its escape and its bare space. The joining & appears just when something stands
    // before it.
    const std::pair<const char*, const char*> cases[] = {{"", "client_app_id=2"},
                                                         {"a=1", "a=1&client_app_id=2"},
                                                         {"x=%2F y", "x=%2F y&client_app_id=2"}};
    for (const auto& [params, body] : cases) {
        services()->makePersistRequest("/api/lobby/", params, nullptr);
        EXPECT_EQ(http_.last().params, body);
        EXPECT_EQ(http_.last().url, services()->getBaseRequestURL("/api/lobby/"));
        EXPECT_FALSE(http_.last().useGet);
        // Completes this request so that none is left waiting when the next case sends its own.
        answer(0, 200, "{}");
    }
}

TEST_F(PokerServicesRequestsTest, RawRequestsChooseTheirMethod) {
    struct Case {
        const char* method;
        bool useGet;
        bool logged;
    };
    // An unknown method does not stop the request: PUT goes out as POST, and the log line is the
    // one sign of the change.
    for (const Case& c : {Case{"GET", true, false}, Case{"POST", false, false}, Case{"PUT", false, true}}) {
        nettest::LogCapture log;
        services()->makeRawHttpRequest("http://127.0.0.1:1/x", c.method, "q=1", "/tmp/out", true, nullptr);
        EXPECT_EQ(http_.last().useGet, c.useGet) << c.method;
        EXPECT_TRUE(http_.last().toFile);
        EXPECT_EQ(http_.last().path, "/tmp/out");
        EXPECT_EQ(http_.last().url, "http://127.0.0.1:1/x");
        // Comparing the search result with the flag checks both ways: the warning must be there
        // for PUT and must be absent for GET and POST.
        EXPECT_EQ(log.text().find(std::string("unsupported request method. using POST: method=") + c.method) !=
                      std::string::npos,
                  c.logged);
        answer(0, 200, "raw");
    }
}

TEST_F(PokerServicesRequestsTest, AnswersReachTheScriptAsTextOrErrorAnswer) {
    struct Case {
        int err;
        int status;
        std::string body;
        std::string expected;
        bool logged;
    };
    // A transport error and an HTTP error status both become the JSON error answer, with its
    // closing line break, and the server's own body is dropped. Just the transport errors are
    // logged. The good answer is passed on as text, not written anew: "result" still stands before
    // "n", which sorted keys would reverse.
    const Case cases[] = {
        {-3, 0, "", "{\"err_code\":-3,\"result\":\"err\",\"status_code\":0}\n", true},
        {-100, 0, "", "{\"err_code\":-100,\"result\":\"err\",\"status_code\":0}\n", true},
        {0, 404, "<h1>missing</h1>", "{\"err_code\":0,\"result\":\"err\",\"status_code\":404}\n", false},
        {0, 503, "busy", "{\"err_code\":0,\"result\":\"err\",\"status_code\":503}\n", false},
        {0, 200, "{\"result\":\"success\",\"n\":1}", "{\"result\":\"success\",\"n\":1}", false},
    };
    for (const Case& c : cases) {
        const int handler = ScriptCommands::makeCallback("answer");
        services()->makePersistRequest("/api/x/", "", scriptInvocation(handler));
        // Starts after the request is made, so that it gathers what handling the answer logs.
        nettest::LogCapture log;
        answer(c.err, c.status, c.body);
        EXPECT_EQ(ScriptCommands::callbackArguments("answer"), std::vector<std::string>{c.expected}) << c.body;
        const std::string line = services()->getBaseRequestURL("/api/x/") + ": err_code=" + std::to_string(c.err) +
                                 " err_desc=" + MFHttpClient::descriptionForRequestError(c.err) + " status=0";
        EXPECT_EQ(log.text().find(line) != std::string::npos, c.logged) << log.text();
    }
}

TEST_F(PokerServicesRequestsTest, RawAnswerIsTheBodyAndEmptyAfterAFailure) {
    const std::pair<int, const char*> cases[] = {{0, "page text"}, {-3, ""}};
    for (const auto& [err, expected] : cases) {
        const int handler = ScriptCommands::makeCallback("raw");
        services()->makeRawHttpRequest("http://127.0.0.1:1/raw", "GET", "", "", false, scriptInvocation(handler));
        // With no transport error the status is 500, yet the script still gets the body: raw
        // answers do not look at the status. With -3 the same body is supplied, and the callback
        // must get an empty string.
        answer(err, err == 0 ? 500 : 0, "page text");
        EXPECT_EQ(ScriptCommands::callbackArguments("raw"), std::vector<std::string>{expected});
    }
}

TEST_F(PokerServicesRequestsTest, AnswerWithoutCallbackIsHandledAndDropped) {
    services()->makePersistRequest("/api/x/", "", nullptr);
    // Taken before the answer, as the lookup below needs the number of a request that is finished
    // by then.
    const int id = http_.last().requestID;
    answer(0, 200, "{}");
    EXPECT_EQ(MFHttpClientManager::sharedManager()->getClientForRequestID(id), nullptr);
    EXPECT_TRUE(scripts_.take().empty());
}

}  // namespace
}  // namespace servicestest

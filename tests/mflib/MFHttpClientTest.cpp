/*
 * Sends HTTP client requests to a recording platform and feeds back the answers by hand. A started
 * request is held by the client manager under its id; a completion looks the client up by that id,
 * fills in its response, tells its delegate and has it removed. Completions may be posted from
 * other threads, but delegates are called in the engine's frames, so tests must run frames before
 * they look. Requests that get no completion are removed from the shared manager by the test
 * itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/String.h"
#include "mflib/MFHttpClient.h"
#include "mflib/MFHttpClientCompletion.h"
#include "mflib/MFHttpClientManager.h"
#include "support/RecordedHttpRequests.h"

namespace {

// What the client showed at the moment of the callback. The length is kept apart from the data
// because the two can disagree.
struct Completion {
    int err;
    int status;
    std::string data;
    int length;
};

class RecordingDelegate : public MFHttpClientDelegate {
public:
    void mfHttpClientDidFinish(MFHttpClient* client, int errorCode) override {
        completions.push_back(
            {errorCode, client->getStatusCode(), client->getResponseData(), client->getResponseLength()});
    }
    std::vector<Completion> completions;
};

class MFHttpClientTest : public ::testing::Test {
protected:
    // The delegate is set before the request starts, so a completion cannot find it missing. The
    // returned pointer keeps the client readable after the manager has dropped it.
    engine::RefPtr<MFHttpClient> startRequest(MFHttpClientDelegate* delegate,
                                              const std::map<std::string, std::string>* params = nullptr) {
        engine::RefPtr<MFHttpClient> client(MFHttpClient::create(7));
        client->delegate = delegate;
        client->requestURL("https://example.test/api/", params, false, false);
        return client;
    }

    RecordedHttpRequests http_;
    RecordingDelegate delegate_;
};

TEST(MFHttpClientIdsTest, FirstRequestIdsOfTheProcessStartAt1001) {
    // The "threadsafe" style starts the test program anew for the child, instead of only forking
    // it. The child reports through its exit code, as its ids cannot be seen from here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process, so the counter starts where the app's does.
    EXPECT_EXIT(
        {
            MFHttpClient* first = MFHttpClient::create(1);
            MFHttpClient* second = MFHttpClient::create(1);
            std::exit(first->getRequestID() == 1001 && second->getRequestID() == 1002 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MFHttpClientTest, RequestCarriesItsValuesToThePlatform) {
    // The map is sorted by key, so "a" is sent first although "b" is listed first, and the space
    // in its value becomes %20.
    const std::map<std::string, std::string> params{{"b", "2"}, {"a", "x y"}};
    auto client = startRequest(&delegate_, &params);
    client->setPreserveBody(true);
    client->requestURL("https://example.test/file", "q=1", "/tmp/f", true, true);
    ASSERT_EQ(http_.requests().size(), 2u);
    EXPECT_EQ(http_.requests()[0].params, "a=x%20y&b=2");
    EXPECT_EQ(http_.requests()[0].path, "");
    EXPECT_FALSE(http_.requests()[0].useGet);
    const auto& second = http_.requests()[1];
    EXPECT_EQ(second.requestID, client->getRequestID());
    EXPECT_EQ(second.url, "https://example.test/file");
    EXPECT_EQ(second.path, "/tmp/f");
    EXPECT_TRUE(second.useGet && second.toFile && second.preserveBody);
    EXPECT_TRUE(client->getToFile());
    // One removal for each of the two requests, since neither is completed here.
    MFHttpClientManager::sharedManager()->removeClient(client->getRequestID());
    MFHttpClientManager::sharedManager()->removeClient(client->getRequestID());
}

TEST_F(MFHttpClientTest, NullParameterMapSendsEmptyParams) {
    auto client = startRequest(&delegate_);
    EXPECT_EQ(http_.last().params, "");
    RecordedHttpRequests::complete(client->getRequestID(), 0, 200, "ok");
}

TEST_F(MFHttpClientTest, CompletionsReachTheDelegate) {
    struct Case {
        int err;
        int status;
        std::string body;
        Completion expected;
    };
    // With a connection error the status and body are dropped even if the platform sent some, but
    // the length stays: "ignored" leaves 7 beside an empty text. A 404 or 503 is an answer, not a
    // connection error, so err stays 0 and the body is passed on.
    const Case cases[] = {
        {-3, 0, "", {-3, 0, "", 0}},
        {-3, 200, "ignored", {-3, 0, "", 7}},
        {0, 404, "<h1>Not Found</h1>", {0, 404, "<h1>Not Found</h1>", 18}},
        {0, 503, "busy", {0, 503, "busy", 4}},
        {0, 200, "{\"result\":\"success\"}", {0, 200, "{\"result\":\"success\"}", 20}},
    };
    for (const Case& c : cases) {
        delegate_.completions.clear();
        auto client = startRequest(&delegate_);
        RecordedHttpRequests::complete(client->getRequestID(), c.err, c.status, c.body);
        // Stops here if no callback came, as the next line reads the first entry.
        ASSERT_EQ(delegate_.completions.size(), 1u) << c.body;
        const Completion& got = delegate_.completions[0];
        EXPECT_EQ(got.err, c.expected.err);
        EXPECT_EQ(got.status, c.expected.status);
        EXPECT_EQ(got.data, c.expected.data);
        EXPECT_EQ(got.length, c.expected.length);
        EXPECT_EQ(MFHttpClientManager::sharedManager()->getClientForRequestID(client->getRequestID()), nullptr);
    }
}

TEST_F(MFHttpClientTest, CompletionWithoutClientIsLoggedAndDropped) {
    ::testing::internal::CaptureStderr();
    RecordedHttpRequests::complete(424242, 0, 200, "x");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("client not found with msg_id=424242"), std::string::npos) << log;
    EXPECT_TRUE(delegate_.completions.empty());
}

TEST_F(MFHttpClientTest, ClientWithoutDelegateIsStillRemoved) {
    auto client = startRequest(nullptr);
    const int id = client->getRequestID();
    EXPECT_EQ(MFHttpClientManager::sharedManager()->getClientForRequestID(id), client.get());
    RecordedHttpRequests::complete(id, 0, 200, "x");
    EXPECT_EQ(MFHttpClientManager::sharedManager()->getClientForRequestID(id), nullptr);
    EXPECT_EQ(client->getStatusCode(), 0);  // nobody was told, so nothing was filled in
}

TEST_F(MFHttpClientTest, ClientOutlivesTheCreatorsReleaseUntilTheFrameEnds) {
    MFHttpClient* client = MFHttpClient::create(3);
    client->retain();
    client->requestURL("https://example.test/", nullptr, false, false);
    client->release();  // the creator lets go while the request is in flight
    // The id is read before the completion, as the client may be gone after it: the test has given
    // up its own reference and the manager drops its one.
    const int id = client->getRequestID();
    RecordedHttpRequests::complete(id, 0, 200, "x");
    EXPECT_EQ(MFHttpClientManager::sharedManager()->getClientForRequestID(id), nullptr);
}

TEST_F(MFHttpClientTest, HeadersBecomeADictionary) {
    auto client = startRequest(&delegate_);
    // Calls the manager directly, because complete() has no way to pass headers. "X-A" comes
    // twice, and the later value replaces the earlier, so three headers make two entries.
    MFHttpClientManager::sharedManager()->onCompleteAndroidRequest(
        client->getRequestID(), 0, 200, 0, "", {{"Content-Type", "text/plain"}, {"X-A", "1"}, {"X-A", "2"}});
    ASSERT_NE(client->getResponsePayload(), nullptr);
    engine::Dictionary* headers = client->getResponsePayload()->getHeaders();
    ASSERT_NE(headers, nullptr);
    EXPECT_EQ(headers->count(), 2u);
    EXPECT_EQ(headers->stringForKey("Content-Type"), "text/plain");
    EXPECT_EQ(headers->stringForKey("X-A"), "2");
    // The response is already filled in above, but the delegate's call waits for a frame. It is
    // run here, while delegate_ still exists.
    RecordedHttpRequests::runFrames();
}

// The client has not received any response, so finishing must log this and return instead of
// reading one.
TEST_F(MFHttpClientTest, FinishingWithoutPayloadIsLogged) {
    engine::RefPtr<MFHttpClient> client(MFHttpClient::create(3));
    ::testing::internal::CaptureStderr();
    client->androidImplementationDidFinish(0);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                  "No response payload in MFHttpClient::androidImplementationDidFinish"),
              std::string::npos);
}

// Java's HTTP threads report completions while the engine thread runs frames: each reaches its
// client's delegate once, on the engine thread. Run under the thread sanitizer, this watches
// the completions' hand-off to the client manager.
TEST_F(MFHttpClientTest, CompletionsFromSeveralThreadsReachTheirDelegatesOnce) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 10;
    std::vector<engine::RefPtr<MFHttpClient>> clients;
    // The requests are all started on the engine thread before any other thread runs. From then on
    // the list is only read, so the threads can share it without a lock.
    for (int i = 0; i < kThreads * kPerThread; ++i) clients.push_back(startRequest(&delegate_));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&clients, t] {
            // Each thread answers its own ten requests: thread 1 takes 10 to 19. The bodies
            // differ, which lets a doubled answer be told from a lost one.
            for (int i = t * kPerThread; i < (t + 1) * kPerThread; ++i) {
                const std::string body = "answer " + std::to_string(i);
                (new MFHttpClientCompletion(clients[static_cast<std::size_t>(i)]->getRequestID(), 0, 200,
                                            static_cast<int>(body.size()), body, {}))
                    ->post();
            }
        });
    }
    // The frame limit makes a lost completion fail the count below instead of hanging the test.
    // The delegate's list can be read without a lock because it is filled by runFrames() on this
    // same thread.
    for (int frame = 0; frame < 1000 && delegate_.completions.size() < clients.size(); ++frame) {
        RecordedHttpRequests::runFrames(1);
    }
    // After the joins nothing more can be posted, so the frames that follow see every completion.
    for (auto& thread : threads) thread.join();
    // Two frames for the last ones: the completion's hand-off, then the client's own call.
    RecordedHttpRequests::runFrames(2);
    ASSERT_EQ(delegate_.completions.size(), clients.size());
    std::set<std::string> bodies;
    // 40 callbacks with 40 different bodies mean that each answer arrived exactly once; the count
    // alone would miss one lost and another doubled.
    for (const Completion& completion : delegate_.completions) bodies.insert(completion.data);
    EXPECT_EQ(bodies.size(), clients.size());
    for (auto& client : clients) {
        EXPECT_EQ(MFHttpClientManager::sharedManager()->getClientForRequestID(client->getRequestID()), nullptr);
    }
}

TEST(MFHttpClientErrorsTest, ErrorNames) {
    // The codes have a gap between -5 and -100; -6 falls into it and 1 lies above zero, so both
    // must give "Unknown" and not a neighbour's name.
    const std::pair<int, const char*> cases[] = {
        {0, "kErr_NoErr"},
        {-1, "kErr_InternalErr"},
        {-2, "kErr_HTTPResponseErr"},
        {-3, "kErr_ConnectionErr"},
        {-4, "kErr_InvalidResponse"},
        {-5, "kErr_CantCreateRequestParams"},
        {-100, "kErr_TaskCreationException"},
        {-101, "kErr_FileStorageError"},
        {-6, "Unknown"},
        {1, "Unknown"},
    };
    for (const auto& [code, name] : cases) EXPECT_STREQ(MFHttpClient::descriptionForRequestError(code), name);
}

// No RecordedHttpRequests exists in this test, so the call finds no platform method behind it.
TEST(MFHttpClientPlatformTest, MissingJavaSideAnswersZeroAndLogs) {
    engine::RefPtr<MFHttpClient> client(MFHttpClient::create(3));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(client->requestURL("https://example.test/", nullptr, false, false), 0);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Method requestURL() does not exist in JNI"),
              std::string::npos);
    // The failed start brings no completion that would remove the client, so the test does it.
    MFHttpClientManager::sharedManager()->removeClient(client->getRequestID());
}

}  // namespace

// The web service's social sign-in endpoints against the local identity service, in the
// servers' own process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "LocalServerHarness.h"

namespace localserver {
namespace {

namespace fs = std::filesystem;
using testing::ServerProcess;

// Both fields stay text because they go back into form bodies. The tests also build spoiled pairs
// from them, such as an empty token.
struct Issued {
    std::string userId;
    std::string token;
};

// A wrong status is recorded but does not stop the test. The caller then gets whatever the body
// holds, and a missing field reads as an empty string.
Issued issue(const ServerProcess& server, const std::string& network, const std::string& user) {
    const auto answer = testing::post(server.httpPort(), "/identity/token", "network=" + network + "&user=" + user);
    EXPECT_EQ(answer.status, 200) << network << " " << user;
    return {answer.body["user_id"].asString(), answer.body["token"].asString()};
}

// The form of each network's session endpoint, as the app sends it.
struct Endpoint {
    const char* network;
    const char* path;
    // The lambdas in the table capture nothing, so they convert to this plain function pointer.
    std::string (*form)(const Issued&);
};

// The order matters: later tests take kEndpoints[0] as facebook and kEndpoints[1] as google. New
// entries belong at the end.
const Endpoint kEndpoints[] = {
    {"facebook", "/api/check_mobile_session/",
     [](const Issued& i) { return "fb_id=" + i.userId + "&fb_token=" + testing::urlEncode(i.token) + "&token="; }},
    {"google", "/api/google_session/",
     [](const Issued& i) { return "gplus_id=" + i.userId + "&gplus_code=" + testing::urlEncode(i.token); }},
    {"yahoo", "/api/yahoo_session/",
     [](const Issued& i) {
         // The token is URL-encoded because a character such as & or + in it would change how the
         // form is read.
         return "yh_id=" + i.userId +
                "&gamerName=Pat&userAvatar=&play_link=false&yh_token=" + testing::urlEncode(i.token);
     }},
};

TEST(SocialSignInProcessTest, EachNetworkAcceptsExactlyTheTokensItsIdentityServiceIssued) {
    ServerProcess server;
    ASSERT_TRUE(server.ready()) << server.log();
    for (const Endpoint& endpoint : kEndpoints) {
        const Issued pat = issue(server, endpoint.network, "pat");
        const Issued sam = issue(server, endpoint.network, "sam");
        // Google for yahoo and yahoo for the other two, so the network always differs from the
        // endpoint's. The name stays "pat", which leaves the network as the difference being
        // tested.
        const Issued otherNetwork = issue(server, std::string(endpoint.network) == "yahoo" ? "google" : "yahoo", "pat");
        Issued forged = pat;
        // A final 'a' becomes 'b' and anything else becomes 'a', so the forged token always
        // differs while keeping its length. back() needs a token that is not empty.
        forged.token.back() = forged.token.back() == 'a' ? 'b' : 'a';
        struct Case {
            const char* name;
            Issued credentials;
            bool accepted;
        };
        // Every refused case keeps pat's user id and changes the token alone, so a refusal comes
        // from the token and not from an unknown user.
        const Case cases[] = {
            {"issued", pat, true},
            {"forged", forged, false},
            {"another user's", {pat.userId, sam.token}, false},
            {"another network's", {pat.userId, otherNetwork.token}, false},
            {"no token", {pat.userId, ""}, false},
        };
        for (const Case& c : cases) {
            const auto answer = testing::post(server.httpPort(), endpoint.path, endpoint.form(c.credentials));
            // A refused sign-in is also answered with 200, so the verdict has to be read from
            // "result" in the body.
            EXPECT_EQ(answer.status, 200) << endpoint.network << " " << c.name;
            EXPECT_EQ(answer.body["result"].asString(), c.accepted ? "success" : "err")
                << endpoint.network << " " << c.name << ": " << answer.body.toStyledString();
            EXPECT_EQ(answer.body["error"].asString(), c.accepted ? "" : "invalid_session") << endpoint.network;
            // The auth token must be present exactly when the sign-in is accepted. A missing
            // profile or token reads as an empty string, which suits the refused cases.
            EXPECT_EQ(answer.body["profile"]["auth_token"].asString().empty(), !c.accepted) << endpoint.network;
        }
    }
    EXPECT_EQ(server.log().find(issue(server, "facebook", "pat").token), std::string::npos) << "no token in the log";
}

TEST(SocialSignInProcessTest, EachNetworksPlayerKeepsItsAccountAcrossRestarts) {
    // Both servers are given this same directory, which is what carries the accounts over the
    // restart.
    const fs::path state = fs::path(testing::tempDir()) / "local-servers";
    std::map<std::string, uint64_t> players;
    std::map<std::string, Issued> credentials;
    {
        // The enclosing block ends this server's lifetime before the second one is started on the
        // same directory.
        ServerProcess server({}, state.string());
        ASSERT_TRUE(server.ready()) << server.log();
        for (const Endpoint& endpoint : kEndpoints) {
            credentials[endpoint.network] = issue(server, endpoint.network, "pat");
            const auto answer = testing::post(server.httpPort(), endpoint.path,
                                              endpoint.form(credentials[endpoint.network]));
            players[endpoint.network] = answer.body["profile"]["uid"].asUInt64();
            // A missing uid would read as 0, so this also catches an answer without a profile.
            EXPECT_NE(players[endpoint.network], 0u) << endpoint.network;
        }
        EXPECT_NE(players["facebook"], players["google"]) << "one account per network";
        EXPECT_NE(players["google"], players["yahoo"]);
    }
    ServerProcess again({}, state.string());
    ASSERT_TRUE(again.ready()) << again.log();
    for (const Endpoint& endpoint : kEndpoints) {
        // The token issued before the restart still signs the same player in.
        const auto answer = testing::post(again.httpPort(), endpoint.path,
                                          endpoint.form(credentials[endpoint.network]));
        EXPECT_EQ(answer.body["result"].asString(), "success") << endpoint.network;
        EXPECT_EQ(answer.body["profile"]["uid"].asUInt64(), players[endpoint.network]) << endpoint.network;
    }
    // The two files are joined so that one search per token covers both.
    const std::string stored = testing::readText(state / "players.json") + testing::readText(state / "identity.json");
    for (const auto& [network, issued] : credentials) {
        EXPECT_EQ(stored.find(issued.token), std::string::npos) << network << ": tokens are kept as digests only";
    }
    fs::remove_all(state.parent_path());
}

TEST(SocialSignInProcessTest, TwoNamesWhoseIdsWouldMeetSignInAsTwoPlayers) {
    ServerProcess server;
    ASSERT_TRUE(server.ready()) << server.log();
    // The first derived Facebook ids of these two names are the same number.
    const Issued first = issue(server, "facebook", "pat11939");
    const Issued second = issue(server, "facebook", "pat235079");
    EXPECT_NE(first.userId, second.userId);
    const auto firstPlayer = testing::post(server.httpPort(), kEndpoints[0].path, kEndpoints[0].form(first));
    const auto secondPlayer = testing::post(server.httpPort(), kEndpoints[0].path, kEndpoints[0].form(second));
    // These must stop the test: a failed sign-in would read as uid 0, which differs from a real
    // uid and would let the next check pass for the wrong reason.
    ASSERT_EQ(firstPlayer.body["result"].asString(), "success");
    ASSERT_EQ(secondPlayer.body["result"].asString(), "success");
    EXPECT_NE(firstPlayer.body["profile"]["uid"].asUInt64(), secondPlayer.body["profile"]["uid"].asUInt64());
    // The name is built from the user name, so "pat235079" here shows that the second sign-in did
    // not get the first player's profile.
    EXPECT_EQ(secondPlayer.body["profile"]["player_username"].asString(), "Pat235079 Tester");
}

TEST(SocialSignInProcessTest, AFullIdentityServiceRefusesNewUsersClearlyAndServesKnownOnes) {
    const fs::path state = fs::path(testing::tempDir()) / "local-servers";
    fs::create_directories(state);
    {
        // As many users as it keeps, given ids of their own.
        Json::Value root(Json::objectValue);
        root["format"] = 2;
        root["tokens"] = Json::Value(Json::arrayValue);
        // A reference to the array inside root, so the users appended below become part of what is
        // written out.
        Json::Value& users = root["users"] = Json::Value(Json::arrayValue);
        for (int i = 0; i < 1000; ++i) {
            Json::Value user(Json::objectValue);
            user["network"] = "google";
            user["user"] = "user" + std::to_string(i);
            // The ids run from 100000 to 100999, so user7 has 100007, the id checked at the end.
            user["user_id"] = std::to_string(100000 + i);
            users.append(user);
        }
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its permissions are set and the server starts.
        std::ofstream(state / "identity.json") << root.toStyledString();
        fs::permissions(state / "identity.json", fs::perms::owner_read | fs::perms::owner_write);
    }
    ServerProcess server({}, state.string());
    ASSERT_TRUE(server.ready()) << server.log();
    // The 1000 stored users are all google ones, yet facebook and yahoo refuse a newcomer too: the
    // limit is shared by the networks.
    for (const char* network : {"facebook", "google", "yahoo"}) {
        const auto refused = testing::post(server.httpPort(), "/identity/token",
                                           std::string("network=") + network + "&user=newcomer");
        EXPECT_EQ(refused.status, 507) << network;
        EXPECT_EQ(refused.body["error"].asString(), "too_many_users") << network;
        EXPECT_FALSE(refused.body.isMember("token"));
    }
    // A user already in the file still gets a token from the full service, under the stored id.
    const Issued known = issue(server, "google", "user7");
    EXPECT_EQ(known.userId, "100007");
    const auto player = testing::post(server.httpPort(), kEndpoints[1].path, kEndpoints[1].form(known));
    EXPECT_EQ(player.body["result"].asString(), "success");
    EXPECT_TRUE(server.stop());
    fs::remove_all(state.parent_path());
}

TEST(SocialSignInProcessTest, TheIdentityServiceRefusesUnknownNetworksAndBadNames) {
    ServerProcess server;
    ASSERT_TRUE(server.ready()) << server.log();
    EXPECT_EQ(testing::post(server.httpPort(), "/identity/token", "network=myspace&user=pat").status, 400);
    // %20 decodes to a space, so the name refused here is "a b".
    EXPECT_EQ(testing::post(server.httpPort(), "/identity/token", "network=google&user=a%20b").status, 400);
}

}  // namespace
}  // namespace localserver

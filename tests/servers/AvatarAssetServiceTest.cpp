/*
 * Runs AvatarAssetService behind a real httplib server and checks it over HTTP: generated
 * libraries and atlases are served, unknown files and ids get 404, and the /control/avatars form
 * makes requests fail, come back empty or be delayed. The server listens on a thread of its own,
 * started and joined by the fixture, while the tests also read the service's status() directly.
 */
#include "AvatarAssetService.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <string>
#include <thread>

#include "AvatarCatalog.h"
#include "ServerOptions.h"

namespace {

using localserver::AvatarAssetService;

// The service on a loopback port of its own, serving the avatars the build generated.
class AvatarAssetServiceTest : public ::testing::Test {
protected:
    // Routes are added before a request can arrive, and binding comes before the thread starts so
    // that port_ is known here. The wait for is_running() keeps a quick test from calling stop()
    // before the server listens.
    void SetUp() override {
        service_.route(server_);
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    void TearDown() override {
        server_.stop();
        thread_.join();
    }

    httplib::Result get(const std::string& file, int id = 25) {
        httplib::Client client("127.0.0.1", port_);
        return client.Get(
            (std::string(AvatarAssetService::kBasePath) + "/Mobile_Avatars_v2/Avatar" + std::to_string(id) + "/" + file)
                .c_str());
    }
    int control(const std::string& form) {
        httplib::Client client("127.0.0.1", port_);
        auto result = client.Post("/control/avatars", form, "application/x-www-form-urlencoded");
        return result ? result->status : 0;
    }

    // Declared before server_, so it outlives the server whose routes call into it.
    AvatarAssetService service_{localserver::defaultAvatarDir()};
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(AvatarAssetServiceTest, ServesTheGeneratedLibrariesAndAtlases) {
    for (int id : {1, localserver::kFirstDownloadedAvatarId, localserver::kLastServedAvatarId}) {
        auto library = get("library.json", id);
        ASSERT_TRUE(library) << id;
        EXPECT_EQ(library->status, 200) << id;
        EXPECT_NE(library->body.find("\"Avatar" + std::to_string(id) + "_head\""), std::string::npos) << id;
        auto atlas = get("Avatar" + std::to_string(id) + "_head.png", id);
        ASSERT_TRUE(atlas);
        EXPECT_EQ(atlas->status, 200);
        // The escape ends at 89, as P is no hex digit, so these are the first four bytes of the
        // PNG signature.
        EXPECT_EQ(atlas->body.compare(0, 4, "\x89PNG"), 0);
        EXPECT_EQ(atlas->get_header_value("Content-Type"), "image/png");
    }
    // One id past each end of the served range, an unknown name, and names that would lead out of
    // the avatar's folder, plain and percent-encoded.
    const struct {
        std::string file;
        int id;
    } missing[] = {{"library.json", localserver::kLastServedAvatarId + 1},
                   {"nothing.png", 25},
                   {"..", 25},
                   {"%2e%2e%2fsecret", 25},
                   {"library.json", 0}};
    for (const auto& m : missing) {
        auto answer = get(m.file, m.id);
        ASSERT_TRUE(answer) << m.file;
        EXPECT_EQ(answer->status, 404) << m.file << " " << m.id;
    }
}

TEST_F(AvatarAssetServiceTest, SwitchesFailOrEmptyTheNextRequestsOfAnAvatar) {
    ASSERT_EQ(control("avatar=25&fail_next=2&empty_next=1"), 200);
    // Failures are used up before the empty answer: two 503, then an empty 200, then a normal one.
    const int expected[] = {503, 503, 200, 200};
    for (int status : expected) {
        auto answer = get("library.json");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, status);
    }
    EXPECT_EQ(get("library.json")->body.empty(), false);
    EXPECT_EQ(get("library.json", 26)->status, 200) << "other avatars are not touched";

    ASSERT_EQ(control("avatar=all&empty_next=1"), 200);
    auto empty = get("library.json", 30);
    EXPECT_EQ(empty->status, 200);
    EXPECT_TRUE(empty->body.empty());
    ASSERT_EQ(control("avatar=all&slow_ms=1"), 200);
    EXPECT_EQ(get("library.json", 31)->status, 200);
    // Still listed after the request for avatar 31: unlike the counted switches, the delay is not
    // used up.
    EXPECT_EQ(service_.status()["switches"]["all"]["slow_ms"].asInt(), 1);
    ASSERT_EQ(control("reset=1"), 200);
    EXPECT_TRUE(service_.status()["switches"].empty());
    // The reset clears switches but not counts: avatar 25 had four requests in the loop and one
    // after it, the 503 answers included.
    EXPECT_GE(service_.status()["requests"]["Avatar25"].asInt(), 5);
}

TEST_F(AvatarAssetServiceTest, BadSwitchesChangeNothing) {
    // In turn: a value that is no number, an avatar that is no number, no avatar, an unknown
    // switch, a delay out of range, and avatar 0.
    for (const char* form : {"avatar=25&fail_next=x", "avatar=abc&fail_next=1", "fail_next=1", "avatar=25&bogus=1",
                             "avatar=25&slow_ms=999999", "avatar=0&fail_next=1"}) {
        EXPECT_EQ(control(form), 400) << form;
    }
    EXPECT_TRUE(service_.status()["switches"].empty());
}

}  // namespace

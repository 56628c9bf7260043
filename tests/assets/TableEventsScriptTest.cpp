// The demo's table-event banners, fed the table's messages as the native side sends them to
// the scripts: what is announced, once, and never more than one queued banner of a kind.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "LuaBridge.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefaults.h"
#include "mflib/MFAnnouncementDesign.h"
#include "mflib/MFAnnouncementManager.h"
#include "support/DemoScripts.h"
#include "support/LuaProbe.h"

namespace {

using luaprobe::luaState;

constexpr int kWinner = 10;
constexpr int kJoined = 11;
constexpr int kLeft = 12;
constexpr int kMoment = 13;

const char* const kMe = "7";

// A pb_table_state of hand 5 at table 1 with these players ("id:name:seat[:state]" each,
// already as JSON objects) and, when given, these winners.
std::string tableState(const std::string& players, const std::string& winners = "[]", int hand = 5) {
    return R"({"name":"pb_table_state","pending_actions":0,"message":{"table_id":1,"hand_id":)" + std::to_string(hand) +
           R"(,"round_id":1,"state_id":1,"state":5,"players":[)" + players + R"(],"winners":)" + winners + "}}";
}

std::string player(int id, const std::string& name, int seat, int state = 0) {
    return R"({"id":)" + std::to_string(id) + R"(,"name":")" + name + R"(","seat":)" + std::to_string(seat) +
           R"(,"state":)" + std::to_string(state) + "}";
}

std::string dealerChat(const std::string& text) {
    return R"({"name":"pb_sc_dealer_chat","pending_actions":0,"message":{"table_id":1,"text":")" + text + R"("}})";
}

// The shipped init script with only the banner modules beside it, the player signed in as 7
// in settings of its own, and the app's banner system with its template.
class TableEventsScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tableeventsXXXXXX";
        root_ = ::mkdtemp(pattern);
        std::filesystem::create_directories(root_ + "/lua");
        copyDemoAssets(root_, {"lua/init.lua", "lua/banners.lua", "lua/table_events.lua"});
        engine::FileUtils::getInstance()->setResourceRoot(root_);
        previousStoreFile_ = store()->getFilePath();
        store()->setFilePath(root_ + "/settings.xml");
        store()->reload();
        store()->setStringForKey("pref.player_id", kMe);
        previousTemplate_ = manager()->getTemplate();
        manager()->setTemplate(MFAnnouncementDesign::create());

        LuaBridge::initializeLua();
        height_ = lua_gettop(luaState());
        testing::internal::CaptureStderr();
        LuaBridge::sharedManager()->startLua();
        log_ = testing::internal::GetCapturedStderr();
    }

    void TearDown() override {
        EXPECT_EQ(lua_gettop(luaState()), height_);
        unloadDemoScripts();
        MFAnnouncementManager* banners = manager();
        banners->getAnnouncements()->removeAllObjects();
        banners->hideNotificationScheduler(0);
        engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(banners);
        banners->setCurrentNotification(nullptr);
        banners->setTemplate(previousTemplate_.get());
        store()->setFilePath(previousStoreFile_);
        store()->reload();
        engine::FileUtils::getInstance()->setResourceRoot("");
        std::filesystem::remove_all(root_);
        engine::AutoreleasePool::shared().drain();
    }

    static MFAnnouncementManager* manager() { return MFAnnouncementManager::sharedManager(); }
    static engine::UserDefaults* store() { return engine::UserDefaults::getInstance(); }

    // Sends one POKER_MESSAGE and keeps what the scripts logged.
    void send(const std::string& data) {
        testing::internal::CaptureStderr();
        LuaBridge::sharedManager()->callLuaHandleCommand("POKER_MESSAGE", data);
        log_ += testing::internal::GetCapturedStderr();
    }

    // The titles of the queued banners with this tag, the one on screen first.
    static std::vector<std::string> titles(int tag) {
        std::vector<std::string> found;
        for (engine::Ref* object : *manager()->getAnnouncements()) {
            auto* data = static_cast<MFAnnouncementData*>(object);
            if (data->getTag() == tag) found.push_back(data->getTitle());
        }
        return found;
    }

    std::size_t logged(const std::string& part) const {
        std::size_t n = 0;
        for (std::size_t at = log_.find(part); at != std::string::npos; at = log_.find(part, at + 1)) ++n;
        return n;
    }

    std::string root_;
    std::string previousStoreFile_;
    engine::RefPtr<MFAnnouncementNode> previousTemplate_;
    std::string log_;
    int height_ = 0;
};

TEST_F(TableEventsScriptTest, PlayersWhoComeAndGoAreAnnouncedOneBannerOfAKindAtATime) {
    // The first state is the table as the player finds it: nobody there is news.
    send(tableState(player(7, "Me", 3) + "," + player(100, "Alder", 0)));
    EXPECT_TRUE(titles(kJoined).empty());

    send(tableState(player(7, "Me", 3) + "," + player(100, "Alder", 0) + "," + player(101, "Birch", 1) + "," +
                    player(102, "Cedar", 2)));
    ASSERT_EQ(titles(kJoined).size(), 1u) << "two came at once; one banner of the kind is queued";
    EXPECT_EQ(logged("joined banner skipped: one is already queued"), 1u) << log_;

    send(tableState(player(7, "Me", 3) + "," + player(101, "Birch", 1) + "," + player(102, "Cedar", 2)));
    EXPECT_EQ(titles(kLeft), std::vector<std::string>{"Alder left the table"});
    EXPECT_EQ(titles(kJoined).size(), 1u);
    EXPECT_EQ(logged("listener failed"), 0u) << log_;
}

TEST_F(TableEventsScriptTest, AHandsWinnerIsAnnouncedOnceAndThePlayersOwnWinAndAllInAreMoments) {
    const std::string players = player(7, "Me", 3) + "," + player(101, "Birch", 1);
    send(tableState(players));
    // The dealer names the winner first, then the state lists the same win.
    send(dealerChat("Birch wins 60 with Two Pair"));
    send(tableState(players, R"([{"winners":[{"seat":1,"amount":60,"dealer_chat":"Birch wins 60 with Two Pair"}]}])"));
    EXPECT_EQ(titles(kWinner), std::vector<std::string>{"Birch wins 60 with Two Pair"});
    EXPECT_EQ(logged("winner banner queued"), 1u) << log_;
    EXPECT_EQ(logged("winner banner skipped"), 0u) << "the same win was offered twice\n" << log_;

    // Hand 6: the player goes all-in (twice in the states) and wins.
    const std::string allIn = player(7, "Me", 3, 2) + "," + player(101, "Birch", 1);
    send(tableState(allIn, "[]", 6));
    send(tableState(allIn, "[]", 6));
    EXPECT_EQ(titles(kMoment), std::vector<std::string>{"You are all-in!"});
    manager()->getAnnouncements()->removeAllObjects();
    manager()->hideNotificationScheduler(0);
    send(dealerChat("Me wins 120"));
    send(tableState(players, R"([{"winners":[{"seat":3,"amount":120,"dealer_chat":"Me wins 120"}]}])", 6));
    EXPECT_EQ(titles(kMoment).size(), 1u);
    EXPECT_NE(titles(kMoment).at(0).find("You win"), std::string::npos) << titles(kMoment).at(0);
    EXPECT_TRUE(titles(kWinner).empty()) << "the player's own win is told once, as theirs";
}

TEST_F(TableEventsScriptTest, MessagesOfTheWrongShapeAnnounceNothingAndBreakNothing) {
    const std::string cases[] = {
        R"({"name":"pb_table_state","message":"not an object"})",
        R"({"name":"pb_table_state","message":{"table_id":"1","hand_id":5,"players":[]}})",
        R"({"name":"pb_table_state","message":{"table_id":1,"hand_id":5,"players":"none","winners":7}})",
        R"({"name":"pb_table_state","message":{"table_id":1,"hand_id":5,"players":[3,{"id":"x"},{"name":4}],)"
        R"("winners":[1,{"winners":"x"},{"winners":[{"seat":"1"},{"seat":9,"amount":"lots"}]}]}})",
        R"({"name":"pb_sc_dealer_chat","message":{"table_id":1,"text":12}})",
        R"({"name":"pb_sc_dealer_chat","message":{"table_id":2,"text":"Someone wins 5"}})",
        R"({"name":7})",
        R"("text")",
    };
    for (const std::string& data : cases) send(data);
    EXPECT_EQ(manager()->getAnnouncements()->count(), 0u) << log_;
    EXPECT_EQ(logged("listener failed"), 0u) << log_;
    // Still working after all that.
    send(tableState(player(7, "Me", 3)));
    send(tableState(player(7, "Me", 3) + "," + player(101, "Birch", 1)));
    EXPECT_EQ(titles(kJoined), std::vector<std::string>{"Birch joined the table"});
}

}  // namespace

// The demo's table-event banners, fed the table's messages as the native side sends them to
// the scripts: what is announced, once, never more than one queued banner of a kind, nothing
// about a hand once the next has begun, and nothing over the player's own turn; and the
// welcome banner after a sign-in.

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
#include "support/ScopedScreenSize.h"

namespace {

using luaprobe::luaState;

// These values must match the tags the scripts give their banners: titles() filters the queue by
// them, and with a wrong value the checks that expect an empty list would pass without proving
// anything.
constexpr int kWinner = 10;
constexpr int kJoined = 11;
constexpr int kLeft = 12;
constexpr int kMoment = 13;

// Written to the settings before the scripts start, and equal to the id of "Me" in the states
// below; the two must agree, or the player's own win and all-in would count as somebody else's.
const char* const kMe = "7";

// A pb_table_state of hand 5 at table 1 with these players ("id:name:seat[:state]" each,
// already as JSON objects) and, when given, these winners.
std::string tableState(const std::string& players, const std::string& winners = "[]", int hand = 5) {
    return R"({"name":"pb_table_state","pending_actions":0,"message":{"table_id":1,"hand_id":)" + std::to_string(hand) +
           R"(,"round_id":1,"state_id":1,"state":5,"players":[)" + players + R"(],"winners":)" + winners + "}}";
}

// The name goes in unescaped, so it must hold no quote or backslash. State 0 is a player simply in
// the hand; the all-in check below passes 2.
std::string player(int id, const std::string& name, int seat, int state = 0) {
    return R"({"id":)" + std::to_string(id) + R"(,"name":")" + name + R"(","seat":)" + std::to_string(seat) +
           R"(,"state":)" + std::to_string(state) + "}";
}

// A chat carries no hand id, just the table and the text, so a win told here can be matched with
// the one in a state by its text. Table 1 is the table of tableState().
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
        copyDemoAssets(root_, {"lua/init.lua", "lua/banners.lua", "lua/table_events.lua", "lua/sign_in_banner.lua"});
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

    // The manager, the settings and the Lua state are shared by the whole process, so whatever a
    // test changed in them is undone here. The scripts go first, so that they are no longer
    // listening while the banners are cleared.
    void TearDown() override {
        EXPECT_EQ(lua_gettop(luaState()), height_);
        unloadDemoScripts();
        MFAnnouncementManager* banners = manager();
        banners->getAnnouncements()->removeAllObjects();
        banners->hideNotificationScheduler(0);
        // Without this a timer of the banner manager could still fire in a later test.
        engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(banners);
        banners->setCurrentNotification(nullptr);
        banners->setTemplate(previousTemplate_.get());
        // The settings leave the temporary file before the directory that holds it is deleted.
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
        // gtest allows one stderr capture at a time, so it is closed before send() returns. The
        // text is appended, which makes logged() count over the whole test, startup included.
        testing::internal::CaptureStderr();
        LuaBridge::sharedManager()->callLuaHandleCommand("POKER_MESSAGE", data);
        log_ += testing::internal::GetCapturedStderr();
    }

    // The titles of the queued banners with this tag, the one on screen first.
    static std::vector<std::string> titles(int tag) {
        std::vector<std::string> found;
        for (engine::Ref* object : *manager()->getAnnouncements()) {
            // The cast is unchecked: it relies on the queue holding nothing but
            // MFAnnouncementData.
            auto* data = static_cast<MFAnnouncementData*>(object);
            if (data->getTag() == tag) found.push_back(data->getTitle());
        }
        return found;
    }

    // Runs script code, keeping what it logged.
    void run(const std::string& code) {
        testing::internal::CaptureStderr();
        luaprobe::runLua(code);
        log_ += testing::internal::GetCapturedStderr();
    }

    // Hands a script event to the demo's listeners, as another module would post it.
    void post(const std::string& event, const std::string& data = "{}") {
        run("App.post('" + event + "', " + data + ")");
    }

    // Lets the banners' animations and timers run.
    static void step(float seconds) {
        for (float t = 0.0f; t < seconds; t += 0.05f) engine::Director::getInstance()->mainLoop(0.05f);
    }

    static std::string shownTitle() {
        MFAnnouncementData* current = manager()->getCurrentNotification();
        return current ? current->getTitle() : "<none>";
    }

    std::size_t logged(const std::string& part) const {
        std::size_t n = 0;
        // The search resumes one character after the last hit, so the count is of occurrences, not
        // of lines.
        for (std::size_t at = log_.find(part); at != std::string::npos; at = log_.find(part, at + 1)) ++n;
        return n;
    }

    // First, so the banner's design is made at the window's size and the size is put back last.
    ScopedScreenSize screen_{1136.0f, 640.0f};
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

    // Compared with the state before, Birch and Cedar are both new. The first takes the one place
    // of its kind and the second is refused, which the log line confirms.
    send(tableState(player(7, "Me", 3) + "," + player(100, "Alder", 0) + "," + player(101, "Birch", 1) + "," +
                    player(102, "Cedar", 2)));
    ASSERT_EQ(titles(kJoined).size(), 1u) << "two came at once; one banner of the kind is queued";
    EXPECT_EQ(logged("joined banner skipped: one is already queued"), 1u) << log_;

    // Alder is missing from this list, and that absence alone makes the departure. The joined
    // banner stays queued, as kinds do not displace each other.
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
    EXPECT_EQ(titles(kMoment), std::vector<std::string>{"You win 120"});
    EXPECT_TRUE(titles(kWinner).empty()) << "the player's own win is told once, as theirs";
}

TEST_F(TableEventsScriptTest, ThePlayersOwnWinNamesEveryPotAddedUpAndTheHand) {
    struct Case {
        std::string winners;
        std::string title;
    };
    const Case cases[] = {
        {R"([{"winners":[{"seat":3,"amount":483,"winning_hand_type":"three of a kind",)"
         R"("dealer_chat":"Me wins 483 with three of a kind"}]},)"
         R"({"winners":[{"seat":3,"amount":12,"winning_hand_type":"three of a kind"}]}])",
         "You win 495 with three of a kind"},
        {R"([{"winners":[{"seat":1,"amount":40},{"seat":3,"amount":12000}]},{"winners":[{"seat":3,"amount":500}]}])",
         "You win 12,500"},
        {R"([{"winners":[{"seat":3,"amount":"lots","winning_hand_type":7}]},{"winners":[{"seat":3,"amount":30}]}])",
         "You win 30"},
    };
    int hand = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.winners);
        manager()->getAnnouncements()->removeAllObjects();
        manager()->hideNotificationScheduler(0);
        send(tableState(player(7, "Me", 3) + "," + player(101, "Birch", 1), c.winners, ++hand));
        EXPECT_EQ(titles(kMoment), std::vector<std::string>{c.title});
    }
}

TEST_F(TableEventsScriptTest, NewsOfAHandIsDroppedWhenTheNextHandBegins) {
    const std::string players = player(7, "Me", 3) + "," + player(101, "Birch", 1);
    send(tableState(players));
    // On screen: somebody joining; waiting behind it: hand 5's winner.
    send(tableState(players + "," + player(102, "Cedar", 2)));
    send(dealerChat("Birch wins 60 with a pair"));
    ASSERT_EQ(titles(kWinner), std::vector<std::string>{"Birch wins 60 with a pair"});
    send(tableState(players + "," + player(102, "Cedar", 2), "[]", 6));
    EXPECT_TRUE(titles(kWinner).empty()) << "hand 5's winner is old news in hand 6\n" << log_;
    EXPECT_EQ(titles(kJoined).size(), 1u) << "news of the table stays";

    // The table screen may say first that a hand began; the winner on screen goes too.
    manager()->getAnnouncements()->removeAllObjects();
    manager()->hideNotificationScheduler(0);
    send(dealerChat("Cedar wins 80"));
    EXPECT_EQ(shownTitle(), "Cedar wins 80");
    post("hand_started", "{hand_id = 7}");
    step(0.5f);
    EXPECT_EQ(shownTitle(), "<none>");
    EXPECT_TRUE(titles(kWinner).empty());
    send(tableState(players + "," + player(102, "Cedar", 2), "[]", 7));
    EXPECT_TRUE(titles(kWinner).empty()) << "the same hand again drops nothing new";
    EXPECT_EQ(logged("listener failed"), 0u) << log_;
}

TEST_F(TableEventsScriptTest, ThePlayersTurnIsNeverCoveredAndAnAllInShowsAtOnceOrNever) {
    const std::string players = player(7, "Me", 3) + "," + player(101, "Birch", 1);
    send(tableState(players));
    send(dealerChat("Birch wins 60"));
    ASSERT_EQ(shownTitle(), "Birch wins 60");

    post("turn_started", "{state = {}}");
    step(0.5f);
    EXPECT_EQ(shownTitle(), "<none>") << "the turn hides the table's banners";
    EXPECT_EQ(manager()->getAnnouncements()->count(), 0u);
    // During the turn: somebody joins (held), the player is all-in (never shown).
    send(tableState(players + "," + player(102, "Cedar", 2)));
    send(tableState(player(7, "Me", 3, 2) + "," + player(101, "Birch", 1) + "," + player(102, "Cedar", 2)));
    EXPECT_EQ(manager()->getAnnouncements()->count(), 0u) << log_;
    post("turn_ended");
    EXPECT_EQ(titles(kJoined), std::vector<std::string>{"Cedar joined the table"});
    EXPECT_TRUE(titles(kMoment).empty()) << "an all-in told late is not told";

    // A winner held through a turn that outlasts its hand is dropped with the hand.
    post("turn_started", "{state = {}}");
    send(dealerChat("Cedar wins 90"));
    send(tableState(players + "," + player(102, "Cedar", 2), "[]", 6));
    post("turn_ended");
    EXPECT_TRUE(titles(kWinner).empty()) << log_;

    // Out of the turn an all-in goes in front of the banner shown.
    manager()->getAnnouncements()->removeAllObjects();
    manager()->hideNotificationScheduler(0);
    send(tableState(players + "," + player(103, "Dogwood", 4), "[]", 7));
    ASSERT_EQ(shownTitle(), "Dogwood joined the table");
    send(tableState(player(7, "Me", 3, 2) + "," + player(101, "Birch", 1) + "," + player(103, "Dogwood", 4), "[]", 7));
    EXPECT_EQ(shownTitle(), "You are all-in!");

    // Never over the connection's own news.
    manager()->getAnnouncements()->removeAllObjects();
    manager()->hideNotificationScheduler(0);
    run("require('lua.banners').show('slow', 'Slow connection...', '', 0)");
    send(tableState(player(7, "Me", 3, 2) + "," + player(101, "Birch", 1), "[]", 8));
    EXPECT_EQ(shownTitle(), "Slow connection...");
    EXPECT_TRUE(titles(kMoment).empty());
    EXPECT_EQ(logged("listener failed"), 0u) << log_;
}

TEST_F(TableEventsScriptTest, TheWelcomeNamesThePlayerAsTheServerDoes) {
    struct Case {
        std::string profile;
        std::string message;
    };
    const Case cases[] = {
        {R"({"uid":7,"player_username":"Guest 100001"})", "Signed in as Guest 100001"},
        {R"({"uid":7})", "Signed in as player 7"},
        {R"({"uid":7,"player_username":12})", "Signed in as player 7"},
        {R"({"uid":7,"player_username":""})", "Signed in as player 7"},
        {R"({"uid":7,"player_username":"line
break"})",
         "Signed in as player 7"},
        {R"({"uid":7,"player_username":")" + std::string(41, 'n') + R"("})", "Signed in as player 7"},
        {R"("not an object")", "Signed in as player 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        manager()->getAnnouncements()->removeAllObjects();
        manager()->hideNotificationScheduler(0);
        testing::internal::CaptureStderr();
        LuaBridge::sharedManager()->callLuaHandleCommand("AUTHENTICATION_COMPLETE",
                                                         R"({"result":"success","profile":)" + c.profile + "}");
        log_ += testing::internal::GetCapturedStderr();
        MFAnnouncementData* current = manager()->getCurrentNotification();
        ASSERT_NE(current, nullptr) << log_;
        EXPECT_EQ(current->getTitle(), "Welcome to the tables");
        EXPECT_EQ(current->getMessage(), c.message);
    }
    // The banner keeps to its band along the top: full width, as tall as the band.
    step(0.5f);
    const engine::Rect box = manager()->getTemplate()->boundingBox();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    EXPECT_FLOAT_EQ(box.getMinY(), win.height - MFAnnouncementDesign::kHeight);
    EXPECT_FLOAT_EQ(box.getMaxY(), win.height);
    EXPECT_FLOAT_EQ(box.getMinX(), 0.0f);
    EXPECT_FLOAT_EQ(box.getMaxX(), win.width);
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
    // All cases go through the same running scripts, so each one also meets whatever the earlier
    // ones left behind.
    for (const std::string& data : cases) send(data);
    EXPECT_EQ(manager()->getAnnouncements()->count(), 0u) << log_;
    EXPECT_EQ(logged("listener failed"), 0u) << log_;
    // Still working after all that.
    send(tableState(player(7, "Me", 3)));
    // The state before this one sets who is at the table, so Birch is the one newcomer. The exact
    // list also shows that no banner was left over from the malformed messages.
    send(tableState(player(7, "Me", 3) + "," + player(101, "Birch", 1)));
    EXPECT_EQ(titles(kJoined), std::vector<std::string>{"Birch joined the table"});
}

}  // namespace

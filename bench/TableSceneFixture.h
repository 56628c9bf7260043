#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "LuaBridge.h"
#include "PokerSettings.h"
#include "android_platform/JNISocketMessage.h"
#include "android_platform/socketJNI.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefaults.h"
#include "engine/render/GLView.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "mflib/MFLog.h"
#include "net/PokerServices.h"
#include "net/PokerTransportProtocol.h"
#include "poker.pb.h"
#include "support/BenchStreams.h"

namespace tablebench {

// The demo's table screen as a seated player sees it mid-hand at a full table: the real
// scripts (lua/init.lua and the modules it loads) on a 1136 x 640 window, told what a seated
// player is told, through the same paths: a stored session, the seat the web service gave, the
// game connection coming up, then the server's table description, a table state with nine
// players (shipped avatars, stacks, bets, cards in every hand, the turn's four board cards and
// a pot, the player to act) and the player's own two cards, as socket bytes. Nothing else is
// driven: whatever the scripts draw for that is what a frame costs. nextMotion() sends the
// states that set the table's motions going.
class TableScene {
public:
    static constexpr float kWidth = 1136;
    static constexpr float kHeight = 640;
    static constexpr std::uint64_t kTable = 1;
    static constexpr std::uint64_t kPlayer = 100001;
    static constexpr int kPlayerSeat = 4;
    static constexpr int kSeats = 9;
    // A bound on the frames the images' background loads may take.
    static constexpr int kMaxSettleFrames = 600;

    TableScene() {
        gMobileLogLevel = 3;
        useFreshDataDir();
        setUpWindow();
        startScripts();
        takeSeat();
        receive(tableDescription());
        receive(tableStateMidHand());
        receive(pocketCards());
        settle();
    }

    ~TableScene() {
        LuaBridge::registerBridgeMessageHandler(0);
        PokerServices::sharedManager()->explicitDisconnectPokerClient();
        androidSetSocketCalls(nullptr);
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        engine::Director::getInstance()->mainLoop(0);
        engine::AutoreleasePool::shared().drain();
        std::error_code ignored;
        std::filesystem::remove_all(dataDir_, ignored);
    }

    TableScene(const TableScene&) = delete;
    TableScene& operator=(const TableScene&) = delete;

    // The frames it took for every image the scripts asked for to be loaded, and whether they
    // all were.
    int settleFrames() const { return settleFrames_; }
    bool settled() const { return settled_; }

    void frame() const { advanceFrame(); }

    // A street's end and the next hand's deal, in turns, so that the table's motions keep
    // running: a new hand dealt round the table with its blinds in, then that hand's river, with
    // the five board cards turned and the bets sliding into the pot. The scripts take the state
    // at once; its motions play out over the next frames.
    void nextMotion() {
        if (motionStep_++ % 2 == 0) {
            receiveWithoutFrame(newHandState(++motionHand_));
        } else {
            receiveWithoutFrame(riverState(motionHand_));
        }
    }
    int motionMessages() const { return motionStep_; }

    // The visible nodes of the running scene: what one frame visits.
    static int visibleNodes() {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        return scene ? visibleNodesUnder(scene) : 0;
    }

private:
    static void advanceFrame() { engine::Director::getInstance()->mainLoop(1.0f / 60.0f); }

    static int visibleNodesUnder(engine::Node* node) {
        if (!node->isVisible()) return 0;
        int count = 1;
        for (engine::Ref* child : *node->getChildren()) count += visibleNodesUnder(static_cast<engine::Node*>(child));
        return count;
    }

    // The stored session of a player who signed in before: the scripts skip the sign-in.
    void useFreshDataDir() {
        char pattern[] = "/tmp/tamarack-table-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) {
            std::perror("TableScene: cannot make a data directory under /tmp");
            std::exit(1);
        }
        dataDir_ = made;
        engine::UserDefaults* store = engine::UserDefaults::getInstance();
        store->setFilePath(dataDir_ + "/settings.xml");
        store->reload();
        store->setStringForKey("pref.player_id", std::to_string(kPlayer));
        store->flush();
        engine::FileUtils::getInstance()->setResourceRoot(TAMARACK_SOURCE_DIR "/assets/");
        engine::FileUtils::getInstance()->setWritablePath(dataDir_ + "/");
        // Headless runs play the player's turns by themselves; this player is left to think,
        // with the turn's controls on the screen.
        PokerSettings::sharedManager()->setDebugKey("autoplay", "off");
    }

    static void setUpWindow() {
        engine::GLView* view = engine::GLView::getInstance();
        view->setFrameSize(kWidth, kHeight);
        view->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::NoBorder);
        engine::Director::getInstance()->setOpenGLView(view);
    }

    static void startScripts() {
        PokerServices::sharedManager();
        LuaBridge* bridge = LuaBridge::sharedManager();
        bridge->initLuaBridge();
        LuaBridge::initializeLua();
        bridge->startLua();
        advanceFrame();  // the first screen replaces the empty scene
    }

    // What a seat answer leads to: the table and seat remembered, the game connection asked for
    // (its far end is not needed) and reported up.
    void takeSeat() {
        androidSetSocketCalls(&socket_);
        PokerServices* services = PokerServices::sharedManager();
        services->setTableInfo(std::to_string(kTable), std::to_string(kPlayerSeat), "127.0.0.1", 1, false);
        services->connectToTable(std::to_string(kPlayer), std::to_string(kTable), true, "127.0.0.1", 1, false);
        JNISocketMessage::createSocketStateChanged(NetworkState_connected)->execute(0);
        engine::AutoreleasePool::shared().drain();
        advanceFrame();
    }

    static void receiveWithoutFrame(const google::protobuf::Message& message) {
        const std::string bytes = benchstreams::frameOf(message);
        benchstreams::receiveRead(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }

    static void receive(const google::protobuf::Message& message) {
        receiveWithoutFrame(message);
        advanceFrame();
    }

    static pb_table_desc tableDescription() {
        pb_table_desc desc;
        desc.set_table_id(kTable);
        desc.set_name("Local table 1");
        desc.set_small(1);
        desc.set_big(2);
        desc.set_speed(20);
        desc.set_max_players(kSeats);
        desc.set_min_buy(100);
        desc.set_max_buy(400);
        return desc;
    }

    static void addCard(pb_hand* hand, int rank, int suit) {
        pb_card* card = hand->add_cards();
        card->set_rank(rank);
        card->set_suit(suit);
    }

    // The turn: four board cards, one pot from the earlier rounds, and this round's bets in
    // front of the players who have spoken; the player is next to act, facing a bet.
    static pb_table_state tableStateMidHand() {
        static const char* const kNames[kSeats] = {"Alder (bot)",   "Birch (bot)",  "Cedar (bot)",
                                                   "Dogwood (bot)", "Guest 100001", "Elm (bot)",
                                                   "Fir (bot)",     "Hazel (bot)",  "Juniper (bot)"};
        static const int kAvatars[kSeats] = {3, 6, 9, 12, 1, 15, 18, 4, 7};
        static const int kStacks[kSeats] = {188, 342, 96, 1250, 176, 410, 64, 233, 519};
        static const int kBets[kSeats] = {8, 8, 8, 0, 0, 0, 0, 0, 8};
        pb_table_state state;
        state.set_table_id(kTable);
        state.set_hand_id(7);
        state.set_round_id(3);
        state.set_state_id(41);
        state.set_state(TURN);
        state.set_has_dealt(true);
        state.set_button(2);
        state.set_small(1);
        state.set_big(2);
        state.set_speaking(kPlayerSeat);
        state.set_seconds_left(14);
        state.set_min_raise(16);
        state.set_max_raise(176);
        state.set_high_bet(8);
        state.set_last_raise(8);
        state.set_bet_step(2);
        state.set_last_action(CALL);
        for (int seat = 0; seat < kSeats; ++seat) {
            pb_player* player = state.add_players();
            player->set_id(seat == kPlayerSeat ? kPlayer : 900000000100 + static_cast<std::uint64_t>(seat));
            player->set_name(kNames[seat]);
            player->set_seat(seat);
            player->set_stack(static_cast<std::uint64_t>(kStacks[seat]));
            player->set_bet(static_cast<std::uint64_t>(kBets[seat]));
            player->set_state(kBets[seat] > 0 ? SPOKE : NOT_SPOKE);
            player->set_speaking(seat == kPlayerSeat);
            player->set_allowed_actions(seat == kPlayerSeat ? (CALL | RAISE | FOLD)
                                                            : PRECHECK | PREFOLD | PRECHECKFOLD);
            player->set_avatar(std::to_string(kAvatars[seat]));
            player->set_has_cards(true);
            player->set_hand_shown(false);
            state.add_deal_to_players(player->id());
        }
        pb_pot* pot = state.add_pots();
        pot->set_total(72);
        for (int seat = 0; seat < kSeats; ++seat) {
            pb_contribution* share = pot->add_contributions();
            share->set_id(state.players(seat).id());
            share->set_amount(8);
            share->set_seat(seat);
        }
        pb_hand* board = state.mutable_board();
        addCard(board, 4, 0);
        addCard(board, 13, 3);
        addCard(board, 13, 2);
        addCard(board, 14, 1);
        return state;
    }

    static pb_table_state newHandState(std::uint64_t hand) {
        pb_table_state state = tableStateMidHand();
        state.set_hand_id(hand);
        state.set_round_id(1);
        state.set_state(DEAL);
        state.set_last_action(NO_ACTION);
        state.clear_board();
        state.clear_pots();
        for (int seat = 0; seat < kSeats; ++seat) {
            pb_player* player = state.mutable_players(seat);
            player->set_bet(seat == 2 ? 1 : seat == 3 ? 2 : 0);
            player->set_state(NOT_SPOKE);
        }
        return state;
    }

    static pb_table_state riverState(std::uint64_t hand) {
        pb_table_state state = newHandState(hand);
        state.set_round_id(4);
        state.set_state(RIVER);
        pb_hand* board = state.mutable_board();
        addCard(board, 4, 0);
        addCard(board, 13, 3);
        addCard(board, 13, 2);
        addCard(board, 14, 1);
        addCard(board, 9, 1);
        for (int seat = 0; seat < kSeats; ++seat) state.mutable_players(seat)->set_bet(0);
        state.add_pots()->set_total(27);
        return state;
    }

    static pb_pocket_cards pocketCards() {
        pb_pocket_cards cards;
        cards.set_table_id(kTable);
        cards.set_hand_id(7);
        addCard(cards.mutable_hand(), 12, 2);
        addCard(cards.mutable_hand(), 11, 2);
        return cards;
    }

    // Frames until the images the scripts asked for (avatars load in the background) are in,
    // then a few more for what they set going.
    void settle() {
        engine::TextureCache* textures = engine::TextureCache::getInstance();
        while (settleFrames_ < kMaxSettleFrames && (settleFrames_ < 10 || textures->pendingAsyncCount() > 0)) {
            advanceFrame();
            ++settleFrames_;
        }
        settled_ = textures->pendingAsyncCount() == 0;
        for (int i = 0; i < 30; ++i) advanceFrame();
    }

    std::string dataDir_;
    benchstreams::DiscardingSocket socket_;
    int settleFrames_ = 0;
    bool settled_ = false;
    int motionStep_ = 0;
    std::uint64_t motionHand_ = 7;
};

}  // namespace tablebench

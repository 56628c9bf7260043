#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BettingState.h"
#include "BotBrain.h"
#include "Card.h"
#include "Deck.h"
#include "HandEvaluator.h"
#include "SidePots.h"
#include "TimerScheduler.h"

namespace localserver {

struct TableConfig {
    uint64_t tableId = 1;
    int seats = 9;
    uint64_t smallBlind = 1;
    uint64_t bigBlind = 2;
    uint64_t buyIn = 200;
    uint32_t thinkMs = 800;
    uint32_t handPauseMs = 2500;
    uint32_t showdownPauseMs = 6000;  // after a hand that showed its cards, so they can be read
    uint32_t actionTimeoutMs = 20000;
    uint32_t rebuyOfferMs = 60000;  // how long a busted player's seat waits for a rebuy
    uint64_t seed = 1;
};

enum class TablePhase { Waiting, Preflop, Flop, Turn, River, Showdown };

struct SeatedPlayer {
    uint64_t id = 0;
    std::string name;
    std::string avatar;
    int seat = -1;
    bool bot = false;
    uint64_t stack = 0;  // outside a hand; during one the betting state holds the live amount
    bool connected = false;
    bool sittingOut = false;
    bool leaving = false;
    bool dealt = false;
    std::vector<Card> hole;
    bool shown = false;
    bool folded = false;     // this hand; kept once its betting is over, for the showdown's state
    uint32_t preaction = 0;  // one of the pre-action bits, or 0
    uint64_t blind = 0;      // the blind posted this hand
    uint32_t lastAction = 0;
    int turnsRunOut = 0;                     // in a row; an acted turn starts the count again
    std::optional<uint64_t> stackAfterHand;  // a stack the control channel set during a hand
    TimerScheduler::TimerId rebuyTimer = 0;
    uint64_t rebuyDeadlineMs = 0;  // 0 while no rebuy is offered
};

struct WinnerShare {
    int seat = -1;
    uint64_t amount = 0;
    std::optional<HandValue> hand;  // empty when everyone else folded
};

struct PotResult {
    uint64_t total = 0;
    std::vector<WinnerShare> winners;
};

struct ShownHand {
    int seat = -1;
    std::vector<Card> cards;
};

class HoldemTable;

// What the table tells the server to send; it never touches a connection itself.
class TableListener {
public:
    virtual ~TableListener() = default;
    virtual void tableChanged(const HoldemTable& table) = 0;
    virtual void pocketCardsDealt(const HoldemTable& table, const SeatedPlayer& player) = 0;
    virtual void handShown(const HoldemTable& table, const ShownHand& hand) = 0;
    virtual void dealerSays(const HoldemTable& table, const std::string& text) = 0;
    virtual void playerLeft(const HoldemTable& table, uint64_t playerId) = 0;
    // A busted player may buy in again within the given seconds, else the seat is given up.
    virtual void rebuyOffered(const HoldemTable& table, const SeatedPlayer& player, uint32_t seconds) = 0;
};

enum class ActionResult { Ok, NotSeated, WrongHand, WrongRound, NotYourTurn, Illegal, BadAmount, NotBusted };

struct ActionOutcome {
    ActionResult result = ActionResult::Ok;
    std::string text;
};

struct ActionRequest {
    uint64_t playerId = 0;
    uint32_t action = 0;  // a wire action bit
    uint64_t amount = 0;  // the street total for bets and raises
    uint32_t roundId = 0;
    std::optional<uint64_t> handId;
};

// One no-limit hold'em ring table: seats, button and blinds, the deck, betting streets, side
// pots and the showdown. Humans act through act(); bots and absent players are played by the
// table itself on its timers.
class HoldemTable {
public:
    HoldemTable(TableConfig config, TimerScheduler& timers, TableListener& listener);
    ~HoldemTable();
    HoldemTable(const HoldemTable&) = delete;
    HoldemTable& operator=(const HoldemTable&) = delete;

    // The seat taken, the player's present seat when already seated, or -1 when the table is full.
    int seatPlayer(uint64_t id, const std::string& name, bool bot);
    void addBots(int count, uint64_t firstBotId);
    void setConnected(uint64_t id, bool connected);
    ActionOutcome act(const ActionRequest& request);
    bool showHand(uint64_t id);
    // Tops a short stack up to the buy-in between the player's hands.
    ActionOutcome rebuy(uint64_t id);
    // Declining a rebuy gives the seat up.
    ActionOutcome declineRebuy(uint64_t id);
    // Sends a busted player the standing offer again, as when they join while at 0.
    void repeatRebuyOffer(uint64_t id);
    // The test switch for a stack: applied now between the player's hands, else when the hand
    // ends; the difference counts as bought in or cashed out. False for a player not seated.
    bool setStack(uint64_t id, uint64_t stack);

    const TableConfig& config() const { return config_; }
    uint64_t tableId() const { return config_.tableId; }
    uint64_t handId() const { return handId_; }
    uint32_t roundId() const { return roundId_; }
    uint32_t stateId() const { return stateId_; }
    TablePhase phase() const { return phase_; }
    bool hasDealt() const { return phase_ != TablePhase::Waiting; }
    const std::vector<Card>& board() const { return board_; }
    int buttonSeat() const { return buttonSeat_; }
    int smallBlindSeat() const { return smallBlindSeat_; }
    int bigBlindSeat() const { return bigBlindSeat_; }
    int speakingSeat() const;
    uint32_t secondsLeft() const;
    uint32_t lastAction() const { return lastAction_; }
    std::vector<const SeatedPlayer*> players() const;
    const SeatedPlayer* playerById(uint64_t id) const;
    const SeatedPlayer* playerAtSeat(int seat) const;
    int freeSeats() const;
    // Players holding a seat, those who have stood up to leave after the hand not counted.
    int seatedPlayers() const;
    bool hasConnectedHuman() const;
    // A player left with no chips: keeps the seat, is not dealt in, may rebuy.
    bool isBusted(const SeatedPlayer& player) const;

    // Live figures of a seated player: stack and street bet include the hand in progress.
    uint64_t stackOf(const SeatedPlayer& player) const;
    uint64_t betOf(const SeatedPlayer& player) const;
    const Bettor* bettorOf(const SeatedPlayer& player) const;
    // Betting bits (BetAction) of the player to act; 0 for everyone else.
    uint32_t legalActionsOf(const SeatedPlayer& player) const;
    uint64_t highBet() const;
    uint64_t lastRaise() const;
    uint64_t minRaiseTo() const;
    uint64_t maxRaiseToOfSpeaker() const;

    // Chips that came to the table (buy-ins and rebuys) and left it with leaving players: the
    // stacks and pots always add up to the difference.
    uint64_t chipsBoughtIn() const { return chipsBoughtIn_; }
    uint64_t chipsCashedOut() const { return chipsCashedOut_; }
    // The pots as collected so far (street bets not yet included), side pots after the main one.
    std::vector<Pot> collectedPots() const;
    std::vector<int> uncalledBetSeats() const { return uncalledBetSeats_; }
    const std::vector<PotResult>& results() const { return results_; }
    const std::vector<ShownHand>& shownHands() const { return shownHands_; }
    std::vector<Card> winningBoardCards() const;
    std::vector<uint64_t> dealtPlayerIds() const;

private:
    SeatedPlayer* findPlayer(uint64_t id);
    SeatedPlayer* atSeat(int seat);
    std::optional<size_t> bettorIndexOf(int seat) const;
    int nextSeatFrom(int seat, const std::vector<int>& candidates) const;

    void changed();
    void say(const std::string& text);
    void scheduleNextHand(uint32_t delayMs);
    void startHandWhenIdle();
    ActionOutcome sitOut(SeatedPlayer& player);
    ActionOutcome sitIn(SeatedPlayer& player);
    ActionOutcome standUp(SeatedPlayer& player);
    ActionOutcome setPreaction(SeatedPlayer& player, size_t index, uint32_t preaction);
    void countTurnRunOut(SeatedPlayer& player);
    bool inLiveHand(const SeatedPlayer& player) const;
    void applyStack(SeatedPlayer& player, uint64_t stack);
    void offerRebuys();
    void offerRebuy(SeatedPlayer& player);
    void withdrawRebuyOffer(SeatedPlayer& player);
    void rebuyOfferLapsed(uint64_t id);
    bool canStartHand() const;
    void startHand();
    void postBlinds();
    void dealPocketCards();
    void promptSpeaker();
    void autoAct(size_t index);
    void actAfterTheTurnsTime(size_t index);
    bool isSpeaking(const SeatedPlayer& player) const;
    uint64_t turnTimeLeftMs() const;
    void botAct(size_t index);
    bool applyPreaction(size_t index);
    BetError applyBet(size_t index, BetAction action, uint64_t amountTo);
    void afterAction();
    void finishStreet();
    void dealStreet();
    void awardUncontested();
    void showdown();
    void endHand();
    void applyStacksSetDuringTheHand();
    void clearFinishedHand();
    void removeLeavers();
    void cancelTurnTimer();

    TableConfig config_;
    TimerScheduler& timers_;
    TableListener& listener_;
    Deck deck_;
    BotBrain brain_;
    std::vector<std::optional<SeatedPlayer>> seats_;

    TablePhase phase_ = TablePhase::Waiting;
    uint64_t handId_ = 0;
    uint64_t chipsBoughtIn_ = 0;
    uint64_t chipsCashedOut_ = 0;
    uint32_t roundId_ = 0;
    uint32_t stateId_ = 0;
    int buttonSeat_ = -1;
    int smallBlindSeat_ = -1;
    int bigBlindSeat_ = -1;
    uint32_t lastAction_ = 0;
    std::vector<int> handSeats_;  // seats dealt in, in seat order; index = bettor index
    std::unique_ptr<BettingState> betting_;
    std::vector<Card> board_;
    std::vector<int> uncalledBetSeats_;
    std::vector<PotResult> results_;
    std::vector<ShownHand> shownHands_;

    TimerScheduler::TimerId turnTimer_ = 0;
    TimerScheduler::TimerId phaseTimer_ = 0;
    uint64_t turnDeadlineMs_ = 0;
};

}  // namespace localserver

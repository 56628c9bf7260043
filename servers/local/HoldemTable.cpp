/*
 * Runs one hold'em table: its seats, the hands dealt at it, the clock of each turn, the payout of
 * pots and the offers to buy in again. Player requests and timer callbacks end in applyBet()
 * followed by afterAction(), which prompts the next speaker or closes the street; the last street,
 * or a lone remaining player, leads to endHand(), whose timer clears up and may start the next
 * hand. While a hand is live the chips are kept in betting_, indexed by position in handSeats_ and
 * not by seat number, and endHand() copies them back to the seats. The listener hears of new
 * states through changed().
 */
#include "HoldemTable.h"

#include <algorithm>

#include "AvatarCatalog.h"
#include "DealerLines.h"
#include "ServerLog.h"
#include "SidePots.h"
#include "WireAction.h"

namespace localserver {

namespace {

// Matches the whole value, so a number that combines several actions gives nullopt, which act()
// answers as illegal.
std::optional<BetAction> betActionFromWire(uint32_t action) {
    switch (action) {
        case CHECK: return BetAction::Check;
        case BET: return BetAction::Bet;
        case CALL: return BetAction::Call;
        case RAISE: return BetAction::Raise;
        case FOLD: return BetAction::Fold;
        default: return std::nullopt;
    }
}

uint32_t wireFromBetAction(BetAction action) {
    switch (action) {
        case BetAction::Check: return CHECK;
        case BetAction::Bet: return BET;
        case BetAction::Call: return CALL;
        case BetAction::Raise: return RAISE;
        case BetAction::Fold: return FOLD;
    }
    return NO_ACTION;
}

bool allows(uint32_t legal, BetAction action) {
    return (legal & betActionBit(action)) != 0;
}

// Rounds up, so that a clock still running never reads zero: 1 ms gives 1, 1000 ms gives 1, 1001
// ms gives 2.
uint32_t wholeSeconds(uint64_t ms) {
    return static_cast<uint32_t>((ms + 999) / 1000);
}

// Turns in a row that may run out before the player is sat out. An accepted bet, a used
// pre-action, sitting in and a rebuy each set the count back to zero.
constexpr int kTurnsRunOutToSitOut = 2;

}  // namespace

// The xor gives the bots' brain another seed than the deck's, while both still follow from
// config.seed. A table has at least two seats, whatever the configuration says, and the number
// stays fixed from here on.
HoldemTable::HoldemTable(TableConfig config, TimerScheduler& timers, TableListener& listener)
    : config_(config),
      timers_(timers),
      listener_(listener),
      deck_(config.seed),
      brain_(config.seed ^ 0x9e3779b97f4a7c15ULL),
      seats_(static_cast<size_t>(std::max(2, config.seats))) {}

// The timers' callbacks hold a pointer to this table, so those pending must be cancelled before it
// goes.
HoldemTable::~HoldemTable() {
    timers_.cancel(turnTimer_);
    timers_.cancel(phaseTimer_);
    for (auto& seat : seats_) {
        if (seat) {
            timers_.cancel(seat->rebuyTimer);
        }
    }
}

// The pointer leads into the seat itself and is valid until removeLeavers() empties that seat;
// standUp() can do so.
SeatedPlayer* HoldemTable::findPlayer(uint64_t id) {
    for (auto& seat : seats_) {
        if (seat && seat->id == id) {
            return &*seat;
        }
    }
    return nullptr;
}

const SeatedPlayer* HoldemTable::playerById(uint64_t id) const {
    return const_cast<HoldemTable*>(this)->findPlayer(id);
}

SeatedPlayer* HoldemTable::atSeat(int seat) {
    if (seat < 0 || seat >= static_cast<int>(seats_.size()) || !seats_[seat]) {
        return nullptr;
    }
    return &*seats_[seat];
}

const SeatedPlayer* HoldemTable::playerAtSeat(int seat) const {
    return const_cast<HoldemTable*>(this)->atSeat(seat);
}

std::vector<const SeatedPlayer*> HoldemTable::players() const {
    std::vector<const SeatedPlayer*> result;
    for (const auto& seat : seats_) {
        if (seat) {
            result.push_back(&*seat);
        }
    }
    return result;
}

// A player who is leaving still occupies the seat here but is not counted by seatedPlayers(). With
// six seats, two players and one leaver, three seats are free and two players are seated.
int HoldemTable::freeSeats() const {
    return static_cast<int>(std::count_if(seats_.begin(), seats_.end(), [](const auto& s) { return !s; }));
}

int HoldemTable::seatedPlayers() const {
    return static_cast<int>(
        std::count_if(seats_.begin(), seats_.end(), [](const auto& s) { return s && !s->leaving; }));
}

// During a hand the seat's stack is out of date, so a player in the betting is never judged busted
// by it. Bots are never busted either: startHand() refills them.
bool HoldemTable::isBusted(const SeatedPlayer& player) const {
    return !player.bot && player.stack == 0 && !bettorOf(player);
}

bool HoldemTable::inLiveHand(const SeatedPlayer& player) const {
    return bettorOf(player) != nullptr;
}

bool HoldemTable::hasConnectedHuman() const {
    return std::any_of(seats_.begin(), seats_.end(),
                       [](const auto& s) { return s && !s->bot && s->connected && !s->leaving; });
}

// Returns the seat number, or -1 when the table is full. An id that is already seated gets its
// present seat back and buys no further chips.
int HoldemTable::seatPlayer(uint64_t id, const std::string& name, bool bot) {
    if (SeatedPlayer* present = findPlayer(id)) {
        // Back before the seat was given up: the player keeps it, and the chips on it.
        if (present->leaving) {
            present->leaving = false;
            changed();
        }
        return present->seat;
    }
    for (size_t seat = 0; seat < seats_.size(); ++seat) {
        if (!seats_[seat]) {
            SeatedPlayer player;
            player.id = id;
            player.name = name;
            player.avatar = std::to_string(avatarIdForPlayer(id));
            player.seat = static_cast<int>(seat);
            player.bot = bot;
            player.stack = config_.buyIn;
            // Bots count as connected from the start; a human does only once setConnected() says
            // so, and is not dealt in before that.
            player.connected = bot;
            // chipsBoughtIn_ grows whenever chips come to the table and chipsCashedOut_ whenever
            // they go, so code that changes a stack outside the betting must update one of them.
            chipsBoughtIn_ += config_.buyIn;
            seats_[seat] = std::move(player);
            changed();
            return static_cast<int>(seat);
        }
    }
    return -1;
}

void HoldemTable::addBots(int count, uint64_t firstBotId) {
    static const char* const kNames[] = {"Alder", "Birch", "Cedar",  "Hazel", "Larch",
                                         "Maple", "Rowan", "Spruce", "Willow"};
    for (int i = 0; i < count; ++i) {
        const uint64_t id = firstBotId + static_cast<uint64_t>(i);
        // A negative seat means the table is full, so further bots would fail as well. The names
        // repeat from the tenth bot on, but the ids stay distinct.
        if (seatPlayer(id, std::string(kNames[i % 9]) + " (bot)", true) < 0) {
            break;
        }
    }
}

void HoldemTable::setConnected(uint64_t id, bool connected) {
    SeatedPlayer* player = findPlayer(id);
    if (!player || player->bot) {
        return;
    }
    player->connected = connected;
    // Coming back keeps a sit-out: the player says when to be dealt in again.
    if (connected) {
        startHandWhenIdle();
    }
    // A dropped connection keeps its seat and the rest of its turn, as a real server holds it:
    // a player back in time acts themselves, else the turn's timer acts for them.
    if (isSpeaking(*player) && turnDeadlineMs_ != 0) {
        serverLog("game: player %llu %s with %llu ms of the turn left", static_cast<unsigned long long>(id),
                  connected ? "rejoined" : "disconnected", static_cast<unsigned long long>(turnTimeLeftMs()));
    }
    changed();
}

// Translates a seat number into the index that betting_ uses. With handSeats_ holding 1, 4, 5,
// seat 4 is bettor 1; a seat outside the hand gives nullopt.
std::optional<size_t> HoldemTable::bettorIndexOf(int seat) const {
    for (size_t i = 0; i < handSeats_.size(); ++i) {
        if (handSeats_[i] == seat) {
            return i;
        }
    }
    return std::nullopt;
}

// Null when the player is not in a live hand. stackOf() and betOf() rely on this to choose between
// the betting's figures and the seat's.
const Bettor* HoldemTable::bettorOf(const SeatedPlayer& player) const {
    if (!betting_ || !player.dealt) {
        return nullptr;
    }
    const auto index = bettorIndexOf(player.seat);
    return index ? &betting_->bettor(*index) : nullptr;
}

uint64_t HoldemTable::stackOf(const SeatedPlayer& player) const {
    const Bettor* bettor = bettorOf(player);
    return bettor ? bettor->stack : player.stack;
}

uint64_t HoldemTable::betOf(const SeatedPlayer& player) const {
    const Bettor* bettor = bettorOf(player);
    return bettor ? bettor->bet : 0;
}

uint32_t HoldemTable::legalActionsOf(const SeatedPlayer& player) const {
    if (!betting_ || !player.dealt) {
        return 0;
    }
    const auto index = bettorIndexOf(player.seat);
    return index ? betting_->legalActions(*index) : 0;
}

// The phase is checked too, because at the showdown betting_ still exists until endHand() drops
// it, and nobody may speak by then.
int HoldemTable::speakingSeat() const {
    if (!betting_ || !betting_->toAct() || phase_ == TablePhase::Showdown) {
        return -1;
    }
    return handSeats_[*betting_->toAct()];
}

uint32_t HoldemTable::secondsLeft() const {
    if (speakingSeat() < 0 || turnDeadlineMs_ == 0) {
        return 0;
    }
    return wholeSeconds(turnTimeLeftMs());
}

uint64_t HoldemTable::highBet() const {
    return betting_ ? betting_->highBet() : 0;
}
uint64_t HoldemTable::lastRaise() const {
    return betting_ ? betting_->lastRaise() : 0;
}
uint64_t HoldemTable::minRaiseTo() const {
    return betting_ ? betting_->minRaiseTo() : config_.bigBlind;
}

uint64_t HoldemTable::maxRaiseToOfSpeaker() const {
    if (!betting_ || !betting_->toAct()) {
        return 0;
    }
    return betting_->maxRaiseTo(*betting_->toAct());
}

// Leaves out the chips bet on the current street: a player who has committed 150, of which 50 on
// this street, counts here with 100.
std::vector<Pot> HoldemTable::collectedPots() const {
    if (!betting_) {
        return {};
    }
    std::vector<Contribution> contributions;
    for (const Bettor& b : betting_->bettors()) {
        contributions.push_back({b.seat, b.committed - b.bet, b.folded});
    }
    return buildPots(contributions);
}

std::vector<Card> HoldemTable::winningBoardCards() const {
    std::vector<Card> cards;
    for (const PotResult& pot : results_) {
        for (const WinnerShare& winner : pot.winners) {
            // A pot won without a showdown carries no hand, so it marks no board cards.
            if (!winner.hand) {
                continue;
            }
            for (const Card& card : winner.hand->cards) {
                const bool onBoard = std::find(board_.begin(), board_.end(), card) != board_.end();
                // Winners who share a pot often share board cards too; each card is listed once.
                if (onBoard && std::find(cards.begin(), cards.end(), card) == cards.end()) {
                    cards.push_back(card);
                }
            }
        }
    }
    return cards;
}

std::vector<uint64_t> HoldemTable::dealtPlayerIds() const {
    std::vector<uint64_t> ids;
    for (int seat : handSeats_) {
        if (const SeatedPlayer* p = playerAtSeat(seat)) {
            ids.push_back(p->id);
        }
    }
    return ids;
}

// Looks clockwise for the next candidate and tries the given seat itself last. With six seats,
// from seat 4 and candidates 1 and 4, it tries 5, 0 and 1 and returns 1. A start of -1 begins at
// seat 0; no candidates give -1.
int HoldemTable::nextSeatFrom(int seat, const std::vector<int>& candidates) const {
    const int n = static_cast<int>(seats_.size());
    for (int step = 1; step <= n; ++step) {
        const int s = ((seat + step) % n + n) % n;
        if (std::find(candidates.begin(), candidates.end(), s) != candidates.end()) {
            return s;
        }
    }
    return -1;
}

void HoldemTable::changed() {
    // The number goes up before the listener is called, so each reported state carries a new one.
    ++stateId_;
    listener_.tableChanged(*this);
}

void HoldemTable::say(const std::string& text) {
    listener_.dealerSays(*this, text);
}

void HoldemTable::cancelTurnTimer() {
    timers_.cancel(turnTimer_);
    turnTimer_ = 0;
    // A deadline of zero means no turn is being timed; secondsLeft() then reports zero.
    turnDeadlineMs_ = 0;
}

void HoldemTable::scheduleNextHand(uint32_t delayMs) {
    timers_.cancel(phaseTimer_);
    phaseTimer_ = timers_.runAfter(delayMs, [this] {
        // Zero marks that no start is pending, which startHandWhenIdle() tests. Whether a hand can
        // start is asked only now, since players may have come or gone during the delay.
        phaseTimer_ = 0;
        if (canStartHand()) {
            startHand();
        }
    });
}

void HoldemTable::startHandWhenIdle() {
    // A timer that is already set will start the hand, so several calls in a row lead to one
    // start. During the pause after a hand the phase is still Showdown and endHand()'s own timer
    // takes over.
    if (phase_ == TablePhase::Waiting && phaseTimer_ == 0) {
        scheduleNextHand(0);
    }
}

// Needs a connected human and two players who can be dealt in. The test on each seat has to agree
// with the one in startHand(), which takes it for granted that at least two players are found.
bool HoldemTable::canStartHand() const {
    if (!hasConnectedHuman()) {
        return false;
    }
    int ready = 0;
    for (const auto& seat : seats_) {
        if (seat && !seat->leaving && !seat->sittingOut && !isBusted(*seat) && (seat->bot || seat->connected)) {
            ++ready;
        }
    }
    return ready >= 2;
}

// Call it only when canStartHand() holds. It resets every seat, including those that sit this hand
// out, collects the players, moves the button and posts the blinds before the first speaker is
// prompted.
void HoldemTable::startHand() {
    handSeats_.clear();
    for (auto& seat : seats_) {
        if (!seat) {
            continue;
        }
        SeatedPlayer& p = *seat;
        p.dealt = false;
        p.hole.clear();
        p.shown = false;
        p.folded = false;
        p.preaction = 0;
        p.blind = 0;
        p.lastAction = 0;
        if (p.leaving || p.sittingOut || isBusted(p) || (!p.bot && !p.connected)) {
            continue;
        }
        // Bots buy in again when they have lost everything, so the table never runs dry; a
        // busted player decides for themselves.
        if (p.bot && p.stack == 0) {
            p.stack = config_.buyIn;
            chipsBoughtIn_ += config_.buyIn;
        }
        p.dealt = true;
        handSeats_.push_back(p.seat);
    }
    // The hand's number and the round's let act() turn away requests that were meant for an
    // earlier hand or street.
    ++handId_;
    roundId_ = 1;
    board_.clear();
    results_.clear();
    shownHands_.clear();
    uncalledBetSeats_.clear();
    lastAction_ = 0;

    // The button passes over seats that are not dealt in.
    buttonSeat_ = nextSeatFrom(buttonSeat_, handSeats_);
    std::vector<Bettor> bettors;
    // The bettors are built in the order of handSeats_; every index passed to betting_ depends on
    // the two staying parallel. From here to endHand() the seat's own stack keeps its value from
    // before the hand.
    for (int seat : handSeats_) {
        Bettor b;
        b.seat = seat;
        b.stack = atSeat(seat)->stack;
        bettors.push_back(b);
    }
    betting_ = std::make_unique<BettingState>(std::move(bettors), config_.bigBlind);
    deck_.shuffle();
    postBlinds();
    dealPocketCards();
    phase_ = TablePhase::Preflop;
    say("Hand #" + std::to_string(handId_) + " begins");
    // Goes through afterAction() and not straight to the prompt, so a hand in which the blinds
    // leave nothing to decide moves on to its next street.
    afterAction();
}

void HoldemTable::postBlinds() {
    // Heads-up, the button posts the small blind and acts first before the flop.
    if (handSeats_.size() == 2) {
        smallBlindSeat_ = buttonSeat_;
    } else {
        smallBlindSeat_ = nextSeatFrom(buttonSeat_, handSeats_);
    }
    bigBlindSeat_ = nextSeatFrom(smallBlindSeat_, handSeats_);
    const size_t sb = *bettorIndexOf(smallBlindSeat_);
    const size_t bb = *bettorIndexOf(bigBlindSeat_);
    betting_->postForced(sb, config_.smallBlind);
    betting_->postForced(bb, config_.bigBlind);
    atSeat(smallBlindSeat_)->blind = config_.smallBlind;
    atSeat(bigBlindSeat_)->blind = config_.bigBlind;
    // The player after the big blind speaks first. With seats 1, 4, 5 and the button on 1, the big
    // blind is index 2 and (2 + 1) % 3 = 0 is the button; heads-up the same sum also gives the
    // button.
    betting_->beginPreflop((bb + 1) % handSeats_.size());
}

void HoldemTable::dealPocketCards() {
    // Two rounds of one card each, starting left of the button, as at a real table.
    const size_t n = handSeats_.size();
    const size_t first = (*bettorIndexOf(buttonSeat_) + 1) % n;
    for (int round = 0; round < 2; ++round) {
        for (size_t step = 0; step < n; ++step) {
            atSeat(handSeats_[(first + step) % n])->hole.push_back(deck_.deal());
        }
    }
    // Reported only after both rounds, so the listener finds two cards in each hand.
    for (int seat : handSeats_) {
        listener_.pocketCardsDealt(*this, *atSeat(seat));
    }
}

// Must follow each applied action: it stops the old turn's clock, then closes the street or opens
// the next turn. When the street is complete the methods it hands over to report the new state
// themselves.
void HoldemTable::afterAction() {
    cancelTurnTimer();
    if (betting_->streetComplete()) {
        finishStreet();
        return;
    }
    // The turn's clock first, so the state that opens the turn carries its time.
    promptSpeaker();
    changed();
}

// Expects that somebody is to act. One of four timers is set: a bot's thinking time, an immediate
// act for a player who is away, an immediate pre-action, or the full turn.
void HoldemTable::promptSpeaker() {
    const size_t index = *betting_->toAct();
    SeatedPlayer& player = *atSeat(handSeats_[index]);
    // Every speaker's turn has the table's length; bots and decided players just use less of it.
    turnDeadlineMs_ = timers_.nowMs() + config_.actionTimeoutMs;
    if (player.bot) {
        turnTimer_ = timers_.runAfter(config_.thinkMs, [this, index] {
            turnTimer_ = 0;
            botAct(index);
        });
        return;
    }
    if (player.leaving || player.sittingOut) {
        // A delay of zero lets afterAction() report this turn before the action is carried out,
        // and keeps a row of absent players from nesting calls.
        turnTimer_ = timers_.runAfter(0, [this, index] {
            turnTimer_ = 0;
            autoAct(index);
        });
        return;
    }
    if (player.preaction != 0) {
        turnTimer_ = timers_.runAfter(0, [this, index] {
            turnTimer_ = 0;
            // applyPreaction() has cleared the choice even when it did not fit, so this second
            // prompt comes to the ordinary turn with a full clock and cannot loop.
            if (!applyPreaction(index)) {
                promptSpeaker();
                changed();
            }
        });
        return;
    }
    // A disconnected player gets the whole turn too: the connection may come back within it.
    turnTimer_ = timers_.runAfter(config_.actionTimeoutMs, [this, index] {
        turnTimer_ = 0;
        actAfterTheTurnsTime(index);
    });
}

bool HoldemTable::isSpeaking(const SeatedPlayer& player) const {
    return player.dealt && speakingSeat() == player.seat;
}

uint64_t HoldemTable::turnTimeLeftMs() const {
    const uint64_t now = timers_.nowMs();
    // The times are unsigned: without the comparison a deadline already past would wrap around to
    // a huge value.
    return turnDeadlineMs_ > now ? turnDeadlineMs_ - now : 0;
}

void HoldemTable::actAfterTheTurnsTime(size_t index) {
    // The turn may have passed on since the timer was set; the action then belongs to nobody and
    // is dropped.
    if (!betting_ || betting_->toAct() != index) {
        return;
    }
    SeatedPlayer& player = *atSeat(handSeats_[index]);
    const bool canCheck = allows(betting_->legalActions(index), BetAction::Check);
    // Told apart in the log, so tests and tools can see whose turn ran out and how.
    serverLog("game: acted for %s player %llu after the turn's time: %s",
              player.connected ? "connected" : "disconnected", static_cast<unsigned long long>(player.id),
              canCheck ? "check" : "fold");
    // Counted before acting, so that a player sat out here is already marked if the action brings
    // the turn round to them again.
    countTurnRunOut(player);
    autoAct(index);
}

void HoldemTable::countTurnRunOut(SeatedPlayer& player) {
    // The first turn that runs out makes the count 1 and returns; the second makes it 2 and sits
    // the player out.
    if (++player.turnsRunOut < kTurnsRunOutToSitOut || player.sittingOut) {
        return;
    }
    // An absent player would hold every hand up by a whole turn at each street.
    player.sittingOut = true;
    serverLog("game: player %llu sat out after two turns ran out", static_cast<unsigned long long>(player.id));
    say(player.name + " sits out");
}

// Plays the choice made ahead of the turn, or returns false when it no longer fits, such as
// PRECHECK after somebody has bet. The choice is used up either way.
bool HoldemTable::applyPreaction(size_t index) {
    SeatedPlayer& player = *atSeat(handSeats_[index]);
    const uint32_t preaction = player.preaction;
    player.preaction = 0;
    const uint32_t legal = betting_->legalActions(index);
    player.turnsRunOut = 0;  // deciding ahead is acting
    std::optional<BetAction> action;
    if (preaction == PREFOLD) {
        action = BetAction::Fold;
    } else if (preaction == PRECHECK && allows(legal, BetAction::Check)) {
        action = BetAction::Check;
    } else if (preaction == PRECHECKFOLD) {
        action = allows(legal, BetAction::Check) ? BetAction::Check : BetAction::Fold;
    } else if (preaction == PRECALL) {
        // With nothing to call, PRECALL becomes a check and not a refusal.
        action = allows(legal, BetAction::Call) ? BetAction::Call : BetAction::Check;
    }
    if (!action) {
        return false;
    }
    applyBet(index, *action, 0);
    afterAction();
    return true;
}

void HoldemTable::autoAct(size_t index) {
    if (!betting_ || betting_->toAct() != index) {
        return;
    }
    // A player who has left gives the hand up; one who is away keeps it as long as it is free.
    const bool leaving = atSeat(handSeats_[index])->leaving;
    const bool canCheck = !leaving && allows(betting_->legalActions(index), BetAction::Check);
    applyBet(index, canCheck ? BetAction::Check : BetAction::Fold, 0);
    afterAction();
}

void HoldemTable::botAct(size_t index) {
    if (!betting_ || betting_->toAct() != index) {
        return;
    }
    const SeatedPlayer& player = *atSeat(handSeats_[index]);
    BotSituation situation;
    situation.hole = player.hole;
    situation.board = board_;
    situation.legalActions = betting_->legalActions(index);
    situation.toCall = betting_->toCall(index);
    for (const Bettor& b : betting_->bettors()) {
        // The bot's pot counts everything committed in the hand, including this street's bets and
        // the chips of folded players.
        situation.pot += b.committed;
    }
    situation.minRaiseTo = betting_->minRaiseTo();
    situation.maxRaiseTo = betting_->maxRaiseTo(index);
    situation.currentBet = betting_->bettor(index).bet;
    situation.bigBlind = config_.bigBlind;
    const BotDecision decision = brain_.decide(situation);
    // On an error applyBet() returns before it records or announces an action, so the fallback
    // below is the only one the table hears about.
    if (applyBet(index, decision.action, decision.amountTo) != BetError::None) {
        // The brain keeps to the rules it is given; should it ever slip, the bot checks or folds.
        const bool canCheck = allows(situation.legalActions, BetAction::Check);
        applyBet(index, canCheck ? BetAction::Check : BetAction::Fold, 0);
    }
    afterAction();
}

// Carries out one bet and announces it as what it turned out to be. It does not move the turn on:
// the caller runs afterAction() when the result is None.
BetError HoldemTable::applyBet(size_t index, BetAction action, uint64_t amountTo) {
    const bool nothingOwed = action == BetAction::Call && betting_->toCall(index) == 0;
    // Taken before act() changes them, to tell afterwards whether the bet was raised and how many
    // chips went in.
    const uint64_t highBefore = betting_->highBet();
    const uint64_t stackBefore = betting_->bettor(index).stack;
    const BetError error = betting_->act(index, action, amountTo);
    if (error != BetError::None) {
        return error;
    }
    // An all-in that could not raise was played as a call.
    const bool raised = betting_->highBet() != highBefore;
    // With a high bet of 100, a player whose last 60 go in as a raise leaves the high bet at 100,
    // so the table hears of a call.
    if ((action == BetAction::Bet || action == BetAction::Raise) && !raised) {
        action = BetAction::Call;
    }
    if (nothingOwed) {
        action = BetAction::Check;
    }
    SeatedPlayer& player = *atSeat(handSeats_[index]);
    player.lastAction = wireFromBetAction(action);
    lastAction_ = player.lastAction;
    const Bettor& after = betting_->bettor(index);
    say(DealerLines::action(player.name, action, stackBefore - after.stack, after.bet, after.allIn));
    return error;
}

// Entry for what players ask for. Sitting out, sitting in, standing up and clearing a pre-action
// come first because they need no hand; everything after them must match the hand and round being
// played.
ActionOutcome HoldemTable::act(const ActionRequest& request) {
    SeatedPlayer* player = findPlayer(request.playerId);
    if (!player) {
        return {ActionResult::NotSeated, "the player has no seat at this table"};
    }
    switch (request.action) {
        case SITOUT: return sitOut(*player);
        case SITIN: return sitIn(*player);
        case STANDUP: return standUp(*player);
        case NO_ACTION:
            // Clears a pre-action; with none set there is nothing to do.
            if (player->preaction != 0) {
                player->preaction = 0;
                changed();
            }
            return {};
        default: break;
    }
    if (!betting_ || !player->dealt || phase_ == TablePhase::Waiting || phase_ == TablePhase::Showdown) {
        return {ActionResult::Illegal, "no hand is being played for this player"};
    }
    // A hand number that is absent or zero skips this check, but the round is always compared.
    if (request.handId && *request.handId != 0 && *request.handId != handId_) {
        return {ActionResult::WrongHand, "the action is for another hand"};
    }
    // An action sent on the flop, round 2, that arrives once the turn card has opened round 3 is
    // refused here and not played on the wrong street.
    if (request.roundId != roundId_) {
        return {ActionResult::WrongRound, "the action is for another betting round"};
    }
    const size_t index = *bettorIndexOf(player->seat);
    // Accepts only values made up of pre-action bits; any other bit sends the request on to the
    // ordinary actions.
    if ((request.action & WireAction::kPreActions) != 0 && (request.action & ~WireAction::kPreActions) == 0) {
        return setPreaction(*player, index, request.action);
    }
    const auto action = betActionFromWire(request.action);
    if (!action) {
        return {ActionResult::Illegal, "unknown action"};
    }
    // Calls take what is owed, whatever amount came with them; checks and folds have none.
    const BetError error = applyBet(index, *action, request.amount);
    switch (error) {
        case BetError::None:
            // Only an accepted action clears these and moves the turn on. A refused one leaves the
            // clock running, and the player may try again in the time left.
            player->preaction = 0;
            player->turnsRunOut = 0;
            afterAction();
            return {};
        case BetError::NotYourTurn: return {ActionResult::NotYourTurn, betErrorText(error)};
        case BetError::AmountTooSmall:
        case BetError::AmountTooLarge: return {ActionResult::BadAmount, betErrorText(error)};
        case BetError::IllegalAction: break;
    }
    return {ActionResult::Illegal, betErrorText(error)};
}

// A later choice replaces the earlier one. It holds for the current street at most, since
// finishStreet() clears it.
ActionOutcome HoldemTable::setPreaction(SeatedPlayer& player, size_t index, uint32_t preaction) {
    if (betting_->toAct() == index) {
        return {ActionResult::Illegal, "a pre-action is for when it is not the player's turn"};
    }
    const Bettor& bettor = betting_->bettor(index);
    if (bettor.folded || bettor.allIn) {
        return {ActionResult::Illegal, "the player has nothing left to decide in this hand"};
    }
    player.preaction = preaction;
    changed();
    return {};
}

// The player stays in the current hand. A turn already running keeps its clock; later turns are
// checked or folded at once, and startHand() passes the player over.
ActionOutcome HoldemTable::sitOut(SeatedPlayer& player) {
    if (!player.sittingOut) {
        player.sittingOut = true;
        say(player.name + " sits out");
        changed();
    }
    return {};
}

ActionOutcome HoldemTable::sitIn(SeatedPlayer& player) {
    // Without this a player with no chips would be marked as playing but never be dealt in.
    if (isBusted(player)) {
        return {ActionResult::Illegal, "the player has no chips: a rebuy comes first"};
    }
    player.turnsRunOut = 0;
    if (player.sittingOut) {
        player.sittingOut = false;
        say(player.name + " is back");
        startHandWhenIdle();
        changed();
    }
    return {};
}

// The seat is emptied at once only if the player is not in a hand. On the player's own turn they
// fold now; the reference may be dead after either branch, so nothing uses it below.
ActionOutcome HoldemTable::standUp(SeatedPlayer& player) {
    if (player.leaving) {
        return {};
    }
    player.leaving = true;
    // The offer's timer would otherwise run on for a player who has already given the seat up.
    withdrawRebuyOffer(player);
    say(player.name + " left the table");
    const auto index = player.dealt ? bettorIndexOf(player.seat) : std::nullopt;
    if (index && betting_ && betting_->toAct() == index && phase_ != TablePhase::Showdown) {
        applyBet(*index, BetAction::Fold, 0);
        afterAction();
    } else if (!player.dealt || phase_ == TablePhase::Waiting) {
        // A dealt seat has to stay until the hand is cleared, because handSeats_ and the bettors
        // refer to it by number.
        removeLeavers();
        changed();
    }
    // Otherwise the seat is given up when the hand ends; the player folds when the turn comes.
    return {};
}

// Fills the stack up to the buy-in, whether or not it is empty: with a buy-in of 1000, a stack of
// 300 gets 700 and an empty one 1000. A stack at or above the buy-in is refused.
ActionOutcome HoldemTable::rebuy(uint64_t id) {
    SeatedPlayer* player = findPlayer(id);
    if (!player) {
        return {ActionResult::NotSeated, "the player has no seat at this table"};
    }
    if (player->leaving) {
        return {ActionResult::Illegal, "the player is leaving the table"};
    }
    if (inLiveHand(*player)) {
        return {ActionResult::Illegal, "a stack is topped up between the player's hands"};
    }
    if (player->stack >= config_.buyIn) {
        return {ActionResult::NotBusted, "the stack is at the table's buy-in already"};
    }
    const uint64_t added = config_.buyIn - player->stack;
    player->stack = config_.buyIn;
    chipsBoughtIn_ += added;
    withdrawRebuyOffer(*player);
    // Buying in again is coming back to play.
    player->sittingOut = false;
    player->turnsRunOut = 0;
    say(player->name + " rebuys for " + std::to_string(added));
    startHandWhenIdle();
    changed();
    return {};
}

ActionOutcome HoldemTable::declineRebuy(uint64_t id) {
    SeatedPlayer* player = findPlayer(id);
    if (!player) {
        return {ActionResult::NotSeated, "the player has no seat at this table"};
    }
    if (!isBusted(*player)) {
        return {ActionResult::NotBusted, "the player has chips: there is no rebuy to decline"};
    }
    // Declining means giving the seat up; right after a hand that takes effect when the pause is
    // over.
    return standUp(*player);
}

void HoldemTable::offerRebuy(SeatedPlayer& player) {
    // A timer that is set means an offer is open. offerRebuys() runs after each hand, and this
    // keeps it from extending the time.
    if (player.rebuyTimer != 0 || player.leaving) {
        return;
    }
    const uint64_t id = player.id;
    player.rebuyDeadlineMs = timers_.nowMs() + config_.rebuyOfferMs;
    // The callback keeps the id and not the reference, since the seat may be empty or taken by
    // somebody else when it runs.
    player.rebuyTimer = timers_.runAfter(config_.rebuyOfferMs, [this, id] { rebuyOfferLapsed(id); });
    listener_.rebuyOffered(*this, player, wholeSeconds(config_.rebuyOfferMs));
}

// Tells a busted player about the open offer again with the time that is left, without moving the
// deadline; only when none is open does it make a new one.
void HoldemTable::repeatRebuyOffer(uint64_t id) {
    SeatedPlayer* player = findPlayer(id);
    if (!player || !isBusted(*player) || player->leaving) {
        return;
    }
    if (player->rebuyTimer == 0) {
        offerRebuy(*player);
        return;
    }
    const uint64_t now = timers_.nowMs();
    const uint64_t left = player->rebuyDeadlineMs > now ? player->rebuyDeadlineMs - now : 0;
    listener_.rebuyOffered(*this, *player, wholeSeconds(left));
}

void HoldemTable::withdrawRebuyOffer(SeatedPlayer& player) {
    timers_.cancel(player.rebuyTimer);
    player.rebuyTimer = 0;
    player.rebuyDeadlineMs = 0;
}

void HoldemTable::rebuyOfferLapsed(uint64_t id) {
    SeatedPlayer* player = findPlayer(id);
    if (!player) {
        return;
    }
    player->rebuyTimer = 0;
    player->rebuyDeadlineMs = 0;
    // The player may have chips again by now, and then keeps the seat.
    if (!isBusted(*player)) {
        return;
    }
    // A seat with no chips on it would be held from everyone else for good.
    serverLog("game: player %llu gave the seat up: the rebuy offer lapsed", static_cast<unsigned long long>(id));
    standUp(*player);
}

bool HoldemTable::setStack(uint64_t id, uint64_t stack) {
    SeatedPlayer* player = findPlayer(id);
    if (!player) {
        return false;
    }
    if (inLiveHand(*player)) {
        // The betting works on its own copy of the stack, and endHand() would overwrite a change
        // made now. The value waits until applyStacksSetDuringTheHand(); a later call replaces it.
        player->stackAfterHand = stack;
        return true;
    }
    applyStack(*player, stack);
    startHandWhenIdle();
    changed();
    return true;
}

// Books the difference as chips bought in or cashed out: from 1000 to 1500 adds 500 to the first,
// from 1000 to 400 adds 600 to the second. A human left with zero is offered a rebuy; any other
// result withdraws an open offer.
void HoldemTable::applyStack(SeatedPlayer& player, uint64_t stack) {
    if (stack > player.stack) {
        chipsBoughtIn_ += stack - player.stack;
    } else {
        chipsCashedOut_ += player.stack - stack;
    }
    player.stack = stack;
    player.stackAfterHand.reset();
    if (isBusted(player)) {
        offerRebuy(player);
    } else {
        withdrawRebuyOffer(player);
    }
}

void HoldemTable::offerRebuys() {
    for (auto& seat : seats_) {
        if (seat && isBusted(*seat)) {
            offerRebuy(*seat);
        }
    }
}

// Shows a hand once. A repeated call returns true without another announcement; an unknown player
// or one without cards gives false.
bool HoldemTable::showHand(uint64_t id) {
    SeatedPlayer* player = findPlayer(id);
    if (!player || player->hole.empty() || player->shown) {
        return player && player->shown;
    }
    player->shown = true;
    const ShownHand shown{player->seat, player->hole};
    shownHands_.push_back(shown);
    listener_.handShown(*this, shown);
    say(DealerLines::shows(player->name, player->hole));
    changed();
    return true;
}

void HoldemTable::finishStreet() {
    // Comes before any payout, because showdown() and awardUncontested() build the pots from what
    // each bettor has committed.
    if (const auto uncalled = betting_->returnUncalledBet()) {
        uncalledBetSeats_.push_back(handSeats_[uncalled->index]);
    }
    // Choices made ahead were meant for this street's bets and must not carry over to the next.
    for (int seat : handSeats_) {
        atSeat(seat)->preaction = 0;
    }
    if (betting_->contenders() <= 1) {
        awardUncontested();
        return;
    }
    if (phase_ == TablePhase::River) {
        showdown();
        return;
    }
    dealStreet();
}

// Opens the next street and its betting. The number of cards depends on the old phase, so it is
// worked out before the phase moves on.
void HoldemTable::dealStreet() {
    deck_.deal();  // the burn card
    const int count = phase_ == TablePhase::Preflop ? 3 : 1;
    for (int i = 0; i < count; ++i) {
        board_.push_back(deck_.deal());
    }
    phase_ = phase_ == TablePhase::Preflop ? TablePhase::Flop
             : phase_ == TablePhase::Flop  ? TablePhase::Turn
                                           : TablePhase::River;
    const char* streetName = phase_ == TablePhase::Flop ? "Flop" : phase_ == TablePhase::Turn ? "Turn" : "River";
    say(DealerLines::street(streetName, std::vector<Card>(board_.end() - count, board_.end())));
    // From here on, actions still on their way for the last street are refused as belonging to
    // another round.
    ++roundId_;
    // Betting after the flop starts left of the button.
    const size_t first = (*bettorIndexOf(buttonSeat_) + 1) % handSeats_.size();
    betting_->beginStreet(first);
    if (betting_->streetComplete()) {
        // Everyone left is all in: show the board card by card without betting.
        changed();
        // Each run comes back through finishStreet() and deals one more street, until the river
        // leads to the showdown. The phase timer is used because no turn is open.
        phaseTimer_ = timers_.runAfter(config_.thinkMs, [this] {
            phaseTimer_ = 0;
            finishStreet();
        });
        return;
    }
    afterAction();
}

// Gives everything committed to the one player who has not folded. The share carries no hand, so
// no cards are shown and endHand() takes the shorter path of handPauseMs.
void HoldemTable::awardUncontested() {
    uint64_t total = 0;
    int winnerSeat = -1;
    for (const Bettor& b : betting_->bettors()) {
        total += b.committed;
        if (!b.folded) {
            winnerSeat = b.seat;
        }
    }
    PotResult pot;
    pot.total = total;
    pot.winners.push_back({winnerSeat, total, std::nullopt});
    results_ = {pot};
    phase_ = TablePhase::Showdown;
    const SeatedPlayer* winner = atSeat(winnerSeat);
    say(winner->name + " wins " + std::to_string(total));
    endHand();
}

void HoldemTable::showdown() {
    std::vector<Contribution> contributions;
    // Indexed by seat number, unlike the bettors; a folded or empty seat stays without a value.
    std::vector<std::optional<HandValue>> values(seats_.size());
    for (const Bettor& b : betting_->bettors()) {
        contributions.push_back({b.seat, b.committed, b.folded});
        if (!b.folded) {
            const SeatedPlayer& p = *atSeat(b.seat);
            // The hole cards go in first, and HandEvaluator::best() keeps the earliest among equal
            // choices, so it prefers them to board cards of the same worth.
            std::vector<Card> cards = p.hole;
            cards.insert(cards.end(), board_.begin(), board_.end());
            values[b.seat] = HandEvaluator::best(cards);
            shownHands_.push_back({b.seat, p.hole});
        }
    }
    // Odd chips of a split pot go to the winners nearest the button's left.
    std::vector<int> order;
    // Starts left of the button and ends with the button: seats 1, 4, 5 with the button on 4 give
    // 5, 1, 4.
    for (int seat = nextSeatFrom(buttonSeat_, handSeats_), i = 0; i < static_cast<int>(handSeats_.size());
         seat = nextSeatFrom(seat, handSeats_), ++i) {
        order.push_back(seat);
    }
    results_.clear();
    // Each pot is judged on its own, so the best hand overall may win a main pot while a side pot
    // it has no claim to goes to somebody else.
    for (const Pot& pot : buildPots(contributions)) {
        uint32_t best = 0;
        for (int seat : pot.eligibleSeats) {
            best = std::max(best, values[seat]->strength());
        }
        std::vector<int> winners;
        for (int seat : order) {
            const bool eligible = std::find(pot.eligibleSeats.begin(), pot.eligibleSeats.end(), seat) !=
                                  pot.eligibleSeats.end();
            if (eligible && values[seat]->strength() == best) {
                winners.push_back(seat);
            }
        }
        if (winners.empty()) {
            continue;
        }
        PotResult result;
        result.total = pot.total;
        // A pot of 101 between two winners gives 50 each and one odd chip, so the first in order
        // gets 51 and the second 50.
        const uint64_t share = pot.total / winners.size();
        uint64_t oddChips = pot.total % winners.size();
        for (int seat : winners) {
            const uint64_t amount = share + (oddChips > 0 ? 1 : 0);
            if (oddChips > 0) {
                --oddChips;
            }
            result.winners.push_back({seat, amount, values[seat]});
        }
        results_.push_back(std::move(result));
    }
    // All hands are shown before any winner is named, so the chat reads in the order of a real
    // showdown.
    for (const ShownHand& hand : shownHands_) {
        SeatedPlayer& player = *atSeat(hand.seat);
        player.shown = true;
        listener_.handShown(*this, hand);
        say(DealerLines::shows(player.name, hand.cards));
    }
    phase_ = TablePhase::Showdown;
    for (const PotResult& pot : results_) {
        for (const WinnerShare& w : pot.winners) {
            say(atSeat(w.seat)->name + " wins " + std::to_string(w.amount) + " with " + w.hand->description());
        }
    }
    endHand();
}

// Settles the hand: chips go back to the seats, the winners are paid, and a timer holds the result
// on view before the table is cleared.
void HoldemTable::endHand() {
    cancelTurnTimer();
    for (const Bettor& b : betting_->bettors()) {
        // This must come before the winnings are added, as it overwrites the seat's stack. A
        // player who began with 1000, put in 300 and wins 600 goes to 700 here and to 1300 below.
        atSeat(b.seat)->stack = b.stack;
        atSeat(b.seat)->folded = b.folded;
    }
    bool cardsShown = false;
    for (const PotResult& pot : results_) {
        for (const WinnerShare& w : pot.winners) {
            atSeat(w.seat)->stack += w.amount;
            cardsShown = cardsShown || w.hand.has_value();
        }
    }
    // The winners are shown with the final stacks; the betting figures are no longer live.
    betting_.reset();
    changed();
    // Runs after the report above, so the hand's true result is seen first, and before the offers,
    // so a stack set to zero or refilled is judged by its new value. Both need betting_ gone, or
    // isBusted() would still find the players in a hand.
    applyStacksSetDuringTheHand();
    offerRebuys();
    timers_.cancel(phaseTimer_);
    phaseTimer_ = timers_.runAfter(cardsShown ? config_.showdownPauseMs : config_.handPauseMs, [this] {
        phaseTimer_ = 0;
        // Clearing comes first: it sets the phase to Waiting and takes the players out of the
        // hand, which is what lets removeLeavers() empty their seats. If no hand can start, the
        // table idles until startHandWhenIdle() is called.
        clearFinishedHand();
        removeLeavers();
        changed();
        if (canStartHand()) {
            startHand();
        }
    });
}

void HoldemTable::applyStacksSetDuringTheHand() {
    bool applied = false;
    for (auto& seat : seats_) {
        if (seat && seat->stackAfterHand) {
            applyStack(*seat, *seat->stackAfterHand);
            applied = true;
        }
    }
    if (applied) {
        changed();
    }
}

// buttonSeat_ is left alone on purpose, as the next hand moves the button on from it.
void HoldemTable::clearFinishedHand() {
    phase_ = TablePhase::Waiting;
    board_.clear();
    results_.clear();
    shownHands_.clear();
    uncalledBetSeats_.clear();
    handSeats_.clear();
    smallBlindSeat_ = bigBlindSeat_ = -1;
    for (auto& seat : seats_) {
        if (seat) {
            seat->dealt = false;
            seat->hole.clear();
            seat->shown = false;
            seat->folded = false;
            seat->blind = 0;
            seat->lastAction = 0;
        }
    }
}

// Empties the seats of leavers who are no longer part of a hand and books their chips as cashed
// out.
void HoldemTable::removeLeavers() {
    for (auto& seat : seats_) {
        if (seat && seat->leaving && (!seat->dealt || phase_ == TablePhase::Waiting)) {
            // Copied because the reset destroys the player; the listener is told afterwards and so
            // sees the table with the seat already free.
            const uint64_t id = seat->id;
            chipsCashedOut_ += seat->stack;
            timers_.cancel(seat->rebuyTimer);
            seat.reset();
            listener_.playerLeft(*this, id);
        }
    }
}

}  // namespace localserver

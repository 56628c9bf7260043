/*
 * Turns the current state of a table into protocol messages, reading the table through const
 * references and keeping nothing between calls. The fullest message comes from state(), which
 * copies the table's own numbers, then adds the players, the pots with who paid into them, the
 * board and lastly the winners. The winners part calls back into shownHand(), so a hand shown
 * there has the same form as one sent by itself. Enum values are translated by a switch or bit by
 * bit in some places and cast by number in others, which matters when either side gains a value.
 */
#include "TableMessages.h"

#include "WireAction.h"

namespace localserver {

namespace {

void fillCard(const Card& card, pb_card* out) {
    out->set_rank(card.rank);
    out->set_suit(card.suit);
}

void fillHand(const std::vector<Card>& cards, pb_hand* out) {
    for (const Card& card : cards) {
        fillCard(card, out->add_cards());
    }
}

// Waiting has no counterpart of its own and is sent as END, as is a value outside the enum through
// the last return. The switch has no default, so a compiler can warn when a new phase is left out.
table_state wireState(TablePhase phase) {
    switch (phase) {
        case TablePhase::Waiting: return END;
        case TablePhase::Preflop: return DEAL;
        case TablePhase::Flop: return FLOP;
        case TablePhase::Turn: return TURN;
        case TablePhase::River: return RIVER;
        case TablePhase::Showdown: return DISTRIBUTION;
    }
    return END;
}

// The table's action bits and the protocol's flags are separate sets, so each is mapped by name:
// Check and Bet together become CHECK | BET. An action without a line here is dropped from the
// message.
uint32_t wireBettingBits(uint32_t betActions) {
    uint32_t bits = 0;
    if (betActions & betActionBit(BetAction::Check)) bits |= CHECK;
    if (betActions & betActionBit(BetAction::Bet)) bits |= BET;
    if (betActions & betActionBit(BetAction::Call)) bits |= CALL;
    if (betActions & betActionBit(BetAction::Raise)) bits |= RAISE;
    if (betActions & betActionBit(BetAction::Fold)) bits |= FOLD;
    return bits;
}

// The first match wins. A player with a betting record is judged by that record alone, so one who
// loses the connection in mid-hand still shows as folded, all-in, spoken or not spoken rather than
// as sitting out.
player_state wirePlayerState(const HoldemTable& table, const SeatedPlayer& player) {
    if (const Bettor* bettor = table.bettorOf(player)) {
        if (bettor->folded) return FOLDED;
        if (bettor->allIn) return ALLIN;
        return bettor->acted ? SPOKE : NOT_SPOKE;
    }
    if (player.dealt && player.folded) return FOLDED;
    // This must come before the next test, which a dealt player who has shown would also pass and
    // be reported as SPOKE.
    if (player.shown && table.phase() == TablePhase::Showdown) return SHOWN;
    if (player.dealt && table.phase() == TablePhase::Showdown) return SPOKE;
    // Bots are exempt from the connection test, since they would otherwise count as absent
    // whenever their connected flag is unset.
    if (player.sittingOut || table.isBusted(player) || (!player.bot && !player.connected)) return SITTING_OUT;
    return player.dealt ? NOT_SPOKE : JUST_SAT;
}

void fillPlayer(const HoldemTable& table, const SeatedPlayer& player, pb_player* out) {
    out->set_id(player.id);
    out->set_name(player.name);
    out->set_seat(player.seat);
    out->set_stack(table.stackOf(player));
    out->set_bet(table.betOf(player));
    out->set_state(wirePlayerState(table, player));
    out->set_blind(player.blind);
    out->set_avatar(player.avatar);
    // While a betting record exists its folded flag decides; without one the flag kept on the
    // player does. The cards are then reported as present only for a dealt, unfolded player whose
    // hole cards are still held.
    const Bettor* bettor = table.bettorOf(player);
    const bool folded = bettor ? bettor->folded : player.folded;
    out->set_has_cards(player.dealt && !player.hole.empty() && !folded);
    out->set_hand_shown(player.shown);
    const bool speaking = table.speakingSeat() == player.seat;
    out->set_speaking(speaking);
    uint32_t allowed = wireBettingBits(table.legalActionsOf(player));
    // Pre-actions are added only while another seat is speaking and this player still has a
    // decision to come. With no speaker (a negative seat), or once folded or all-in, nothing could
    // be decided ahead.
    if (!speaking && bettor && !bettor->folded && !bettor->allIn && table.speakingSeat() >= 0) {
        allowed |= WireAction::kPreActions;
    }
    out->set_allowed_actions(allowed);
    out->set_preaction_state(player.preaction);
    out->set_time_bank(0);
}

// Adds one entry per pot, and nothing when there are no results. Shown hands and winning board
// cards belong to the whole hand, so they are repeated in each entry: two pots and three shown
// hands give six show messages.
void fillWinners(const HoldemTable& table, pb_table_state& state) {
    const std::vector<Card> boardCards = table.winningBoardCards();
    for (const PotResult& pot : table.results()) {
        pb_winners* winners = state.add_winners();
        for (const ShownHand& hand : table.shownHands()) {
            *winners->add_show() = TableMessages::shownHand(table, hand);
        }
        for (const WinnerShare& share : pot.winners) {
            pb_winner* winner = winners->add_winners();
            winner->set_seat(share.seat);
            winner->set_amount(share.amount);
            // The seat may hold no player by the time the message is built, in which case the chat
            // line names the seat, as in "Seat 4 wins 120".
            const SeatedPlayer* player = table.playerAtSeat(share.seat);
            const std::string name = player ? player->name : "Seat " + std::to_string(share.seat);
            if (share.hand) {
                winner->set_winning_hand_type(share.hand->description());
                // The category is passed on by number, so the evaluator's categories and the
                // protocol's enum must keep the same numbering.
                winner->set_winning_hand_type_enum(static_cast<pbe_winning_hand_type>(share.hand->category));
                for (const Card& card : share.hand->cards) {
                    fillCard(card, winner->add_winning_cards());
                }
                winner->set_dealer_chat(name + " wins " + std::to_string(share.amount) + " with " +
                                        share.hand->description());
            } else {
                winner->set_dealer_chat(name + " wins " + std::to_string(share.amount));
            }
        }
        for (const Card& card : boardCards) {
            fillCard(card, winners->add_winning_board_cards());
        }
    }
}

}  // namespace

pb_table_desc TableMessages::describe(const HoldemTable& table) {
    const TableConfig& config = table.config();
    pb_table_desc desc;
    desc.set_table_id(config.tableId);
    desc.set_game(HOLDEM);
    desc.set_limit(NOLIMIT);
    desc.set_real(FUN);
    desc.set_tournament(RING);
    desc.set_small(config.smallBlind);
    desc.set_big(config.bigBlind);
    // Rounded up, so 1500 ms is announced as 2 seconds while 20000 ms stays 20.
    desc.set_speed((config.actionTimeoutMs + 999) / 1000);  // whole seconds, as the turn's clock counts
    desc.set_max_players(static_cast<uint32_t>(config.seats));
    // The limits run from half to twice the configured buy-in: 200 allows 100 to 400. The division
    // drops a remainder, so 25 gives a minimum of 12.
    desc.set_min_buy(config.buyIn / 2);
    desc.set_max_buy(config.buyIn * 2);
    desc.set_name("Local table " + std::to_string(config.tableId));
    return desc;
}

// Builds a complete snapshot each time, not a difference from the last one. The state id is only
// copied here; advancing it is left to the table.
pb_table_state TableMessages::state(const HoldemTable& table) {
    pb_table_state state;
    state.set_table_id(table.tableId());
    state.set_hand_id(table.handId());
    state.set_round_id(table.roundId());
    state.set_state_id(table.stateId());
    state.set_state(wireState(table.phase()));
    for (const SeatedPlayer* player : table.players()) {
        fillPlayer(table, *player, state.add_players());
    }
    const std::vector<int> uncalled = table.uncalledBetSeats();
    const std::vector<Pot> pots = table.collectedPots();
    for (size_t i = 0; i < pots.size(); ++i) {
        pb_pot* pot = state.add_pots();
        pot->set_total(pots[i].total);
        for (const Contribution& share : pots[i].shares) {
            pb_contribution* contribution = pot->add_contributions();
            const SeatedPlayer* player = table.playerAtSeat(share.seat);
            // Chips stay in the pot even if their seat is now empty; the id is then 0 and the seat
            // number alone tells whose share it was.
            contribution->set_id(player ? player->id : 0);
            contribution->set_amount(share.amount);
            contribution->set_seat(share.seat);
        }
        // Uncalled bets are listed on the last pot only. When there are no pots, they are not sent
        // at all.
        if (i + 1 == pots.size()) {
            for (int seat : uncalled) {
                pot->add_uncalled_bet_seats(seat);
            }
        }
    }
    fillHand(table.board(), state.mutable_board());
    state.set_button(table.buttonSeat());
    state.set_small(table.smallBlindSeat());
    state.set_big(table.bigBlindSeat());
    state.set_speaking(table.speakingSeat());
    state.set_seconds_left(table.secondsLeft());
    state.set_can_sit(static_cast<uint32_t>(table.freeSeats()));
    state.set_min_raise(table.minRaiseTo());
    state.set_max_raise(table.maxRaiseToOfSpeaker());
    state.set_high_bet(table.highBet());
    state.set_last_raise(table.lastRaise());
    state.set_bet_step(table.config().bigBlind);
    // Cast by number, so the table's last-action values must match action_type.
    state.set_last_action(static_cast<action_type>(table.lastAction()));
    fillWinners(table, state);
    for (uint64_t id : table.dealtPlayerIds()) {
        state.add_deal_to_players(id);
    }
    state.set_has_dealt(table.hasDealt());
    return state;
}

// Copies the hole cards whatever the phase, and sets neither seat nor player id. The caller must
// therefore choose the recipient.
pb_pocket_cards TableMessages::pocketCards(const HoldemTable& table, const SeatedPlayer& player) {
    pb_pocket_cards pocket;
    pocket.set_table_id(table.tableId());
    pocket.set_hand_id(table.handId());
    fillHand(player.hole, pocket.mutable_hand());
    return pocket;
}

// The hand and round ids are the table's current ones, so this has to be called before the table
// moves on from the hand that was shown.
pb_show_hand TableMessages::shownHand(const HoldemTable& table, const ShownHand& hand) {
    pb_show_hand shown;
    shown.set_table_id(table.tableId());
    shown.set_hand_id(table.handId());
    shown.set_round_id(table.roundId());
    shown.set_seat(hand.seat);
    fillHand(hand.cards, shown.mutable_hand());
    return shown;
}

pb_sc_dealer_chat TableMessages::dealerChat(const HoldemTable& table, const std::string& text) {
    pb_sc_dealer_chat chat;
    chat.set_table_id(table.tableId());
    chat.set_text(text);
    return chat;
}

}  // namespace localserver

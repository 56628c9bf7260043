#include "net/BetTracker.h"

#include <algorithm>

#include "poker.pb.h"

const pb_table_state* BetTracker::_state = nullptr;
std::uint64_t BetTracker::_playerId = 0;
std::uint64_t BetTracker::_currentBet = 0;

namespace {

// Float to chips by truncation; positions outside the slider must not make the conversion undefined.
std::uint64_t truncateToChips(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 18446744073709551616.0f) return UINT64_MAX;
    return static_cast<std::uint64_t>(value);
}

std::uint64_t clampBet(std::uint64_t bet, std::uint64_t minimum, std::uint64_t maximum) {
    return std::max(std::min(bet, maximum), minimum);
}

// The chips in the pots and the bets in front of the players.
std::uint64_t potsAndBets(const pb_table_state& state) {
    std::uint64_t total = 0;
    for (const pb_pot& pot : state.pots()) total += pot.total();
    for (const pb_player& player : state.players()) total += player.bet();
    return total;
}

}  // namespace

BetTracker* BetTracker::create() {
    return static_cast<BetTracker*>((new BetTracker())->autorelease());
}

void BetTracker::reset() {
    _state = nullptr;
    _playerId = 0;
    _currentBet = 0;
}

void BetTracker::setPlayerId(std::uint64_t playerId) {
    _playerId = playerId;
}

void BetTracker::updateState(const pb_table_state* state) {
    _state = state;
}

bool BetTracker::isAllIn() const {
    const pb_player* player = localPlayer();
    return player && player->bet() == _currentBet;
}

float BetTracker::getSliderPercentage(float x) const {
    return static_cast<float>(sliderAmount(x));
}

void BetTracker::updateBetFromSliderFraction(float x) {
    _currentBet = sliderAmount(x);
}

float BetTracker::getSliderPercentageBasedOnBet() const {
    const std::uint64_t maximum = chipTotal();
    const std::uint64_t minimum = minimumBet();
    if (minimum == maximum) return 1.0f;
    const std::uint64_t bet = clampBet(_currentBet, minimum, maximum);
    return static_cast<float>(bet - minimum) / static_cast<float>(maximum - minimum);
}

void BetTracker::setPositionFromPot(float fraction) {
    const std::uint64_t highBet = _state ? _state->high_bet() : 0;
    const std::uint64_t pot = highBet + (_state ? potsAndBets(*_state) : 0);
    std::uint64_t bet = highBet + truncateToChips(static_cast<float>(pot) * fraction);
    // What the player has already put in counts towards the bet; never below nothing.
    if (const pb_player* player = localPlayer()) bet = bet > player->bet() ? bet - player->bet() : 0;
    _currentBet = clampBet(bet, minimumBet(), chipTotal());
}

void BetTracker::setMinRaise() {
    _currentBet = minimumBet();
}

void BetTracker::increment() {
    _currentBet += blindOfSeat(_state ? _state->big() : 0);
}

void BetTracker::decrement() {
    // A step below zero stops at zero rather than wrapping to an enormous bet.
    const std::uint64_t step = blindOfSeat(_state ? _state->big() : 0);
    _currentBet = _currentBet > step ? _currentBet - step : 0;
}

std::string BetTracker::currentBetAsString() const {
    return std::to_string(_currentBet);
}

std::string BetTracker::getPotAndBetAmountAsString() const {
    if (!_state) return "0";
    return std::to_string(potsAndBets(*_state));
}

const pb_player* BetTracker::localPlayer() {
    if (!_state) return nullptr;
    for (const pb_player& player : _state->players()) {
        if (player.id() == _playerId) return &player;
    }
    return nullptr;
}

std::uint64_t BetTracker::chipTotal() {
    const pb_player* player = localPlayer();
    return player ? player->stack() + player->bet() : 0;
}

std::uint64_t BetTracker::minimumBet() {
    const std::uint64_t total = chipTotal();
    return _state ? std::min<std::uint64_t>(_state->min_raise(), total) : 0;
}

// The blind posted from a seat, which is the step of the slider or of the buttons; 1 when
// nobody sits there.
std::uint64_t BetTracker::blindOfSeat(std::int32_t seat) {
    if (_state) {
        for (const pb_player& player : _state->players()) {
            if (player.seat() == seat) return player.blind();
        }
    }
    return 1;
}

std::uint64_t BetTracker::sliderAmount(float x) {
    const std::uint64_t maximum = chipTotal();
    const std::uint64_t minimum = minimumBet();
    // The ends are exact even where floats cannot hold the amounts.
    if (x == 0.0f) return minimum;
    if (x == 1.0f) return maximum;
    const float amount = static_cast<float>(maximum - minimum) * x + static_cast<float>(minimum);
    std::uint64_t bet = truncateToChips(amount);
    const std::uint64_t step = blindOfSeat(_state ? _state->small() : 0);
    if (step != 0) bet -= bet % step;
    return bet;
}

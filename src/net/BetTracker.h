#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"

class pb_player;
class pb_table_state;

// The arithmetic of the bet slider: the smallest and largest bet in the current table state,
// slider positions to amounts (rounded to the small blind), pot-relative bets and steps of one
// big blind. The state is shared by every instance: the poker client feeds it and the
// scripts' trackers read and change the same selected bet.
class BetTracker : public engine::Ref {
public:
    static BetTracker* create();

    static void reset();
    static void setPlayerId(std::uint64_t playerId);
    // The state stays owned by the caller and must outlive its use here.
    static void updateState(const pb_table_state* state);

    std::uint64_t currentBet() const { return _currentBet; }
    std::uint64_t allInBet() const { return chipTotal(); }
    bool isAllIn() const;

    // Despite the name, the amount for slider position x (0 to 1).
    float getSliderPercentage(float x) const;
    void updateBetFromSliderFraction(float x);
    float getSliderPercentageBasedOnBet() const;
    void setPositionFromPot(float fraction);
    void setMinRaise();
    void increment();
    void decrement();

    std::string currentBetAsString() const;
    std::string getPotAndBetAmountAsString() const;

private:
    static const pb_player* localPlayer();
    static std::uint64_t chipTotal();
    static std::uint64_t minimumBet();
    static std::uint64_t blindOfSeat(std::int32_t seat);
    static std::uint64_t sliderAmount(float x);

    static const pb_table_state* _state;
    static std::uint64_t _playerId;
    static std::uint64_t _currentBet;
};

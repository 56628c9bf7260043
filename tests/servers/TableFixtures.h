#pragma once

// A table stepped by hand: timers that fire only when the test moves the clock, and a listener
// that records what the table said and checks its chips on every change.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "HoldemTable.h"
#include "TableMessages.h"

namespace localserver::testing {

// Timers that fire only when the test moves the clock.
class ManualTimers : public TimerScheduler {
public:
    TimerId runAfter(uint32_t delayMs, std::function<void()> callback) override {
        const TimerId id = next_++;
        timers_[id] = {now_ + delayMs, std::move(callback)};
        return id;
    }
    void cancel(TimerId id) override { timers_.erase(id); }
    uint64_t nowMs() const override { return now_; }

    // Fires, in time order, everything due up to now + ms.
    void advance(uint64_t ms) {
        const uint64_t until = now_ + ms;
        for (;;) {
            auto due = timers_.end();
            for (auto it = timers_.begin(); it != timers_.end(); ++it) {
                if (it->second.first <= until && (due == timers_.end() || it->second.first < due->second.first)) {
                    due = it;
                }
            }
            if (due == timers_.end()) {
                break;
            }
            now_ = std::max(now_, due->second.first);
            auto callback = std::move(due->second.second);
            timers_.erase(due);
            callback();
        }
        now_ = until;
    }

private:
    std::map<TimerId, std::pair<uint64_t, std::function<void()>>> timers_;
    uint64_t now_ = 0;
    TimerId next_ = 1;
};

// Checks on every change that no chip is made or lost within a hand, and that the table's
// chips are what came in minus what left with leaving players.
class RecordingListener : public TableListener {
public:
    void tableChanged(const HoldemTable& table) override {
        ++changes;
        uint64_t chips = 0;
        for (const SeatedPlayer* p : table.players()) {
            const Bettor* bettor = table.bettorOf(*p);
            chips += table.stackOf(*p) + (bettor ? bettor->committed : 0);
        }
        EXPECT_EQ(chips, table.chipsBoughtIn() - table.chipsCashedOut()) << "hand " << table.handId();
        if (table.phase() == TablePhase::Preflop && table.handId() != handOfTotal) {
            handOfTotal = table.handId();
            handTotal = chips;
        }
        // Once, at the state that ends the hand: rebuys and the stack switch may follow it.
        if (table.phase() == TablePhase::Showdown && table.handId() == handOfTotal && table.handId() != handSettled) {
            handSettled = table.handId();
            EXPECT_EQ(chips, handTotal) << "hand " << table.handId();
            ++handsChecked;
            uint64_t won = 0;
            for (const PotResult& pot : table.results()) {
                for (const WinnerShare& w : pot.winners) {
                    won += w.amount;
                }
                uint64_t shares = 0;
                for (const WinnerShare& w : pot.winners) {
                    shares += w.amount;
                }
                EXPECT_EQ(shares, pot.total);
            }
            EXPECT_GT(won, 0u);
        }
    }
    void pocketCardsDealt(const HoldemTable&, const SeatedPlayer& player) override {
        pocketCards[player.id] = player.hole.size();
    }
    void handShown(const HoldemTable&, const ShownHand&) override { ++shown; }
    void dealerSays(const HoldemTable&, const std::string& text) override { dealer.push_back(text); }
    void playerLeft(const HoldemTable&, uint64_t id) override { left.push_back(id); }
    void rebuyOffered(const HoldemTable&, const SeatedPlayer& player, uint32_t seconds) override {
        rebuyOffers.emplace_back(player.id, seconds);
    }

    // The dealer's lines since the last call.
    std::vector<std::string> takeDealerLines() {
        std::vector<std::string> lines;
        lines.swap(dealer);
        return lines;
    }
    bool dealerSaid(const std::string& line) const {
        return std::find(dealer.begin(), dealer.end(), line) != dealer.end();
    }

    int changes = 0;
    uint64_t handOfTotal = 0;
    uint64_t handTotal = 0;
    uint64_t handSettled = 0;
    int handsChecked = 0;
    int shown = 0;
    std::map<uint64_t, size_t> pocketCards;
    std::vector<uint64_t> left;
    std::vector<std::string> dealer;
    std::vector<std::pair<uint64_t, uint32_t>> rebuyOffers;
};

constexpr uint64_t kHuman = 100001;

inline TableConfig fastConfig() {
    TableConfig config;
    config.tableId = 5;
    config.thinkMs = 10;
    config.handPauseMs = 50;
    config.showdownPauseMs = 50;
    config.actionTimeoutMs = 100;
    config.seed = 1234;
    return config;
}

// Also keeps who spoke and the clock of every state as the wire carries them.
class ClockRecorder : public RecordingListener {
public:
    void tableChanged(const HoldemTable& table) override {
        RecordingListener::tableChanged(table);
        const pb_table_state state = TableMessages::state(table);
        clocks.emplace_back(state.speaking(), state.seconds_left());
    }
    std::vector<std::pair<int, uint32_t>> clocks;  // speaking seat, seconds left
};

constexpr uint64_t kAnn = 1;  // seat 0, the first button: first to act before the flop
constexpr uint64_t kBob = 2;  // seat 1, the small blind of the first hand, first after the flop
constexpr uint64_t kCid = 3;  // seat 2, the big blind of the first hand

// Three players and no bots, so every action is the test's own; turns of 20 s, a pause of 50 ms
// after a hand won uncontested and of 500 ms after a showdown. The first hand is dealt.
struct ThreePlayers {
    static TableConfig config() {
        TableConfig config = fastConfig();
        config.actionTimeoutMs = 20000;
        config.showdownPauseMs = 500;
        return config;
    }

    explicit ThreePlayers(TableConfig tableConfig = config()) : table(tableConfig, timers, listener) {
        for (const auto& [id, name] : {std::pair<uint64_t, const char*>{kAnn, "Ann"}, {kBob, "Bob"}, {kCid, "Cid"}}) {
            table.seatPlayer(id, name, false);
            table.setConnected(id, true);
        }
        timers.advance(0);
    }

    ActionOutcome act(uint64_t id, uint32_t action, uint64_t amount = 0) {
        return table.act({id, action, amount, table.roundId(), table.handId()});
    }
    const SeatedPlayer& player(uint64_t id) const { return *table.playerById(id); }
    uint64_t speaker() const { return table.playerAtSeat(table.speakingSeat())->id; }
    // Every speaker checks or calls until the hand reaches its showdown.
    void checkDown() {
        for (int i = 0; i < 20 && table.phase() != TablePhase::Showdown && table.speakingSeat() >= 0; ++i) {
            EXPECT_EQ(act(speaker(), CALL).result, ActionResult::Ok);
        }
    }
    bool dealtIn(uint64_t id) const {
        const auto ids = table.dealtPlayerIds();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    player_state wireState(uint64_t id) const {
        const pb_table_state state = TableMessages::state(table);
        for (const pb_player& p : state.players()) {
            if (p.id() == id) {
                return p.state();
            }
        }
        return JUST_LEFT;
    }

    ManualTimers timers;
    ClockRecorder listener;
    HoldemTable table;
};

}  // namespace localserver::testing

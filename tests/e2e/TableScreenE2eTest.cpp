// The table screen as a player sees it: the desktop host with the demo scripts at a full table
// of the local game server (eight bots and the player), played by the demo's auto-player until
// the first hand's showdown, which the long pause after it keeps on the screen. The log names
// what the screen shows; the last frame must show those cards where the board and the player's
// own cards sit, in their suits' colours.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "servers/LocalServerHarness.h"
#include "support/DesktopHostProcess.h"

namespace {

using localserver::testing::ServerProcess;

constexpr int kFrames = 900;
constexpr int kHostSeconds = 120;
// Frame pixels of the default 1136 x 640 window, origin top left: the board's five card
// centres, and the player's own two cards above their panel at the bottom middle.
constexpr int kBoardY = 292;
constexpr int kBoardX[] = {448, 508, 568, 628, 688};
constexpr int kOwnCardsY = 381;
constexpr int kOwnCardsX[] = {538, 598};
// Where a card's face is plain white: towards its top right corner, clear of rank and suit
// (the board's cards are drawn smaller than the player's own).
constexpr int kBoardPlainDx = 16;
constexpr int kBoardPlainDy = -24;
constexpr int kOwnPlainDx = 20;
constexpr int kOwnPlainDy = -32;

struct Rgb {
    int r, g, b;
};

Rgb rgbAt(const engine::Image& frame, int x, int y) {
    const std::uint32_t p = frame.pixelAt(x, y);
    return {static_cast<int>((p >> 24) & 0xffu), static_cast<int>((p >> 16) & 0xffu),
            static_cast<int>((p >> 8) & 0xffu)};
}

bool isCardWhite(Rgb c) {
    return c.r >= 225 && c.g >= 225 && c.b >= 220;
}
bool isRed(Rgb c) {
    return c.r >= 150 && c.g < 90 && c.b < 90;
}
bool isBlack(Rgb c) {
    return c.r < 70 && c.g < 70 && c.b < 70;
}
bool isFelt(Rgb c) {
    return c.g > c.r + 40 && c.g > c.b + 20;
}

// Red and black pixels in the middle of a card, where its large suit symbol is.
struct SuitInk {
    int red = 0, black = 0;
};

SuitInk inkAround(const engine::Image& frame, int cx, int cy, int half) {
    SuitInk ink;
    for (int y = cy - half; y <= cy + half; ++y) {
        for (int x = cx - half; x <= cx + half; ++x) {
            const Rgb c = rgbAt(frame, x, y);
            ink.red += isRed(c) ? 1 : 0;
            ink.black += isBlack(c) ? 1 : 0;
        }
    }
    return ink;
}

// The cards of the last log line that starts with `prefix` ("Ah Td 2c"), one text each.
std::vector<std::string> lastCards(const std::string& log, const std::string& prefix) {
    const std::size_t at = log.rfind(prefix);
    if (at == std::string::npos) return {};
    std::istringstream line(log.substr(at + prefix.size(), log.find('\n', at) - at - prefix.size()));
    std::vector<std::string> cards;
    for (std::string card; line >> card;) cards.push_back(card);
    return cards;
}

bool redSuit(const std::string& card) {
    return card.back() == 'd' || card.back() == 'h';
}

// A face-up card centred at (x, y): a white face around a symbol of its suit's colour.
void expectCardShown(const engine::Image& frame, int x, int y, int plainDx, int plainDy, const std::string& card,
                     const std::string& where) {
    EXPECT_TRUE(isCardWhite(rgbAt(frame, x + plainDx, y + plainDy))) << where << " " << card << ": no card face";
    const SuitInk ink = inkAround(frame, x, y + 3, 6);
    if (redSuit(card)) {
        EXPECT_GT(ink.red, 40) << where << " " << card;
        EXPECT_EQ(ink.black, 0) << where << " " << card;
    } else {
        EXPECT_GT(ink.black, 40) << where << " " << card;
        EXPECT_EQ(ink.red, 0) << where << " " << card;
    }
}

TEST(TableScreenE2eTest, AFullTableShowsTheShowdownsBoardOwnCardsAndWinner) {
    ServerProcess servers({"--bots", "8", "--think-ms", "10", "--hand-pause-ms", "60000", "--seed", "1"});
    ASSERT_TRUE(servers.ready()) << servers.readyLine() << servers.log();
    const std::string dir = localserver::testing::tempDir();
    const std::string screenshot = dir + "/showdown.png";
    const hosttest::HostRun run = hosttest::runDesktopHost({"-Dtamarack.truststore=" + servers.certFile()},
                                                           {"--data-dir", dir + "/data", "--web-service",
                                                            servers.webServiceUrl(), "--frames",
                                                            std::to_string(kFrames), "--screenshot", screenshot},
                                                           dir + "/host.log", std::chrono::seconds(kHostSeconds));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string& log = run.output;
    const auto logged = [&](const std::string& line) { return log.find(line) != std::string::npos; };

    EXPECT_TRUE(logged("table: shown")) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("table: 9 players, me at seat [0-8]\n"))) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("table: hand 1 board 5 cards pot [1-9][0-9]*\n"))) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("table: seat [0-8] shows [2-9TJQKA][cdhs] [2-9TJQKA][cdhs]\n")))
        << log;
    std::smatch win;
    ASSERT_TRUE(std::regex_search(log, win, std::regex("table: seat ([0-8]) wins ([1-9][0-9]*) \\(.* wins ([0-9]+)")))
        << log;
    EXPECT_EQ(win[2], win[3]) << "the amount the screen marks is the dealer's";
    EXPECT_FALSE(logged("[LUA ERROR]")) << log;
    EXPECT_FALSE(logged("listener failed")) << log;

    const std::vector<std::string> board = lastCards(log, "table: board ");
    ASSERT_EQ(board.size(), 5u) << log;
    const std::vector<std::string> own = lastCards(log, "table: my cards ");
    ASSERT_EQ(own.size(), 2u) << log;

    engine::Image frame;
    ASSERT_TRUE(frame.initWithFile(screenshot)) << log;
    ASSERT_EQ(frame.getWidth(), 1136);
    ASSERT_EQ(frame.getHeight(), 640);
    for (int i = 0; i < 5; ++i)
        expectCardShown(frame, kBoardX[i], kBoardY, kBoardPlainDx, kBoardPlainDy, board[i],
                        "board card " + std::to_string(i));
    for (int i = 0; i < 2; ++i)
        expectCardShown(frame, kOwnCardsX[i], kOwnCardsY, kOwnPlainDx, kOwnPlainDy, own[i],
                        "own card " + std::to_string(i));
    // Between the board and the player's cards lies the felt.
    EXPECT_TRUE(isFelt(rgbAt(frame, 470, 350)));
}

}  // namespace

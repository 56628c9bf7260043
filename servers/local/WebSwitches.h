#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include <json/json.h>

namespace localserver {

// How the web service answers on purpose, for the tests of failed sign-ins, seat requests and
// lobby lists:
// set at start by flags and switched while a session runs through the control channel.
struct WebAnswers {
    std::string signInResult;  // empty: sign-ins succeed; otherwise the "result" they answer
    int signInStatus = 200;    // any other status answers a JSON error with it
    std::string seatResult;    // the same for the seat requests
    int seatStatus = 200;
    bool seatTls = false;             // seat answers name the TLS port
    uint16_t advertisedGamePort = 0;  // 0: the game server's own port
    std::string lobbyResult;          // the same for the lobby's list of tables
    int lobbyStatus = 200;
};

// Read by every request thread of the web service, written by the control channel.
class WebSwitches {
public:
    explicit WebSwitches(WebAnswers initial) : answers_(std::move(initial)) {}

    WebAnswers current() const;
    void set(WebAnswers answers);
    static bool isSwitch(const std::string& key);
    // False, changing nothing, for an unknown key or a bad value.
    static bool apply(WebAnswers& answers, const std::string& key, const std::string& value);
    Json::Value toJson() const;

private:
    mutable std::mutex mutex_;
    WebAnswers answers_;
};

}  // namespace localserver

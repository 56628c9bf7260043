/*
 * Keeps the answers the web service gives on purpose, and turns key and value texts into changes
 * to them. A change takes two steps: apply() edits a WebAnswers its caller holds, without the
 * lock, and set() then stores one whole under the mutex. current() hands out a copy under the same
 * mutex, so a reader gets either the old set of answers or the new one, not a mixture.
 */
#include "WebSwitches.h"

#include <set>

namespace localserver {

namespace {

// The length and digit checks come first, so stoi can neither throw nor overflow. "099" passes
// them and is refused by the range, as is "600"; status is written only on success.
bool parseStatus(const std::string& text, int& status) {
    if (text.size() != 3 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const int parsed = std::stoi(text);
    if (parsed < 200 || parsed > 599) {
        return false;
    }
    status = parsed;
    return true;
}

// Results are echoed into JSON answers; keep them to the plain words the real service uses.
bool isResultWord(const std::string& text) {
    return text.size() <= 64 && text.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos;
}

}  // namespace

WebAnswers WebSwitches::current() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return answers_;
}

bool WebSwitches::isSwitch(const std::string& key) {
    // These names must match the branches of apply(). The advertised game port has no key, so it
    // cannot be switched here.
    static const std::set<std::string> kKeys = {"signin_result", "signin_status", "seat_result", "seat_status",
                                                "seat_tls",      "lobby_result",  "lobby_status"};
    return kKeys.count(key) != 0;
}

void WebSwitches::set(WebAnswers answers) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_ = std::move(answers);
}

// "success" is stored as the empty string, which toJson() turns back into the word; an empty value
// passes isResultWord() and means the same. A known key with a bad value matches no branch, or
// fails in parseStatus(), and returns false.
bool WebSwitches::apply(WebAnswers& answers, const std::string& key, const std::string& value) {
    if (key == "signin_result" && isResultWord(value)) {
        answers.signInResult = value == "success" ? "" : value;
        return true;
    }
    if (key == "seat_result" && isResultWord(value)) {
        answers.seatResult = value == "success" ? "" : value;
        return true;
    }
    if (key == "lobby_result" && isResultWord(value)) {
        answers.lobbyResult = value == "success" ? "" : value;
        return true;
    }
    if (key == "lobby_status") {
        return parseStatus(value, answers.lobbyStatus);
    }
    if (key == "signin_status") {
        return parseStatus(value, answers.signInStatus);
    }
    if (key == "seat_status") {
        return parseStatus(value, answers.seatStatus);
    }
    if (key == "seat_tls" && (value == "0" || value == "1")) {
        answers.seatTls = value == "1";
        return true;
    }
    return false;
}

Json::Value WebSwitches::toJson() const {
    std::lock_guard<std::mutex> lock(mutex_);
    Json::Value value(Json::objectValue);
    value["signin_result"] = answers_.signInResult.empty() ? "success" : answers_.signInResult;
    value["signin_status"] = answers_.signInStatus;
    value["seat_result"] = answers_.seatResult.empty() ? "success" : answers_.seatResult;
    value["seat_status"] = answers_.seatStatus;
    // Written as a JSON boolean, although apply() takes this switch as "0" or "1".
    value["seat_tls"] = answers_.seatTls;
    value["lobby_result"] = answers_.lobbyResult.empty() ? "success" : answers_.lobbyResult;
    value["lobby_status"] = answers_.lobbyStatus;
    return value;
}

}  // namespace localserver

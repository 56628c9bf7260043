// Seat requests, the seat answer and the game connection of the web-services controller.
#include <cctype>
#include <cstdlib>

#include "engine/platform/UserDefaults.h"
#include "mflib/JsonMembers.h"
#include "mflib/MFHttpClient.h"
#include "mflib/MFLocalStrings.h"
#include "mflib/MFLog.h"
#include "net/PokerClient.h"
#include "net/PokerServices.h"
#include "net/PokerServicesAnswers.h"

namespace {

constexpr const char* kClientAppId = "2";

// The leading decimal digits of `text` as a number; 0 when it does not start with one.
std::uint64_t leadingNumber(const std::string& text) {
    // strtoull alone would skip leading spaces and accept a sign, turning "-1" into a huge number;
    // the digit test makes such texts 0. Trailing text is ignored, so "9000x" gives 9000. The cast
    // is needed because isdigit is undefined for negative char values.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return 0;
    return std::strtoull(text.c_str(), nullptr, 10);
}

// A whole decimal id; 0 for the empty text or anything that is not one.
std::uint64_t idNumber(const std::string& text) {
    if (text.empty()) return 0;
    // Stricter than leadingNumber: "12x" gives 0 here, not 12, so a damaged id cannot pass as
    // another player's or table's. Zero thus doubles as the mark of an invalid id, which
    // connectToTable refuses.
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    }
    return std::strtoull(text.c_str(), nullptr, 10);
}

}  // namespace

// The tag given to the client decides how the answer is handled later, so each seat request must
// keep its own.
void PokerServices::requestSeatAtTable(std::uint64_t tableId, MFInvocation* invocation) {
    MFHttpClient* client = createClient(kTagSeatAtTable, invocation);
    if (!client) return;
    const MFParameterMap params{{"uid", getPlayerID()},
                                {"token", getPersistAuthToken()},
                                {"table", fromInt(tableId)},
                                {"client_app_id", kClientAppId}};
    client->requestURL(getBaseRequestURL("/api/request_seat/"), &params, false, false);
}

void PokerServices::requestPlayNow(const std::string& criteria, MFInvocation* invocation) {
    MFHttpClient* client = createClient(kTagPlayNow, invocation);
    if (!client) return;
    MFParameterMap params;
    // Criteria that cannot be read are only logged; the request still goes out with the player's
    // own fields.
    if (!criteria.empty() && !fromQueryString(params, criteria)) {
        MFLog(kLogWarning, __FILE__, __LINE__, "play_now fromQueryString failed on: %s", criteria.c_str());
    }
    // Set after the criteria are read, so a "uid" or "token" among them cannot replace the
    // signed-in player's.
    params["uid"] = getPlayerID();
    params["token"] = getPersistAuthToken();
    params["client_app_id"] = kClientAppId;
    client->requestURL(getBaseRequestURL("/api/play_now/"), &params, false, false);
}

void PokerServices::requestAutoSeat(const std::string& gameKey, const std::string& chips, const std::string& currency,
                                    MFInvocation* invocation) {
    MFHttpClient* client = createClient(kTagAutoSeat, invocation);
    if (!client) return;
    const MFParameterMap params{{"uid", getPlayerID()}, {"token", getPersistAuthToken()},
                                {"game_key", gameKey},  {"chips", chips},
                                {"currency", currency}, {"client_app_id", kClientAppId}};
    client->requestURL(getBaseRequestURL("/api/auto_seat/"), &params, false, false);
}

void PokerServices::requestRegisterSNGConfig(const std::string& sngConfig, MFInvocation* invocation) {
    MFHttpClient* client = createClient(kTagRegisterSNGConfig, invocation);
    if (!client) return;
    const MFParameterMap params{{"uid", getPlayerID()},
                                {"token", getPersistAuthToken()},
                                {"sng_config", sngConfig},
                                {"client_app_id", kClientAppId}};
    client->requestURL(getBaseRequestURL("/api/sit_n_go_config_register/"), &params, false, false);
}

// A successful answer is recorded and connected to before the scripts see it. An answer that is
// not a JSON object, or whose result is not "success", goes back unchanged and no connection is
// tried. If connecting fails, an error text replaces the answer, so the scripts do not take the
// seat as ready.
std::string PokerServices::filterPersistConnectJSON(const std::string& text) {
    Json::Value answer;
    if (!PokerServicesAnswers::parse(text, answer) || !answer.isObject()) {
        MFLog(kLogError, __FILE__, __LINE__, "Persist returned a non-JSON response to request");
        showAlert("err_gen_http_title", "err_gen_http_text", {"OK"});
        return text;
    }
    const std::string result = PokerServicesAnswers::text(answer, "result", "err");
    if (result != "success") {
        MFLog(kLogError, __FILE__, __LINE__, "Persist has bad JSON result: %s", result.c_str());
        return text;
    }
    const std::string tableId = jsonValueToString(answer.get("table_id", "0"));
    const std::string seat = jsonValueToString(answer.get("seat", "0"));
    // The mobile port is preferred, and the text "0" stands for a missing one. With
    // "mobile_port":"9000" and "port":"9001" the result is 9000; without the first member it is
    // 9001. Going through jsonValueToString lets the service send the port as a number or as text.
    Json::Value portValue = answer.get("mobile_port", "0");
    if (portValue.isString() && portValue.asString() == "0") portValue = answer.get("port", "0");
    const auto port = static_cast<std::uint32_t>(leadingNumber(jsonValueToString(portValue)));
    // Host and port fall back separately, so an answer may give a mobile port and only the general
    // host.
    std::string host = PokerServicesAnswers::text(answer, "mobile_host", "");
    if (host.empty()) host = PokerServicesAnswers::text(answer, "host", "");
    // If "mobile_secure" is present it decides alone, even when it is 0 and "secure" is 1. With
    // neither member the connection is secure.
    const bool secure = answer.isMember("mobile_secure") ? JsonMembers::intMember(answer, "mobile_secure", 1) != 0
                                                         : JsonMembers::intMember(answer, "secure", 1) != 0;
    // Recorded before connecting, so the table, seat and address stay set even if the connection
    // fails.
    setTableInfo(tableId, seat, host, port, secure);
    MFLog(kLogInfo, __FILE__, __LINE__, "connecting gameHost=%s gamePort=%d isSSL=%d", host.c_str(),
          static_cast<int>(port), secure ? 1 : 0);
    if (!connectToTable(getPlayerID(), tableId, true, host, port, secure)) {
        MFLog(kLogError, __FILE__, __LINE__, "Connect to table failed. msg=%s",
              _MFLocalizedString("err_gen_pokerserver_text").c_str());
        showAlert("err_gen_pokerserver_title", "err_gen_pokerserver_text", {"OK"});
        return errorResponseJson(-1, -1);
    }
    return text;
}

// Members and stored values change together here, and the flush writes them out at once. Change
// the table through this method to keep the two in step.
void PokerServices::setTableInfo(const std::string& tableId, const std::string& seatId, const std::string& host,
                                 std::uint32_t port, bool secure) {
    tableId_ = tableId;
    seatId_ = seatId;
    gameHost_ = host;
    gamePort_ = port;
    gameSecure_ = secure;
    engine::UserDefaults* store = engine::UserDefaults::getInstance();
    store->setStringForKey("pref.last_table_id", tableId);
    store->setStringForKey("pref.last_seat_id", seatId);
    store->setStringForKey("state.current_gameserver", host);
    store->setIntegerForKey("state.current_gameport", static_cast<int>(port));
    store->setBoolForKey("state.current_gamessl", secure);
    store->flush();
}

// Goes through setTableInfo, so the stored table, seat and address are overwritten as well as the
// members.
void PokerServices::resetTableData() {
    setTableInfo("", "", "", 0, false);
}

bool PokerServices::bindGameConnection(const std::string& host, std::uint32_t port, bool secure) {
    // The delegate is set before opening, so that messages and errors reach this object from the
    // start of the connection.
    pokerClient_->setDelegate(this);
    const bool opened = pokerClient_->openConnection(host, port, secure);
    if (!opened) {
        MFLog(kLogError, __FILE__, __LINE__, "Error opening connection");
        showAlert("err_commerr_title", "err_socket_error", {"OK"});
    }
    return opened;
}

// Without bind the client's present connection is used, and host, port and secure are ignored.
// Returns false if opening fails, an id is invalid or the client's own call returns 0.
bool PokerServices::connectToTable(const std::string& playerId, const std::string& tableId, bool bind,
                                   const std::string& host, std::uint32_t port, bool secure) {
    if (bind && !bindGameConnection(host, port, secure)) return false;
    const std::uint64_t player = idNumber(playerId);
    const std::uint64_t table = idNumber(tableId);
    // This also catches the "0" that filterPersistConnectJSON puts in for a missing "table_id".
    if (player == 0 || table == 0) return false;
    return pokerClient_->connectToTable(player, table, nullptr, nullptr) != 0;
}

// The table data is cleared first, so code asking for the table while the connection closes finds
// none. Closing is followed by dropping the pending actions, so none are left waiting for a later
// connection.
void PokerServices::explicitDisconnectPokerClient() {
    resetTableData();
    pokerClient_->closeConnection();
    pokerClient_->dropPendingActions();
}

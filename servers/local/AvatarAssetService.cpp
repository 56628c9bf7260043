/*
 * Serves avatar files from a local directory over HTTP and lets a test make them fail, come back
 * empty or arrive late. Each accepted file request asks nextAnswer() what to do, which uses up the
 * switches that applySwitches() stored through the control address. Both maps, the switches and
 * the request counts, are shared between handler threads and guarded by mutex_. In the switch map,
 * key 0 stands for all avatars, so 0 is refused as an avatar id.
 */
#include "AvatarAssetService.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <fstream>
#include <sstream>
#include <thread>

#include "DecimalText.h"
#include "JsonResponse.h"
#include "ServerLog.h"

namespace localserver {

namespace {

// Both limits keep the later narrowing casts to int and uint32_t lossless.
constexpr uint64_t kMaxCount = 1000000;
constexpr uint64_t kMaxSlowMs = 60000;

bool readWholeFile(const std::string& path, std::string& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    contents = bytes.str();
    return static_cast<bool>(in) || in.eof();
}

bool endsWith(const std::string& text, const char* suffix) {
    const std::string tail(suffix);
    // The size test comes first, since the unsigned subtraction would wrap for a text shorter than
    // the suffix.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// The route's pattern lets any character but a slash into the name, so this check narrows it
// before it becomes part of a path. Any ".." is refused, even inside a name such as "a..b.png".
bool isServableAvatarFile(const std::string& name) {
    return !name.empty() && name.size() <= 128 && name.find("..") == std::string::npos &&
           name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.") ==
               std::string::npos;
}

// The handlers capture this, so the service must outlive the server's use of them.
void AvatarAssetService::route(httplib::Server& server) {
    const std::string pattern = std::string(kBasePath) + R"(/Mobile_Avatars_v2/Avatar(\d{1,9})/([^/]+))";
    server.Get(pattern,
               [this](const httplib::Request& request, httplib::Response& response) { serveFile(request, response); });
    server.Post("/control/avatars", [this](const httplib::Request& request, httplib::Response& response) {
        std::string error;
        if (!applySwitches(request.params, error)) {
            sendError(response, 400, "bad_switch", error);
            return;
        }
        // applySwitches() has released the mutex by now; status() takes it again, so it must not
        // be called with the lock held.
        Json::Value body = status();
        body["result"] = "success";
        sendJson(response, 200, body);
    });
    server.Get("/control/avatars", [this](const httplib::Request&, httplib::Response& response) {
        Json::Value body = status();
        body["result"] = "success";
        sendJson(response, 200, body);
    });
}

void AvatarAssetService::serveFile(const httplib::Request& request, httplib::Response& response) {
    uint64_t id = 0;
    const std::string file = request.matches[2];
    // Requests refused here never reach nextAnswer(), so they use up no switch and are not
    // counted. Nine digits at most also keep the id within an int.
    if (!parseDecimal(request.matches[1], 999999999, id) || id == 0 || !isServableAvatarFile(file)) {
        sendError(response, 404, "not_found", "no such avatar file");
        return;
    }
    const int avatarId = static_cast<int>(id);
    uint32_t delayMs = 0;
    const Answer answer = nextAnswer(avatarId, delayMs);
    // The wait happens after nextAnswer() has released the lock, so a slow avatar doesn't hold up
    // requests for others. It delays failed and empty answers too.
    if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    if (answer == Answer::Fail) {
        sendError(response, 503, "switched", "answered with this status by the test switch");
        return;
    }
    // The empty answer is a 200 sent without looking at the disk, so it comes even for a file that
    // doesn't exist.
    if (answer == Answer::Empty) {
        response.status = 200;
        response.set_content("", endsWith(file, ".json") ? "application/json" : "image/png");
        return;
    }
    std::string contents;
    const std::string path = directory_ + "/Avatar" + std::to_string(avatarId) + "/" + file;
    // Without the empty check, an unset directory would give a path starting at the file system's
    // root.
    if (directory_.empty() || !readWholeFile(path, contents)) {
        sendError(response, 404, "not_found", "no such avatar file");
        return;
    }
    response.status = 200;
    response.set_content(contents, endsWith(file, ".json") ? "application/json" : "image/png");
}

// Decides one request's answer and counts it. Say avatar 7 has fail_next=1 and "all" has
// empty_next=2: the first request for 7 fails, and the next comes back empty, leaving empty_next
// at 1.
AvatarAssetService::Answer AvatarAssetService::nextAnswer(int avatarId, uint32_t& delayMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    delayMs = 0;
    Answer answer = Answer::File;
    // The avatar's own switches first, then those for every avatar.
    for (int key : {avatarId, 0}) {
        const auto found = faults_.find(key);
        if (found == faults_.end()) continue;
        AvatarFaults& faults = found->second;
        // The longer delay wins rather than the sum: 200 ms for the avatar and 500 ms for all
        // gives 500.
        delayMs = std::max(delayMs, faults.slowMs);
        // Once an answer is chosen, the entry for all avatars adds its delay but keeps its counts.
        if (answer != Answer::File) continue;
        if (faults.failNext > 0) {
            --faults.failNext;
            answer = Answer::Fail;
        } else if (faults.emptyNext > 0) {
            --faults.emptyNext;
            answer = Answer::Empty;
        }
    }
    ++requests_["Avatar" + std::to_string(avatarId)];
    return answer;
}

bool AvatarAssetService::applySwitches(const httplib::Params& params, std::string& error) {
    const auto value = [&params](const char* key) {
        const auto found = params.find(key);
        return found == params.end() ? std::string() : found->second;
    };
    std::lock_guard<std::mutex> lock(mutex_);
    // A reset clears the switches but not the request counts. Sent alone it is complete; with
    // other parameters the call goes on and needs a valid avatar.
    if (value("reset") == "1") {
        faults_.clear();
        if (params.size() == 1) return true;
    }
    const std::string avatar = value("avatar");
    uint64_t id = 0;
    // For "all" the parse is skipped and id stays 0, the shared key.
    if (avatar != "all" && (!parseDecimal(avatar, 999999999, id) || id == 0)) {
        error = "avatar must be an id or all";
        return false;
    }
    const auto known = faults_.find(static_cast<int>(id));
    // Edits go to a copy that is stored only after every parameter has passed, so a bad value
    // never leaves half of a request's switches set. Starting from the stored entry keeps the
    // switches not named: slow_ms=200 leaves an earlier fail_next=3 alone.
    AvatarFaults faults = known == faults_.end() ? AvatarFaults() : known->second;
    const struct {
        const char* key;
        uint64_t max;
        std::function<void(uint64_t)> set;
    } fields[] = {
        {"fail_next", kMaxCount, [&faults](uint64_t n) { faults.failNext = static_cast<int>(n); }},
        {"empty_next", kMaxCount, [&faults](uint64_t n) { faults.emptyNext = static_cast<int>(n); }},
        {"slow_ms", kMaxSlowMs, [&faults](uint64_t n) { faults.slowMs = static_cast<uint32_t>(n); }},
    };
    for (const auto& [key, text] : params) {
        if (key == "avatar" || key == "reset") continue;
        bool known = false;
        for (const auto& field : fields) {
            if (key != field.key) continue;
            known = true;
            uint64_t n = 0;
            if (!parseDecimal(text, field.max, n)) {
                error = "bad value for " + key;
                return false;
            }
            field.set(n);
        }
        if (!known) {
            error = "unknown avatar switch " + key;
            return false;
        }
    }
    faults_[static_cast<int>(id)] = faults;
    serverLog("web: avatar switches for %s: fail_next=%d empty_next=%d slow_ms=%u", avatar.c_str(), faults.failNext,
              faults.emptyNext, faults.slowMs);
    return true;
}

Json::Value AvatarAssetService::status() const {
    std::lock_guard<std::mutex> lock(mutex_);
    Json::Value body(Json::objectValue);
    Json::Value& switches = body["switches"] = Json::Value(Json::objectValue);
    for (const auto& [id, faults] : faults_) {
        // Used-up entries stay in the map, so an avatar can be listed here with all its values at
        // 0.
        Json::Value& entry = switches[id == 0 ? std::string("all") : std::to_string(id)];
        entry["fail_next"] = faults.failNext;
        entry["empty_next"] = faults.emptyNext;
        entry["slow_ms"] = faults.slowMs;
    }
    Json::Value& requests = body["requests"] = Json::Value(Json::objectValue);
    for (const auto& [name, count] : requests_) requests[name] = Json::UInt64(count);
    return body;
}

}  // namespace localserver

#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include <httplib.h>
#include <json/json.h>

namespace localserver {

// How the asset service answers on purpose, for the tests of failed avatar downloads. Keyed
// by avatar id; 0 stands for every avatar.
struct AvatarFaults {
    int failNext = 0;     // the next N requests answer 503
    int emptyNext = 0;    // the next N requests answer 200 with an empty body
    uint32_t slowMs = 0;  // every answer waits this long first
};

// The avatar asset server: GET <kBasePath>/Mobile_Avatars_v2/Avatar<id>/<file> answers the
// files of <directory>/Avatar<id>/ (libraries and atlases made by tools/make-avatars at build
// time). Its switches live on the control channel at /control/avatars.
class AvatarAssetService {
public:
    static constexpr const char* kBasePath = "/avatar-assets";

    explicit AvatarAssetService(std::string directory) : directory_(std::move(directory)) {}

    // Adds the file route and the control route.
    void route(httplib::Server& server);
    const std::string& directory() const { return directory_; }

    // POST /control/avatars: "avatar" (an id, or "all"), then any of "fail_next", "empty_next",
    // "slow_ms"; "reset"=1 clears every switch. False, changing nothing, for a bad value.
    bool applySwitches(const httplib::Params& params, std::string& error);
    Json::Value status() const;

private:
    enum class Answer { File, Fail, Empty };
    // Which answer the next request for the avatar gets, and how long it waits; counts it.
    Answer nextAnswer(int avatarId, uint32_t& delayMs);
    void serveFile(const httplib::Request& request, httplib::Response& response);

    std::string directory_;
    mutable std::mutex mutex_;
    std::map<int, AvatarFaults> faults_;
    std::map<std::string, uint64_t> requests_;  // "Avatar<id>" -> requests answered
};

// A file name inside one avatar's folder: letters, digits, '_', '-', '.', no "..".
bool isServableAvatarFile(const std::string& name);

}  // namespace localserver

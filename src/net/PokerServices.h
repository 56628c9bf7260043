#pragma once

#include <map>
#include <string>

#include <json/value.h>

#include "engine/base/Ref.h"

class PokerServicesDeviceInfo;

// The web-services controller: knows the web service's address, makes every request to it,
// routes each answer by the request's tag and hands answers to the requester's callback.
class PokerServices : public engine::Ref {
public:
    static PokerServices* sharedManager();

    // Scheme and host of the web service; "https://" is put in front of a bare host.
    std::string getHttpServerAddress() const;
    std::string getBaseRequestURL(const std::string& path) const;

    // The device parameters every sign-in and the scripts' start-up context carry.
    void addStandardAuthParams(std::map<std::string, std::string>& params);

    std::string getPersistAuthToken() const;
    std::string getPlayerID() const;

    // {"err_code":E,"result":"err","status_code":S} and a line feed.
    static std::string errorResponseJson(int errCode, int statusCode);
    // A string member as it stands, an integer in decimal, anything else empty (logged).
    static std::string jsonValueToString(const Json::Value& value);

    // Where the device values come from; the system's source unless a test sets another.
    void setDeviceInfo(PokerServicesDeviceInfo* deviceInfo);

private:
    PokerServices();
    ~PokerServices() override;

    PokerServicesDeviceInfo* deviceInfo_;
};

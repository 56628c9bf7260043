#include "net/PokerServices.h"

#include <json/writer.h>

#include "DeploymentSettings.h"
#include "engine/platform/UserDefaults.h"
#include "mflib/MFLog.h"
#include "net/PokerServicesDeviceInfo.h"

namespace {

constexpr const char* kClientAppId = "2";
constexpr const char* kClientAppName = "Rivermark";
constexpr const char* kProtocolVersion = "31";

std::string storedString(const char* key) {
    return engine::UserDefaults::getInstance()->getStringForKey(key, "");
}

}  // namespace

PokerServices* PokerServices::sharedManager() {
    static PokerServices* services = new PokerServices();
    return services;
}

PokerServices::PokerServices() : deviceInfo_(PokerServicesDeviceInfo::systemDeviceInfo()) {}

PokerServices::~PokerServices() = default;

void PokerServices::setDeviceInfo(PokerServicesDeviceInfo* deviceInfo) {
    deviceInfo_ = deviceInfo ? deviceInfo : PokerServicesDeviceInfo::systemDeviceInfo();
}

std::string PokerServices::getHttpServerAddress() const {
    const std::string& host = DeploymentSettings::sharedManager()->webServiceHost();
    if (host.compare(0, 4, "http") == 0) return host;
    return "https://" + host;
}

std::string PokerServices::getBaseRequestURL(const std::string& path) const {
    return getHttpServerAddress() + path;
}

std::string PokerServices::getPersistAuthToken() const { return storedString("pref.persist_auth_token"); }

std::string PokerServices::getPlayerID() const { return storedString("pref.player_id"); }

void PokerServices::addStandardAuthParams(std::map<std::string, std::string>& params) {
    PokerServicesDeviceInfo& device = *deviceInfo_;
    params["os"] = device.getOSType();
    params["os_version"] = device.getOSVersion();
    params["d_type"] = device.isTablet() ? "tablet" : "phone";
    params["campaign"] = "";
    params["affiliate"] = "";
    params["tracker"] = "";
    params["protocol"] = "1";
    params["ver"] = kProtocolVersion;
    params["client_app_id"] = kClientAppId;
    params["client_app_name"] = kClientAppName;
    params["ate"] = device.isIOSAdTrackingEnabled() ? "1" : "0";
    const std::string uuidHash = device.getAppUUIDHash();
    params["guid"] = uuidHash;
    params["imei"] = device.getIMEI();
    params["pn_device_id"] = storedString("pref.pn_device_id");
    params["model"] = device.getDeviceModel();
    const std::string storeType = device.getStoreType();
    params["store_type"] = storeType;
    params["asid"] = "";
    params["ifdg"] = device.getAdvertiserID();
    if (storeType == "amazon") {
        params["odin"] = device.getODIN1();
        params["modin"] = device.getMD5ODIN();
    }
    params["anid"] = device.getAndroidID();
    params["hdid"] = device.getMD5WifiMacAddress();
    const std::string macAddress = device.getWifiMacAddress();
    params["mac_address_sha1"] = device.getSHA1HashString(macAddress);
    params["mac_address_sha256"] = device.getSHA256HashString(macAddress);
    params["d_id"] = device.getDeviceIdentifier();
    params["name_hint"] = device.getDeviceFriendlyName();
    params["d_code"] = device.getAppUUID();
    params["d_sig"] = uuidHash;
    params["is_c"] = device.isCompromised() ? "1" : "0";
    params["utc_offset"] = std::to_string(device.getUTCOffset());
}

std::string PokerServices::errorResponseJson(int errCode, int statusCode) {
    Json::Value answer(Json::objectValue);
    answer["err_code"] = errCode;
    answer["result"] = "err";
    answer["status_code"] = statusCode;
    Json::FastWriter writer;
    return writer.write(answer);
}

std::string PokerServices::jsonValueToString(const Json::Value& value) {
    try {
        if (value.isString()) return value.asString();
        if (value.type() == Json::intValue) return std::to_string(value.asInt64());
        if (value.type() == Json::uintValue) return std::to_string(value.asUInt64());
        MFLog(4, __FILE__, __LINE__, "Don't know how to handle elem=%s", value.toStyledString().c_str());
    } catch (const std::exception& e) {
        MFLog(3, __FILE__, __LINE__, "exception extracting value: e=%s", e.what());
    }
    return "";
}

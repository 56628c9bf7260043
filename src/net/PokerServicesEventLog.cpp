// The event log of the web-services controller: key/value records posted to the collector.
#include "DeploymentSettings.h"
#include "engine/platform/UserDefaults.h"
#include "mflib/JsonMembers.h"
#include "mflib/MFHttpClient.h"
#include "mflib/MFLog.h"
#include "net/PokerServices.h"
#include "net/PokerServicesAnswers.h"
#include "net/PokerServicesDeviceInfo.h"

namespace {

constexpr const char* kCollectorKey = "state.clog_url";

std::string defaultCollectorURL() {
    return DeploymentSettings::sharedManager()->eventLogUrl();
}

constexpr std::int64_t kHighestPort = 65535;

// A port that is no whole number of the port range is written as 0, like a missing one.
std::string portText(const Json::Value& port) {
    // The type is tested first, so a real such as 8080.0 or a string such as "8080" also gives 0.
    if (port.type() != Json::intValue && port.type() != Json::uintValue) return "0";
    return std::to_string(JsonMembers::integerIn(port, 0, kHighestPort, 0));
}

}  // namespace

// Null fields are allowed and send a record of the standard fields alone. The caller's map is
// copied, so it is left unchanged.
void PokerServices::logSplunkDict(const MFParameterMap* fields) {
    MFHttpClient* client = createClient(kTagEventLog, nullptr);
    if (!client) return;
    MFParameterMap record = fields ? *fields : MFParameterMap();
    // Set after the copy, so these standard fields replace any of the same name that the caller
    // passed.
    record["client"] = "mobile";
    record["app_version"] = deviceInfo_->getSimpleAppVersionString();
    record["uid"] = getPlayerID();
    record["os"] = deviceInfo_->getOSType();
    record["os_version"] = deviceInfo_->getOSVersion();
    record["model"] = deviceInfo_->getDeviceModel();
    record["d_name"] = deviceInfo_->getDeviceName();
    record["client_app_id"] = "2";
    record["debug"] = "0";
    client->requestURL(getCLogHttpServerAddress(), &record, false, false);
}

void PokerServices::logSplunkStringDict(const std::string& line) {
    MFParameterMap fields;
    // The line is read as a query string: "a=1&b=2" becomes two fields. If reading fails, nothing
    // is sent, not even the fields read so far.
    if (!fromQueryString(fields, line)) {
        MFLog(kLogWarning, __FILE__, __LINE__, "Splunk fromQueryString failed on: %s", line.c_str());
        return;
    }
    logSplunkDict(&fields);
}

void PokerServices::logSplunk(const std::string& key, const std::string& value, const std::string& message) {
    // The message is written second, so it wins if the key is itself "message".
    MFParameterMap fields{{key, value}};
    fields["message"] = message;
    logSplunkDict(&fields);
}

// An address stored by setupLoggingHost takes precedence; the deployment's default serves until
// there is one.
std::string PokerServices::getCLogHttpServerAddress() const {
    engine::UserDefaults* store = engine::UserDefaults::getInstance();
    if (!store->hasKey(kCollectorKey)) return defaultCollectorURL();
    return store->getStringForKey(kCollectorKey, defaultCollectorURL());
}

void PokerServices::setupLoggingHost(const Json::Value& profile) {
    engine::UserDefaults* store = engine::UserDefaults::getInstance();
    const Json::Value& host = JsonMembers::member(profile, "logging_host");
    const Json::Value& path = JsonMembers::member(profile, "logging_path");
    if (host.isNull() || path.isNull()) {
        MFLog(kLogWarning, __FILE__, __LINE__, "Not all parts required to generate logging host. Using default=%s",
              defaultCollectorURL().c_str());
        // The default is written to the store too, because an address left from an earlier profile
        // would otherwise stay in use.
        store->setStringForKey(kCollectorKey, defaultCollectorURL());
        store->flush();
        return;
    }
    const Json::Value& port = JsonMembers::member(profile, "logging_port");
    const bool https = JsonMembers::isInteger(port, 443);
    std::string url = https ? "https" : "http";
    url += "://" + PokerServicesAnswers::text(profile, "logging_host", "");
    if (!https && !JsonMembers::isInteger(port, 80)) url += ":" + portText(port);
    url += "/" + PokerServicesAnswers::text(profile, "logging_path", "") + "/";
    store->setStringForKey(kCollectorKey, url);
    store->flush();
}

/*
 * Holds one process-wide set of deployment values, starting from local defaults that a key=value
 * file can replace one by one. The object is created on first use and not deleted. A value read
 * before loadFromFile has run is still the default, so the file has to be loaded before the values
 * are used.
 */
#include "DeploymentSettings.h"

#include <sstream>

#include "engine/platform/FileUtils.h"

DeploymentSettings* DeploymentSettings::sharedManager() {
    static DeploymentSettings* settings = new DeploymentSettings();
    return settings;
}

DeploymentSettings::DeploymentSettings()
    : webServiceHost_("http://127.0.0.1:8080"),
      eventLogUrl_("http://127.0.0.1:8080/clog/"),
      avatarAssetUrl_("http://127.0.0.1:8080/avatar-assets"),
      facebookAppId_("000000000000000"),
      saltPrefix_("tmrk-s4lt"),
      saltSuffix_("k3y-tmrk!") {}

// False means the file could not be read and nothing changed; true does not tell whether a key
// matched. Keys absent from the file keep their present value, and the last line wins for a
// repeated key.
bool DeploymentSettings::loadFromFile(const std::string& path) {
    std::string contents;
    if (!engine::FileUtils::getInstance()->getFileData(path, contents)) return false;
    std::istringstream lines(contents);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();  // files written on other systems
        if (line.empty() || line[0] == '#') continue;
        // The first '=' splits the line, so "facebook_app_id=a=b" gives the value "a=b". Nothing
        // is trimmed: a space before '=' belongs to the key and makes it unknown.
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "web_service_host") webServiceHost_ = value;
        else if (key == "event_log_url") eventLogUrl_ = value;
        else if (key == "avatar_asset_url") avatarAssetUrl_ = value;
        else if (key == "facebook_app_id") facebookAppId_ = value;
        else if (key == "salt_prefix") saltPrefix_ = value;
        else if (key == "salt_suffix") saltSuffix_ = value;
    }
    return true;
}

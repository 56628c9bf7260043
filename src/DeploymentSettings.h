#pragma once

#include <string>

// Values the deployment supplies (web-service host, event-log endpoint, avatar asset URL, the
// social network's application id, the two salt constants). Defaults serve the local servers;
// a "deployment.properties" file among the app's resources, or the host, overrides them.
class DeploymentSettings {
public:
    static DeploymentSettings* sharedManager();

    const std::string& webServiceHost() const { return webServiceHost_; }
    const std::string& eventLogUrl() const { return eventLogUrl_; }
    const std::string& avatarAssetUrl() const { return avatarAssetUrl_; }
    const std::string& facebookAppId() const { return facebookAppId_; }
    const std::string& saltPrefix() const { return saltPrefix_; }
    const std::string& saltSuffix() const { return saltSuffix_; }

    void setWebServiceHost(const std::string& host) { webServiceHost_ = host; }
    // Reads "key=value" lines (keys as the member names in snake case); unknown keys are ignored.
    bool loadFromFile(const std::string& path);

private:
    DeploymentSettings();
    std::string webServiceHost_;
    std::string eventLogUrl_;
    std::string avatarAssetUrl_;
    std::string facebookAppId_;
    std::string saltPrefix_;
    std::string saltSuffix_;
};

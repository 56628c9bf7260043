#pragma once

#include <map>
#include <string>

// Debug keys set by the Java side's debug screen (kept lower-case, empty at every start) and
// the stored log level.
class PokerSettings {
public:
    static PokerSettings* sharedManager();

    void initSettings();
    void initDebugSettings();
    void setDebugKey(const std::string& key, const std::string& value);
    std::string getDebugKey(const std::string& key) const;
    bool getBooleanDebugKey(const std::string& key) const;
    void setLogLevel(int level);
    int getLogLevel() const;

private:
    PokerSettings() = default;
    std::map<std::string, std::string> debugKeys_;
};

#pragma once

#include <map>
#include <mutex>
#include <string>

// Debug keys set by the Java side's debug screen (kept lower-case, empty at every start) and
// the stored log level. The Java side sets keys from its own threads, so the map is guarded.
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
    // In memory and in the store, not yet written to the file.
    void rememberDebugKey(const std::string& key, const std::string& value);
    mutable std::mutex mutex_;
    std::map<std::string, std::string> debugKeys_;
};

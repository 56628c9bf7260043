/*
 * Loads the debug settings from the stored preferences into a lower-case map and keeps the log
 * level in the same store. initDebugSettings and setDebugKey both go through rememberDebugKey and
 * then flush once. Lookups read the map alone, under the mutex, so they find nothing until one of
 * those two has run.
 */
#include "PokerSettings.h"

#include <algorithm>
#include <cctype>

#include "DeploymentSettings.h"
#include "engine/platform/UserDefaults.h"
#include "mflib/MFLog.h"

namespace {

struct DebugSetting {
    const char* key;
    const char* identifier;
    const char* defaultValue;  // null: the web-service host setting
};

constexpr DebugSetting kDebugSettings[] = {
    {"httpserver", "kSettingsDbg_httpServer", nullptr},  {"disablehttps", "kSettingsDbg_disableHTTPS", "no"},
    {"debugdraw", "kSettingsDbg_debugDraw", "no"},       {"protoretry", "kSettingsDbg_protoRetry", "yes"},
    {"cullstate", "kSettingsDbg_cullState", "no"},       {"proxyhttps", "kSettingsDbg_allowProxy", "no"},
    {"badpreaction", "kSettingsDbg_badPreAction", "no"},
};

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

PokerSettings* PokerSettings::sharedManager() {
    static PokerSettings* settings = new PokerSettings();
    return settings;
}

void PokerSettings::initSettings() {}

void PokerSettings::initDebugSettings() {
    auto* store = engine::UserDefaults::getInstance();
    for (const DebugSetting& setting : kDebugSettings) {
        // The later source wins: the built-in default, the value under the plain key, then the
        // value under the prefixed identifier. With nothing stored, "protoretry" becomes "yes"; a
        // "no" under "debugSetting_kSettingsDbg_protoRetry" beats both others.
        std::string value = store->getStringForKey(setting.key, "");
        if (value.empty()) {
            value = setting.defaultValue ? setting.defaultValue : DeploymentSettings::sharedManager()->webServiceHost();
        }
        value = store->getStringForKey(std::string("debugSetting_") + setting.identifier, value);
        rememberDebugKey(setting.key, value);
    }
    // One write for the whole set.
    store->flush();
}

void PokerSettings::setDebugKey(const std::string& key, const std::string& value) {
    rememberDebugKey(key, value);
    engine::UserDefaults::getInstance()->flush();
}

void PokerSettings::rememberDebugKey(const std::string& key, const std::string& value) {
    const std::string lowerKey = lowerCase(key);
    const std::string lowerValue = lowerCase(value);
    engine::UserDefaults::getInstance()->setStringForKey(lowerKey, lowerValue);
    // The lock is taken after the store has been updated and covers just the map, which is what
    // the readers share.
    std::lock_guard<std::mutex> lock(mutex_);
    debugKeys_[lowerKey] = lowerValue;
}

std::string PokerSettings::getDebugKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = debugKeys_.find(key);
    return it == debugKeys_.end() ? std::string() : it->second;
}

bool PokerSettings::getBooleanDebugKey(const std::string& key) const {
    // Values are kept in lower case, so a "YES" that was set counts as true. A missing key, "on"
    // and "true" are all false.
    return getDebugKey(key) == "yes";
}

void PokerSettings::setLogLevel(int level) {
    MFSetLogLevel(level);
    auto* store = engine::UserDefaults::getInstance();
    store->setIntegerForKey("pref.debug_log_level", level);
    store->flush();
}

int PokerSettings::getLogLevel() const {
    const int level = engine::UserDefaults::getInstance()->getIntegerForKey("pref.debug_log_level", 0);
    // A missing entry reads as 0, so it gives 7, as does a negative level.
    return level <= 0 ? 7 : level;
}

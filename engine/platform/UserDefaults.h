#pragma once

#include <map>
#include <string>

namespace engine {

// Typed stored settings (string, integer, boolean), read with a default for a missing key.
// Values live in memory and reach the file in the writable directory on flush().
class UserDefaults {
public:
    static UserDefaults* getInstance();

    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    void setStringForKey(const std::string& key, const std::string& value);
    void setIntegerForKey(const std::string& key, int value);
    void setBoolForKey(const std::string& key, bool value);
    bool hasKey(const std::string& key);

    // Writes every value to the file atomically; false (and logged) when it cannot.
    bool flush();

    // The file lives in FileUtils' writable directory unless set here (tests, hosts).
    void setFilePath(const std::string& path);
    const std::string& getFilePath();
    // Forgets the values in memory and reads the file again on next use.
    void reload();

private:
    enum class Type { String, Integer, Boolean };
    struct Value {
        Type type;
        std::string text;
    };
    void ensureLoaded();
    void load();
    const Value* find(const std::string& key, Type type);

    std::map<std::string, Value> values_;
    std::string filePath_;
    bool loaded_ = false;
};

}  // namespace engine

#pragma once

#include <map>
#include <mutex>
#include <string>

namespace engine {

// Typed stored settings (string, integer, boolean), read with a default for a missing key.
// Values live in memory and reach the file in the writable directory on flush(), written
// atomically and readable by the owner only. A file that cannot be read is moved aside (never
// overwritten) and the defaults serve. Safe to use from several threads.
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

    // Writes every value to the file; false (and logged) when it cannot.
    bool flush();

    // The file lives in FileUtils' writable directory unless set here (tests, hosts); an empty
    // path returns to that default. Values in memory are forgotten and read again on next use.
    void setFilePath(const std::string& path);
    std::string getFilePath();
    // Forgets the values in memory and reads the file again on next use.
    void reload();

private:
    enum class Type { String, Integer, Boolean };
    struct Value {
        Type type;
        std::string text;
    };
    UserDefaults() = default;
    // Everything below runs with mutex_ held.
    const std::string& filePathLocked();
    void forgetValues();
    void ensureLoaded();
    void load();
    static bool parse(const std::string& contents, std::map<std::string, Value>& parsed);
    void setAside(const std::string& path, const char* problem);
    const Value* find(const std::string& key, Type type);
    void store(const std::string& key, Type type, std::string text);

    std::mutex mutex_;
    std::map<std::string, Value> values_;
    std::string filePath_;
    bool loaded_ = false;
    bool writable_ = true;
};

}  // namespace engine

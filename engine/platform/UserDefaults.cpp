#include "engine/platform/UserDefaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

constexpr const char* kFileName = "UserDefaults.txt";
constexpr const char* kHeader = "tamarack-settings 1";

// Keys and values are written escaped so that any byte survives one line per entry.
std::string escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out;
}

bool unescape(const std::string& text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return false;
        switch (text[i]) {
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            default: return false;
        }
    }
    return true;
}

}  // namespace

UserDefaults* UserDefaults::getInstance() {
    static UserDefaults* instance = new UserDefaults();
    return instance;
}

void UserDefaults::setFilePath(const std::string& path) {
    filePath_ = path;
    reload();
}

const std::string& UserDefaults::getFilePath() {
    if (filePath_.empty()) filePath_ = FileUtils::getInstance()->getWritablePath() + kFileName;
    return filePath_;
}

void UserDefaults::reload() {
    values_.clear();
    loaded_ = false;
}

void UserDefaults::ensureLoaded() {
    if (!loaded_) {
        loaded_ = true;
        load();
    }
}

void UserDefaults::load() {
    const std::string& path = getFilePath();
    std::string contents;
    if (!FileUtils::getInstance()->getFileData(path, contents)) return;  // nothing stored yet

    std::map<std::string, Value> parsed;
    bool valid = contents.compare(0, std::string(kHeader).size() + 1, std::string(kHeader) + "\n") == 0;
    std::size_t pos = valid ? std::string(kHeader).size() + 1 : contents.size();
    while (valid && pos < contents.size()) {
        std::size_t end = contents.find('\n', pos);
        if (end == std::string::npos) { valid = false; break; }
        std::string line = contents.substr(pos, end - pos);
        pos = end + 1;
        std::size_t tab = line.find('\t', 2);
        if (line.size() < 3 || line[1] != ' ' || tab == std::string::npos) { valid = false; break; }
        Type type;
        switch (line[0]) {
            case 's': type = Type::String; break;
            case 'i': type = Type::Integer; break;
            case 'b': type = Type::Boolean; break;
            default: valid = false; continue;
        }
        std::string key, value;
        if (!unescape(line.substr(2, tab - 2), key) || !unescape(line.substr(tab + 1), value)) {
            valid = false;
            break;
        }
        parsed[key] = Value{type, value};
    }
    if (!valid) {
        // Keep the unreadable file for inspection; the defaults serve until the next flush.
        const std::string aside = path + ".corrupt";
        std::rename(path.c_str(), aside.c_str());
        log(LogSeverity::Error, "Stored settings file %s is corrupt; kept as %s, defaults used",
            path.c_str(), aside.c_str());
        return;
    }
    values_ = std::move(parsed);
}

const UserDefaults::Value* UserDefaults::find(const std::string& key, Type type) {
    ensureLoaded();
    auto it = values_.find(key);
    return it != values_.end() && it->second.type == type ? &it->second : nullptr;
}

std::string UserDefaults::getStringForKey(const std::string& key, const std::string& defaultValue) {
    const Value* value = find(key, Type::String);
    return value ? value->text : defaultValue;
}

int UserDefaults::getIntegerForKey(const std::string& key, int defaultValue) {
    const Value* value = find(key, Type::Integer);
    return value ? std::atoi(value->text.c_str()) : defaultValue;
}

bool UserDefaults::getBoolForKey(const std::string& key, bool defaultValue) {
    const Value* value = find(key, Type::Boolean);
    return value ? value->text == "1" : defaultValue;
}

void UserDefaults::setStringForKey(const std::string& key, const std::string& value) {
    ensureLoaded();
    values_[key] = Value{Type::String, value};
}

void UserDefaults::setIntegerForKey(const std::string& key, int value) {
    ensureLoaded();
    values_[key] = Value{Type::Integer, std::to_string(value)};
}

void UserDefaults::setBoolForKey(const std::string& key, bool value) {
    ensureLoaded();
    values_[key] = Value{Type::Boolean, value ? "1" : "0"};
}

bool UserDefaults::hasKey(const std::string& key) {
    ensureLoaded();
    return values_.count(key) != 0;
}

bool UserDefaults::flush() {
    ensureLoaded();
    std::string contents = std::string(kHeader) + "\n";
    for (const auto& [key, value] : values_) {
        const char tag = value.type == Type::String ? 's' : value.type == Type::Integer ? 'i' : 'b';
        contents += tag;
        contents += ' ';
        contents += escape(key) + '\t' + escape(value.text) + '\n';
    }
    const std::string& path = getFilePath();
    const std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        log(LogSeverity::Error, "Cannot write stored settings to %s", temp.c_str());
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0;
    std::size_t written = 0;
    while (ok && written < contents.size()) {
        ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n <= 0) ok = false; else written += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        log(LogSeverity::Error, "Cannot write stored settings to %s", path.c_str());
    }
    return ok;
}

}  // namespace engine

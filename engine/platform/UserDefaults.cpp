/*
 * Settings are held in a map that is filled from the file on first use and written back whole by
 * flush. The file is a header line followed by one line per entry: a type letter, a space, the
 * escaped key, a tab and the escaped value. Loading is all or nothing: one bad line rejects the
 * file, which is then renamed out of the way. The public methods take mutex_, which is not
 * recursive, so code already holding it must keep to the private helpers that expect it held.
 */
#include "engine/platform/UserDefaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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
    // Newline and tab are the file's own separators, so they must not appear raw in a key or
    // value; the backslash is doubled to keep the escapes unambiguous.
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

// False for a backslash at the end or an unknown escape; out then holds only the part decoded so
// far.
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

bool isWholeNumber(const std::string& text) {
    // Needs its own check: strtol on an empty text stops at the terminator and would pass as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol reports overflow only through errno and does not reset it on success.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    return *end == '\0' && errno == 0 && value >= INT_MIN && value <= INT_MAX;
}

// A name beside the bad file that holds nothing yet, so an earlier bad file is not lost.
std::string freeAsideName(const std::string& path) {
    std::string candidate = path + ".corrupt";
    // Tries ".corrupt", then ".corrupt.1", ".corrupt.2" and so on until a name is free.
    for (int n = 1; ::access(candidate.c_str(), F_OK) == 0; ++n) {
        candidate = path + ".corrupt." + std::to_string(n);
    }
    return candidate;
}

// Writes a temporary file in the same directory and renames it over the target, so a failure part
// way leaves the previous settings file as it was.
bool writeFileAtomically(const std::string& path, const std::string& contents) {
    const std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The mode given to open counts only when the file is created; this also covers a temporary
    // file left from an earlier run.
    bool ok = ::fchmod(fd, 0600) == 0;
    std::size_t written = 0;
    while (ok && written < contents.size()) {
        // write may take fewer bytes than asked, so the loop goes on from what was written, and an
        // interrupted call is simply repeated.
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else written += static_cast<std::size_t>(n);
    }
    // The data is forced to disk before the rename, so that after a power loss the final name does
    // not stand for contents that never arrived.
    ok = ok && ::fsync(fd) == 0;
    // close comes first in the expression so that the descriptor is released even when an earlier
    // step failed.
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace

UserDefaults* UserDefaults::getInstance() {
    static UserDefaults* instance = new UserDefaults();
    return instance;
}

void UserDefaults::setFilePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    filePath_ = path;
    forgetValues();
}

std::string UserDefaults::getFilePath() {
    std::lock_guard<std::mutex> lock(mutex_);
    return filePathLocked();
}

const std::string& UserDefaults::filePathLocked() {
    // The default is worked out once and then kept; a later change of the writable directory has
    // no effect here until setFilePath is given an empty path.
    if (filePath_.empty()) filePath_ = FileUtils::getInstance()->getWritablePath() + kFileName;
    return filePath_;
}

void UserDefaults::reload() {
    std::lock_guard<std::mutex> lock(mutex_);
    forgetValues();
}

// Values set since the last flush are lost here. Saving is allowed again, since the next load
// decides afresh whether the file blocks it.
void UserDefaults::forgetValues() {
    values_.clear();
    loaded_ = false;
    writable_ = true;
}

void UserDefaults::ensureLoaded() {
    if (loaded_) return;
    // Set before loading, so a failed load also counts and is not repeated on each access.
    loaded_ = true;
    load();
}

// May leave entries in parsed when it returns false, so the caller takes the map over only on
// success.
bool UserDefaults::parse(const std::string& contents, std::map<std::string, Value>& parsed) {
    const std::string header = std::string(kHeader) + "\n";
    if (contents.compare(0, header.size(), header) != 0) return false;
    std::size_t pos = header.size();
    while (pos < contents.size()) {
        const std::size_t end = contents.find('\n', pos);
        // flush ends every entry with a newline, so a last line without one means the file was cut
        // short.
        if (end == std::string::npos) return false;
        const std::string line = contents.substr(pos, end - pos);
        pos = end + 1;
        // The search starts after the type letter and space. Tabs inside a key are escaped, so the
        // first one found is the separator: in "i volume\t7" with a real tab it is at 8, giving
        // the key "volume" and the value "7".
        const std::size_t tab = line.find('\t', 2);
        if (line.size() < 3 || line[1] != ' ' || tab == std::string::npos) return false;
        Type type;
        switch (line[0]) {
            case 's': type = Type::String; break;
            case 'i': type = Type::Integer; break;
            case 'b': type = Type::Boolean; break;
            default: return false;
        }
        std::string key, value;
        if (!unescape(line.substr(2, tab - 2), key) || !unescape(line.substr(tab + 1), value)) return false;
        if (type == Type::Integer && !isWholeNumber(value)) return false;
        if (type == Type::Boolean && value != "0" && value != "1") return false;
        // If a key occurs twice, the later line wins.
        parsed[key] = Value{type, value};
    }
    return true;
}

void UserDefaults::load() {
    const std::string path = filePathLocked();
    std::string contents;
    // errno is examined straight after the call, before anything else can change it.
    if (!FileUtils::readFile(path, contents)) {
        if (errno == ENOENT) return;  // nothing stored yet
        setAside(path, "cannot be read");
        return;
    }
    std::map<std::string, Value> parsed;
    if (!parse(contents, parsed)) {
        setAside(path, "is corrupt");
        return;
    }
    values_ = std::move(parsed);
}

// The defaults serve until the next flush writes a fresh file; the bad one is kept for
// inspection, never overwritten.
void UserDefaults::setAside(const std::string& path, const char* problem) {
    const std::string aside = freeAsideName(path);
    if (std::rename(path.c_str(), aside.c_str()) == 0) {
        log(LogSeverity::Error, "Stored settings file %s %s; kept as %s, defaults used", path.c_str(), problem,
            aside.c_str());
        return;
    }
    log(LogSeverity::Error, "Stored settings file %s %s and cannot be moved aside; defaults used, nothing saved",
        path.c_str(), problem);
    // Makes flush refuse to write, which would otherwise replace the bad file; it lasts until
    // setFilePath or reload.
    writable_ = false;
}

// An entry of another type counts as missing, so the getters return their default for it, though
// hasKey still reports the key. The pointer leads into values_ and is good only while mutex_ stays
// held.
const UserDefaults::Value* UserDefaults::find(const std::string& key, Type type) {
    ensureLoaded();
    auto it = values_.find(key);
    return it != values_.end() && it->second.type == type ? &it->second : nullptr;
}

std::string UserDefaults::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* value = find(key, Type::String);
    return value ? value->text : defaultValue;
}

int UserDefaults::getIntegerForKey(const std::string& key, int defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* value = find(key, Type::Integer);
    // The text came from std::to_string or passed isWholeNumber, so it fits an int.
    return value ? std::atoi(value->text.c_str()) : defaultValue;
}

bool UserDefaults::getBoolForKey(const std::string& key, bool defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* value = find(key, Type::Boolean);
    return value ? value->text == "1" : defaultValue;
}

// Takes mutex_ itself, so it must be called without it. An existing entry is replaced together
// with its type.
void UserDefaults::store(const std::string& key, Type type, std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Loading must come before the change, because load replaces the whole map.
    ensureLoaded();
    values_[key] = Value{type, std::move(text)};
}

void UserDefaults::setStringForKey(const std::string& key, const std::string& value) {
    store(key, Type::String, value);
}

void UserDefaults::setIntegerForKey(const std::string& key, int value) {
    store(key, Type::Integer, std::to_string(value));
}

void UserDefaults::setBoolForKey(const std::string& key, bool value) {
    store(key, Type::Boolean, value ? "1" : "0");
}

bool UserDefaults::hasKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    return values_.count(key) != 0;
}

bool UserDefaults::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Without this, a flush before any other access would replace the stored settings with an
    // empty set.
    ensureLoaded();
    const std::string& path = filePathLocked();
    if (!writable_) {
        log(LogSeverity::Error, "Stored settings not written: %s could not be moved aside", path.c_str());
        return false;
    }
    std::string contents = std::string(kHeader) + "\n";
    for (const auto& [key, value] : values_) {
        const char tag = value.type == Type::String ? 's' : value.type == Type::Integer ? 'i' : 'b';
        contents += tag;
        contents += ' ';
        contents += escape(key) + '\t' + escape(value.text) + '\n';
    }
    if (!writeFileAtomically(path, contents)) {
        log(LogSeverity::Error, "Cannot write stored settings to %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine

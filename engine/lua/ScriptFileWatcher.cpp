/*
 * Finds changed script files by comparing two directory scans. scan() maps file names to their
 * time and size; poll() reports the names whose stamp is new or different, then keeps the new map
 * for the next comparison. A file that disappears is not reported, just forgotten, and counts as
 * added if it returns.
 */
#include "engine/lua/ScriptFileWatcher.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Bounds one scan, so a directory tree that is far larger than a game's scripts cannot stall frames.
constexpr std::size_t kMaxFiles = 4096;

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

ScriptFileWatcher::ScriptFileWatcher(std::string root, std::string subdirectory, std::string extension)
    : root_(std::move(root)), subdirectory_(std::move(subdirectory)), extension_(std::move(extension)) {}

std::map<std::string, ScriptFileWatcher::Stamp> ScriptFileWatcher::scan() const {
    std::map<std::string, Stamp> found;
    std::error_code error;
    const fs::path base(root_);
    fs::recursive_directory_iterator it(base / subdirectory_, error), end;
    for (; !error && it != end && found.size() < kMaxFiles; it.increment(error)) {
        // Kept apart from `error`, which ends the loop: trouble with one file must not stop the
        // walk.
        std::error_code fileError;
        if (!it->is_regular_file(fileError) || fileError) continue;
        // Relative to the root and with forward slashes on all platforms, the form
        // ScriptReloader::moduleNameOf takes.
        const std::string name = it->path().lexically_relative(base).generic_string();
        if (!endsWith(name, extension_)) continue;
        Stamp stamp;
        stamp.modified = static_cast<std::int64_t>(it->last_write_time(fileError).time_since_epoch().count());
        stamp.size = it->file_size(fileError);
        if (!fileError) found[name] = stamp;
    }
    return found;
}

std::vector<std::string> ScriptFileWatcher::poll() {
    std::map<std::string, Stamp> now = scan();
    std::vector<std::string> changed;
    // Without this test the first poll would compare with an empty known_ and report all it found.
    if (scanned_) {
        for (const auto& [name, stamp] : now) {
            const auto before = known_.find(name);
            if (before == known_.end() || before->second != stamp) changed.push_back(name);
        }
    }
    known_ = std::move(now);
    scanned_ = true;
    return changed;
}

}  // namespace engine

#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

// Notices script files that changed on disk by polling their modification times: cheap enough
// to run every few frames, and it needs no thread or platform service.
class ScriptFileWatcher {
public:
    // Watches the files ending in `extension` under `root`/`subdirectory`; the changes are named
    // relative to `root` ("lua/screens/table.lua").
    ScriptFileWatcher(std::string root, std::string subdirectory, std::string extension = ".lua");

    // The files written or added since the last poll, in name order. The first poll only notes
    // what is there. A file being replaced may be seen half written: its loader reports that, and
    // the next write is seen again.
    std::vector<std::string> poll();

private:
    struct Stamp {
        std::int64_t modified = 0;
        std::uintmax_t size = 0;
        bool operator!=(const Stamp& other) const { return modified != other.modified || size != other.size; }
    };
    std::map<std::string, Stamp> scan() const;

    std::string root_;
    std::string subdirectory_;
    std::string extension_;
    std::map<std::string, Stamp> known_;
    bool scanned_ = false;
};

}  // namespace engine

/*
 * Turns resource names into paths by probing the disk, reads whole files, and holds the directory
 * for writable data. Name lookups run through fullPathForFilename, which checks the search paths
 * and root afresh on each call, so a change to either takes effect at once.
 */
#include "engine/platform/FileUtils.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

std::string withTrailingSlash(std::string path) {
    // An empty path stays empty; a slash here would turn a relative name into one at the
    // filesystem root.
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return withTrailingSlash(dir) + name;
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void makeDirectories(const std::string& path) {
    // Makes parents first: "/a/b" makes "/a", then "/a/b". Starting at 1 skips a leading slash.
    // Results are ignored because mkdir also fails for directories that already exist, so a real
    // failure goes unreported here.
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            ::mkdir(path.substr(0, pos).c_str(), 0700);
        }
    }
}

std::string defaultWritablePath() {
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "/tmp") + "/.local/share/tamarack/";
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils* instance = new FileUtils();
    return instance;
}

FileUtils::FileUtils() : writablePath_(defaultWritablePath()) {}

void FileUtils::setResourceRoot(const std::string& root) {
    resourceRoot_ = root;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_ = paths;
}

void FileUtils::addSearchPath(const std::string& path) {
    searchPaths_.push_back(path);
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return filename;
    // Absolute names come back without a check that the file exists.
    if (filename[0] == '/') return filename;
    for (const std::string& dir : searchPaths_) {
        // With root "assets", the search path "ui" probes "assets/ui/a.png", while "/ui" probes
        // "/ui/a.png".
        std::string base = !dir.empty() && dir[0] == '/' ? dir : joinPath(resourceRoot_, dir);
        std::string candidate = joinPath(base, filename);
        if (isRegularFile(candidate)) return candidate;
    }
    std::string candidate = joinPath(resourceRoot_, filename);
    if (isRegularFile(candidate)) return candidate;
    return filename;
}

bool FileUtils::isFileExist(const std::string& path) const {
    return isRegularFile(fullPathForFilename(path));
}

bool FileUtils::getFileData(const std::string& path, std::string& contents) const {
    return readFile(fullPathForFilename(path), contents);
}

bool FileUtils::readFile(const std::string& path, std::string& contents) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    // Reached only once the file is open, so a failed open leaves the caller's string as it was.
    contents.clear();
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents.append(buffer, n);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    // Set after fclose, which may itself change errno.
    if (!ok) errno = EIO;
    return ok;
}

std::string FileUtils::getStringFromFile(const std::string& path) const {
    std::string contents;
    // A failed read gives an empty string or, if it broke off, the part read so far.
    getFileData(path, contents);
    return contents;
}

void FileUtils::setWritablePath(const std::string& path) {
    if (path.empty()) {
        writablePath_ = defaultWritablePath();  // made by whoever first writes there
        return;
    }
    writablePath_ = withTrailingSlash(path);
    // The final slash is dropped so that the last directory is not attempted twice.
    makeDirectories(writablePath_.substr(0, writablePath_.size() - 1));
}

}  // namespace engine

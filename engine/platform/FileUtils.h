#pragma once

#include <string>
#include <vector>

namespace engine {

// Resource lookup over search paths below a resource root, and the writable directory.
class FileUtils {
public:
    static FileUtils* getInstance();

    // Relative resource lookups start here (the app's assets); default the working directory.
    void setResourceRoot(const std::string& root);
    const std::string& getResourceRoot() const { return resourceRoot_; }
    // Directories (relative to the resource root, or absolute) tried in order before the root.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // The full path of a resource, or the name unchanged when no file is found.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& path) const;
    // Reads a whole file (full path or resource name); false when it cannot be read.
    bool getFileData(const std::string& path, std::string& contents) const;
    std::string getStringFromFile(const std::string& path) const;
    // Reads the file at exactly `path`, with no lookup; false when it cannot be read, errno
    // telling why (ENOENT when there is none, EIO when reading broke off).
    static bool readFile(const std::string& path, std::string& contents);

    // The writable directory, always ending in "/"; created when set. An empty path gives back
    // the default, ~/.local/share/tamarack/.
    void setWritablePath(const std::string& path);
    const std::string& getWritablePath() const { return writablePath_; }

private:
    FileUtils();
    std::string resourceRoot_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
};

}  // namespace engine

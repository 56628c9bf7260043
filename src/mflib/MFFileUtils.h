#pragma once

#include <functional>
#include <string>

// Paths and directories for the widget library, the avatar cache and the script API.
// None of them reports an error: callers find out when they use the path.
class MFFileUtils {
public:
    // The engine's writable directory, ending in "/".
    static std::string getAppWriteablePath();
    // True when the file can be opened for reading.
    static bool fileExistsAtPath(const std::string& path);
    // base + "/" + component, without doubling a "/" that ends base.
    static std::string stringByAppendingPathComponent(const std::string& base, const std::string& component);
    // Owner-only permissions (0700); an existing directory is left as it is.
    static void createDirectory(const std::string& path);
    // The Java side's temporary directory; empty when it cannot tell.
    static std::string getTemporaryPath();

    // Where getTemporaryPath asks: the JNI layer's call, installed by the shell at start.
    using TemporaryPathSource = std::function<std::string()>;
    static void setTemporaryPathSource(TemporaryPathSource source);
};

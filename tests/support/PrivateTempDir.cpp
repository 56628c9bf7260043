// Every test process gets a temporary directory of its own: ctest runs tests in parallel
// processes, and fixed file names under a shared /tmp would let them overwrite each other.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct PrivateTempDir {
    std::string path;
    pid_t owner = 0;

    PrivateTempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tamarack-test-XXXXXX";
        if (!mkdtemp(pattern.data())) return;  // gtest falls back to the shared directory
        path = pattern;
        owner = getpid();
        setenv("TEST_TMPDIR", path.c_str(), 1);
    }

    // Only the process that made it removes it: forked children of crash tests exit too.
    ~PrivateTempDir() {
        if (path.empty() || getpid() != owner) return;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const PrivateTempDir privateTempDir;

}  // namespace

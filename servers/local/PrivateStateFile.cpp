/*
 * Reads a whole file into a string and replaces a file so that readers see either the old or the
 * new content. A write goes to a temporary file first, which is flushed, closed and only then
 * renamed over the target; the directory is flushed last. Errors come back as text built from
 * errno.
 */
#include "PrivateStateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace localserver {

namespace PrivateStateFile {

namespace {

std::string systemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// write may take only part of the text, so the loop goes on from the first unwritten byte; a call
// interrupted by a signal is repeated.
bool writeAll(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        written += static_cast<size_t>(count);
    }
    return true;
}

}  // namespace

// Appends to text, so the caller passes an empty string. A missing file is a status of its own and
// sets no error.
ReadStatus read(const std::string& path, std::string& text, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return ReadStatus::Missing;
        }
        error = systemError("cannot open", path);
        return ReadStatus::Failed;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            // The message is built before close, which could change errno.
            error = systemError("cannot read", path);
            ::close(fd);
            return ReadStatus::Failed;
        }
        if (count == 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(count));
    }
    ::close(fd);
    return ReadStatus::Read;
}

bool writeAtomically(const std::string& directory, const std::string& path, const std::string& text,
                     std::string& error) {
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        error = systemError("cannot create", directory);
        return false;
    }
    // The temporary file lies beside the target because rename cannot cross file systems. mkostemp
    // replaces the six X characters in place.
    std::string temporary = path + ".XXXXXX";
    // mkstemp creates the file for its owner only.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = systemError("cannot create a file in", directory);
        return false;
    }
    bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    if (!written) {
        error = systemError("cannot write", temporary);
    }
    // close runs even after a failed write, so the descriptor is not leaked, but the first error
    // message is kept.
    if (::close(fd) != 0 && written) {
        error = systemError("cannot write", temporary);
        written = false;
    }
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        if (written) {
            error = systemError("cannot replace", path);
        }
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk only with its directory.
    const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace PrivateStateFile

}  // namespace localserver

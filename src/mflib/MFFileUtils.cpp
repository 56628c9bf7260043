#include "mflib/MFFileUtils.h"

#include <sys/stat.h>

#include <cstdio>

#include "engine/platform/FileUtils.h"

std::string MFFileUtils::getAppWriteablePath() {
    return engine::FileUtils::getInstance()->getWritablePath();
}

bool MFFileUtils::fileExistsAtPath(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return false;
    std::fclose(file);
    return true;
}

// An empty base gives "/name", an absolute path.
std::string MFFileUtils::stringByAppendingPathComponent(const std::string& base, const std::string& component) {
    if (!base.empty() && base.back() == '/') return base + component;
    return base + "/" + component;
}

void MFFileUtils::createDirectory(const std::string& path) {
    // mkdir makes the last component only, so the parent has to exist already.
    mkdir(path.c_str(), 0700);
}

namespace {

MFFileUtils::TemporaryPathSource& temporaryPathSource() {
    static MFFileUtils::TemporaryPathSource source;
    return source;
}

}  // namespace

std::string MFFileUtils::getTemporaryPath() {
    const TemporaryPathSource& source = temporaryPathSource();
    return source ? source() : std::string();
}

void MFFileUtils::setTemporaryPathSource(TemporaryPathSource source) {
    temporaryPathSource() = std::move(source);
}

#pragma once

// Avatar files for the tests: a small Flump library and its atlas images, written where a test
// wants them (the shipped resources, the download cache, or as the body of an answer), and a
// resource root and writable directory of the test's own, restored afterwards.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "mflib/MFFileUtils.h"
#include "support/RecordedHttpRequests.h"

namespace avatartest {

inline std::string symbolFor(int id) {
    return "Avatar" + std::to_string(id) + "_head";
}
inline std::string atlasName(int index) {
    return "atlas" + std::to_string(index) + ".png";
}

// A library with `atlases` atlas images; atlas i holds the symbol Avatar<id>_part<i>, atlas 0
// also the head (rect 2,0,4,4 with origin 2,1).
inline std::string libraryJson(int id, int atlases = 1) {
    std::string text = "{\"textureGroups\":[{\"atlases\":[";
    for (int i = 0; i < atlases; ++i) {
        if (i) text += ",";
        text += "{\"file\":\"" + atlasName(i) + "\",\"textures\":[";
        if (i == 0) text += "{\"symbol\":\"" + symbolFor(id) + "\",\"rect\":[2,0,4,4],\"origin\":[2,1]},";
        text += "{\"symbol\":\"Avatar" + std::to_string(id) + "_part" + std::to_string(i) +
                "\",\"rect\":[0,0,8,8],\"offset\":[-4,-4]}]}";
    }
    return text + "]}]}";
}

inline std::string pngBytes(std::uint8_t shade, int width = 8, int height = 8) {
    const std::string path = ::testing::TempDir() + "avatar-png-scratch.png";
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4), shade);
    EXPECT_TRUE(engine::Image(width, height, pixels).saveToPng(path));
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline bool fileExists(const std::string& path) {
    return MFFileUtils::fileExistsAtPath(path);
}

// Writes the library and atlases of an avatar into `folder` (made if needed).
inline void writeAvatar(const std::string& folder, int id, int atlases = 1) {
    MFFileUtils::createDirectory(folder);
    writeFile(folder + "/library.json", libraryJson(id, atlases));
    for (int i = 0; i < atlases; ++i)
        writeFile(folder + "/" + atlasName(i), pngBytes(static_cast<std::uint8_t>(40 + i)));
}

// Runs frames until the background image loads have all called back.
inline void finishImageLoads() {
    for (int i = 0; i < 500 && engine::TextureCache::getInstance()->pendingAsyncCount() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        RecordedHttpRequests::runFrames(1);
    }
    RecordedHttpRequests::runFrames(1);
}

// A resource root (with the placeholder image) and a writable directory of the test's own.
class AvatarDirectories {
public:
    AvatarDirectories() {
        files_ = engine::FileUtils::getInstance();
        savedRoot_ = files_->getResourceRoot();
        savedSearchPaths_ = files_->getSearchPaths();
        savedWritable_ = files_->getWritablePath();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = ::testing::TempDir() + "avatars-" + info->test_suite_name() + "-" + info->name();
        MFFileUtils::createDirectory(root_);
        MFFileUtils::createDirectory(assets());
        MFFileUtils::createDirectory(assets() + "/images");
        MFFileUtils::createDirectory(assets() + "/flump");
        writeFile(assets() + "/images/transparentPixel.png", pngBytes(0, 1, 1));
        files_->setResourceRoot(assets());
        files_->setSearchPaths({});
        files_->setWritablePath(root_ + "/data");
    }
    ~AvatarDirectories() {
        engine::AutoreleasePool::shared().drain();
        engine::TextureCache::getInstance()->removeUnusedTextures();
        files_->setWritablePath(savedWritable_);
        files_->setSearchPaths(savedSearchPaths_);
        files_->setResourceRoot(savedRoot_);
    }
    AvatarDirectories(const AvatarDirectories&) = delete;
    AvatarDirectories& operator=(const AvatarDirectories&) = delete;

    std::string assets() const { return root_ + "/assets"; }
    std::string shippedFolder(int id) const { return assets() + "/flump/Avatar" + std::to_string(id); }
    std::string cacheFolder(int id) const { return files_->getWritablePath() + "Avatars/Avatar" + std::to_string(id); }
    const std::string& root() const { return root_; }

private:
    engine::FileUtils* files_ = nullptr;
    std::string savedRoot_;
    std::vector<std::string> savedSearchPaths_;
    std::string savedWritable_;
    std::string root_;
};

}  // namespace avatartest

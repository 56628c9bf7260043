/*
 * Creates autoreleased sprites from image files or sprite frames and draws them in one or two
 * passes. The factories share a helper that gives up a sprite whose initialisation failed; the
 * file factory then also deletes the unusable image if it lies in the download cache. Drawing runs
 * the engine's pass first and, when the second pass is on, repeats it with the stored blend
 * function and colour before putting the sprite's own values back.
 */
#include "mflib/MFSprite.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "engine/scene/SpriteFrameCache.h"
#include "mflib/MFFileUtils.h"
#include "mflib/MFLog.h"

namespace {

constexpr const char* kDownloadCacheFolder = "Avatars";

// The new sprite's first reference is held here: failure releases it at once, success passes it to
// the autorelease pool, so a caller that keeps the sprite must retain it.
template <typename Init>
MFSprite* makeSprite(Init init) {
    auto* sprite = new MFSprite();
    if (!init(sprite)) {
        sprite->release();
        return nullptr;
    }
    return static_cast<MFSprite*>(sprite->autorelease());
}

// Resolves links and ".."; realpath fails for a path that does not exist, which gives the empty
// string.
std::string canonical(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

}  // namespace

// Only downloaded files may be thrown away: a script's path or a shipped asset never is.
bool MFSprite::liesInDownloadCache(const std::string& path) {
    const std::string cache = canonical(
        MFFileUtils::stringByAppendingPathComponent(MFFileUtils::getAppWriteablePath(), kDownloadCacheFolder));
    const std::size_t slash = path.find_last_of('/');
    if (cache.empty() || slash == std::string::npos) return false;
    // Only the folder is resolved, so a link is judged by where it lies, not by its target.
    const std::string folder = canonical(path.substr(0, slash == 0 ? 1 : slash));
    // The added slash keeps a sibling folder such as "Avatars2" from passing as "Avatars".
    return !folder.empty() && (folder == cache || folder.compare(0, cache.size() + 1, cache + "/") == 0);
}

void MFSprite::removeBrokenImage(const std::string& path) {
    if (path.empty()) return;
    struct stat info {};
    // lstat examines a link itself, so a dangling one is still found and can be removed.
    if (lstat(path.c_str(), &info) != 0) {
        MFLog(kLogError, __FILE__, __LINE__, "Could not remove file=%s errno=%d", path.c_str(), errno);
        return;
    }
    if (!liesInDownloadCache(path)) {
        MFLog(kLogError, __FILE__, __LINE__, "Could not remove file=%s errno=%d", path.c_str(), EPERM);
        return;
    }
    if (std::remove(path.c_str()) != 0) {
        MFLog(kLogError, __FILE__, __LINE__, "Could not remove file=%s errno=%d", path.c_str(), errno);
    }
}

MFSprite* MFSprite::spriteWithFile(const char* path) {
    const std::string file = path ? path : "";
    MFSprite* sprite = makeSprite([&](MFSprite* s) { return !file.empty() && s->initWithFile(file); });
    // A null path was turned into an empty one, which fails without a load and leaves nothing to
    // remove.
    if (!sprite) removeBrokenImage(file);
    return sprite;
}

MFSprite* MFSprite::spriteWithSpriteFrameName(const char* name) {
    if (!name) return nullptr;
    return spriteWithSpriteFrame(engine::SpriteFrameCache::getInstance()->spriteFrameByName(name));
}

MFSprite* MFSprite::spriteWithSpriteFrame(engine::SpriteFrame* frame) {
    return makeSprite([&](MFSprite* s) { return s->initWithSpriteFrame(frame); });
}

MFSprite::MFSprite() = default;

bool MFSprite::getSecondPass() {
    return secondPass_;
}

void MFSprite::setSecondPass(bool secondPass) {
    secondPass_ = secondPass;
}

int MFSprite::getSecondPassBlendSrc() {
    return secondPassBlendSrc_;
}

void MFSprite::setSecondPassBlendSrc(int blendSrc) {
    secondPassBlendSrc_ = blendSrc;
}

int MFSprite::getSecondPassBlendDst() {
    return secondPassBlendDst_;
}

void MFSprite::setSecondPassBlendDst(int blendDst) {
    secondPassBlendDst_ = blendDst;
}

engine::Color4B MFSprite::getSecondPassColor() {
    return secondPassColor_;
}

void MFSprite::setSecondPassColor(engine::Color4B color) {
    secondPassColor_ = color;
}

std::string MFSprite::getUserInfoString() const {
    return userInfoString_;
}

void MFSprite::setUserInfoString(std::string userInfo) {
    userInfoString_ = std::move(userInfo);
}

void MFSprite::draw() {
    engine::Sprite::draw();
    if (secondPass_) drawSecondPass();
}

void MFSprite::drawSecondPass() {
    const engine::BlendFunc savedBlend = getBlendFunc();
    engine::Color4B savedColors[4];
    for (int corner = 0; corner < 4; ++corner) {
        savedColors[corner] = getVertexColor(corner);
        setVertexColor(corner, secondPassColor_);
    }
    setBlendFunc(engine::BlendFunc{secondPassBlendSrc_, secondPassBlendDst_});
    // Called by its class name, because the overriding draw would enter this method again without
    // end.
    engine::Sprite::draw();
    setBlendFunc(savedBlend);
    for (int corner = 0; corner < 4; ++corner) setVertexColor(corner, savedColors[corner]);
}

std::string MFSprite::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<MFSprite | Tag = %d>", getTag());
    return text;
}

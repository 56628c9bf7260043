#include "mflib/MFAvatarSprite.h"

#include <utility>

#include <cerrno>
#include <cstdio>
#include <new>

#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/MenuItemSprite.h"
#include "mflib/MFLog.h"

const char* const MFAvatarSprite::DEFAULT_PLACEHOLDER_FILENAME = "images/transparentPixel.png";
const char* const MFAvatarSprite::SUCCESS_RESULT_RESPONSE = "{\"result\":\"success\"}";

MFAvatarSprite* MFAvatarSprite::create(const char* path, const char* symbolName,
                                       engine::SharedScriptFunction luaHandler, const engine::Rect& rect,
                                       const engine::Point& origin, bool overrideAnchorPoint) {
    auto* sprite = new (std::nothrow) MFAvatarSprite();
    if (!sprite) return nullptr;
    sprite->autorelease();
    sprite->luaHandler = std::move(luaHandler);
    sprite->rect = rect;
    sprite->origin = origin;
    sprite->m_overrideAnchorPoint = overrideAnchorPoint;
    sprite->symbolName = symbolName ? symbolName : "";
    sprite->path = path ? path : "";
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    if (engine::Texture2D* cached = cache->textureForKey(sprite->path)) {
        sprite->initWithTexture(cached);
        sprite->showTexture(cached, true);
        return sprite;
    }
    // Without its placeholder image the sprite is still a valid, empty one until the atlas comes.
    if (!sprite->initWithFile(DEFAULT_PLACEHOLDER_FILENAME)) sprite->init();
    cache->addImageAsync(sprite->path, sprite, callfuncO_selector(MFAvatarSprite::textureLoadCallback));
    return sprite;
}

MFAvatarSprite* MFAvatarSprite::create(const char* symbolName, engine::SharedScriptFunction luaHandler,
                                       bool overrideAnchorPoint) {
    auto* sprite = new (std::nothrow) MFAvatarSprite();
    if (!sprite) return nullptr;
    if (!sprite->initWithFile(DEFAULT_PLACEHOLDER_FILENAME)) {
        MFLog(kLogError, __FILE__, __LINE__, "Could not init with path=%s", DEFAULT_PLACEHOLDER_FILENAME);
        sprite->release();
        return nullptr;
    }
    sprite->symbolName = symbolName ? symbolName : "";
    sprite->luaHandler = std::move(luaHandler);
    sprite->m_overrideAnchorPoint = overrideAnchorPoint;
    sprite->autorelease();
    return sprite;
}

// The new rectangle and origin are stored right away but take effect only when textureLoadCallback
// shows the image.
void MFAvatarSprite::loadTexture(const std::string& newPath, const engine::Rect& newRect,
                                 const engine::Point& newOrigin) {
    path = newPath;
    rect = newRect;
    origin = newOrigin;
    engine::TextureCache::getInstance()->addImageAsync(path, this,
                                                       callfuncO_selector(MFAvatarSprite::textureLoadCallback));
}

void MFAvatarSprite::textureLoadCallback(engine::Ref* loaded) {
    auto* texture = dynamic_cast<engine::Texture2D*>(loaded);
    if (!texture) {
        removeUnloadableFile();
        MFLog(kLogError, __FILE__, __LINE__, "NULL texture for filename=%s", path.c_str());
        return;
    }
    showTexture(texture, m_overrideAnchorPoint);
}

// The texture is set first because a zero rectangle is measured from it. updateParent follows the
// anchor step since it resets the sprite's own anchor inside a menu item, and the script hears
// last, when size and anchor are settled.
void MFAvatarSprite::showTexture(engine::Texture2D* texture, bool alwaysAnchor) {
    texture->setAliasTexParameters();
    setTexture(texture);
    updateLocalTextureRect();
    if (alwaysAnchor) updateAnchorPoint();
    updateParent();
    fireLuaCallback();
}

// A damaged download is thrown away so it is fetched again; the app's own resources, and
// anything else outside the download cache, are never touched.
void MFAvatarSprite::removeUnloadableFile() const {
    if (path.empty()) return;
    const std::string fullPath = engine::FileUtils::getInstance()->fullPathForFilename(path);
    if (!liesInDownloadCache(fullPath)) {
        MFLog(kLogError, __FILE__, __LINE__, "Could not remove file=%s, errno=%d", fullPath.c_str(), EPERM);
        return;
    }
    if (std::remove(fullPath.c_str()) != 0) {
        MFLog(kLogError, __FILE__, __LINE__, "Could not remove file=%s, errno=%d", fullPath.c_str(), errno);
    }
}

// A zero rectangle shows the whole texture. Without a texture there is nothing to measure and the
// rectangle is used as it stands.
void MFAvatarSprite::updateLocalTextureRect() {
    engine::Texture2D* texture = getTexture();
    if (!rect.isZero() || !texture) {
        setTextureRect(rect);
        return;
    }
    setTextureRect(engine::Rect(engine::Point(), texture->getContentSize()));
}

// Turns the origin into a fraction of the rectangle. The origin's y counts from the top and the
// anchor's from the bottom, hence the subtraction: origin (30, 20) in a 120 by 80 rectangle gives
// the anchor (0.25, 0.75).
void MFAvatarSprite::updateAnchorPoint(engine::Node* node) {
    // A zero-sized rectangle has no origin to speak of.
    if (!node || rect.size.width == 0 || rect.size.height == 0) return;
    node->setAnchorPoint(engine::Point(origin.x / rect.size.width, 1.0f - origin.y / rect.size.height));
}

void MFAvatarSprite::updateParent() {
    auto* item = dynamic_cast<engine::MenuItemSprite*>(getParent());
    if (!item) return;
    setAnchorPoint(engine::Point(0.0f, 0.0f));
    item->setContentSize(getContentSize());
    if (m_overrideAnchorPoint) updateAnchorPoint(item);
    MFLog(kLogInfo, __FILE__, __LINE__, "MFAvatarSprite::updateParent size=[%f %f] m_overrideAnchorPoint=%s",
          static_cast<double>(getContentSize().width), static_cast<double>(getContentSize().height),
          m_overrideAnchorPoint ? "true" : "false");
}

void MFAvatarSprite::fireLuaCallback() {
    const engine::SharedScriptFunction handler = std::move(luaHandler);
    if (handler) handler->call(SUCCESS_RESULT_RESPONSE);
}

#include "mflib/MFAsyncLoadSprite.h"

#include <cstdio>
#include <new>

#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/RefPtr.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/MenuItemSprite.h"

// The text handed to the script function on each call, so a handler can tell that the result came
// from a background load.
const char* const MFAsyncLoadSprite::ASYNC_RESULT_RESPONSE = "async";

namespace {

// Image path -> the sprites waiting for it; an entry lives only while its load is pending.
engine::Dictionary* asyncSpritesAwaitingLoad() {
    // Built on the first call and retained once, with no matching release, so the waiting lists
    // stay reachable between loads.
    static engine::Dictionary* _asyncSpritesAwaitingLoad = [] {
        engine::Dictionary* dictionary = engine::Dictionary::create();
        dictionary->retain();
        return dictionary;
    }();
    return _asyncSpritesAwaitingLoad;
}

// A zero rectangle means "the whole image": with a 128 by 64 texture it becomes (0, 0, 128, 64). A
// rectangle with a value in it is passed through, and so is a zero one when there is no texture to
// measure.
engine::Rect wholeTextureWhenZero(const engine::Rect& rect, engine::Texture2D* texture) {
    if (!rect.isZero() || !texture) return rect;
    return engine::Rect(engine::Point(), texture->getContentSize());
}

}  // namespace

MFAsyncLoadSprite* MFAsyncLoadSprite::initAsyncWithFileAndRect(const char* path, const engine::Rect& rect,
                                                               engine::Texture2D* placeholderTexture,
                                                               const engine::Rect& placeholderRect, int luaHandler) {
    auto* sprite = new (std::nothrow) MFAsyncLoadSprite();
    if (!sprite) return nullptr;
    sprite->autorelease();
    sprite->luaHandler = engine::ScriptFunction(luaHandler);
    sprite->path = path ? path : "";
    sprite->localRect = rect;
    engine::Texture2D* texture = engine::TextureCache::getInstance()->textureForKey(sprite->path);
    engine::Rect shown = rect;
    if (texture) {
        shown = wholeTextureWhenZero(rect, texture);
    } else {
        sprite->loadedAsync = true;
        texture = placeholderTexture;
        shown = wholeTextureWhenZero(placeholderRect, placeholderTexture);
    }
    sprite->initWithTexture(texture, shown);
    if (sprite->loadedAsync) sprite->startOrJoinLoad();
    return sprite;
}

MFAsyncLoadSprite* MFAsyncLoadSprite::initAsyncWithFileAndRect(const char* path, const engine::Rect& rect,
                                                               engine::Texture2D* placeholderTexture,
                                                               const engine::Rect& placeholderRect) {
    return initAsyncWithFileAndRect(path, rect, placeholderTexture, placeholderRect, 0);
}

MFAsyncLoadSprite* MFAsyncLoadSprite::initAsyncWithFileAndRect(const char* path, const engine::Rect& rect,
                                                               engine::Texture2D* placeholderTexture, int luaHandler) {
    return initAsyncWithFileAndRect(path, rect, placeholderTexture, engine::Rect(), luaHandler);
}

MFAsyncLoadSprite* MFAsyncLoadSprite::initAsyncWithFileAndRect(const char* path, const engine::Rect& rect,
                                                               engine::Texture2D* placeholderTexture) {
    return initAsyncWithFileAndRect(path, rect, placeholderTexture, engine::Rect(), 0);
}

MFAsyncLoadSprite* MFAsyncLoadSprite::initAsyncWithFile(const char* path, engine::Texture2D* placeholderTexture) {
    return initAsyncWithFileAndRect(path, engine::Rect(), placeholderTexture, engine::Rect(), 0);
}

MFAsyncLoadSprite* MFAsyncLoadSprite::initAsyncWithFile(const char* path, engine::Texture2D* placeholderTexture,
                                                        int luaHandler) {
    return initAsyncWithFileAndRect(path, engine::Rect(), placeholderTexture, engine::Rect(), luaHandler);
}

// The first sprite for a path starts the load; later ones join its waiting list.
void MFAsyncLoadSprite::startOrJoinLoad() {
    engine::Dictionary* awaiting = asyncSpritesAwaitingLoad();
    if (auto* waiting = dynamic_cast<engine::Array*>(awaiting->objectForKey(path))) {
        waiting->addObject(this);
        return;
    }
    engine::Array* waiting = engine::Array::create();
    waiting->addObject(this);
    // The list is registered before the load is requested, because textureLoadCallback delivers
    // nothing when it finds no entry for the path.
    awaiting->setObject(waiting, path);
    engine::TextureCache::getInstance()->addImageAsync(path, this,
                                                       callfuncO_selector(MFAsyncLoadSprite::textureLoadCallback));
}

void MFAsyncLoadSprite::textureLoadCallback(engine::Ref* loaded) {
    auto* texture = dynamic_cast<engine::Texture2D*>(loaded);
    engine::Dictionary* awaiting = asyncSpritesAwaitingLoad();
    // Kept alive through the loop: a script callback may start a new load for the same path.
    engine::RefPtr<engine::Array> waiting(dynamic_cast<engine::Array*>(awaiting->objectForKey(path)));
    if (!waiting) return;
    // Taken out before the outcome is looked at. If the entry stayed after a failure, later
    // sprites would join a list that no load serves, instead of starting a load of their own.
    awaiting->removeObjectForKey(path);
    // A failed load forgets its waiting sprites (they keep their placeholders), so the file
    // can be asked for again later.
    if (!texture) return;
    for (std::size_t i = 0; i < waiting->count(); ++i) {
        auto* sprite = static_cast<MFAsyncLoadSprite*>(waiting->objectAtIndex(i));
        // The order matters: the rectangle may be measured from the new texture, and the script is
        // told last, when the sprite has its final size.
        sprite->setTexture(texture);
        sprite->setLocalTextureRect();
        sprite->fireLuaCallback();
    }
    waiting->removeAllObjects();
}

// Applies the rectangle asked for at creation to the current texture. A menu item holding the
// sprite takes over the new size, since it was sized for the placeholder.
void MFAsyncLoadSprite::setLocalTextureRect() {
    setTextureRect(wholeTextureWhenZero(localRect, getTexture()));
    if (auto* item = dynamic_cast<engine::MenuItemSprite*>(getParent())) item->setContentSize(getContentSize());
}

void MFAsyncLoadSprite::fireLuaCallback() {
    luaHandler.call(ASYNC_RESULT_RESPONSE);
}

std::string MFAsyncLoadSprite::description() const {
    char text[64];
    std::snprintf(text, sizeof text, "<MFAsyncLoadSprite | Tag = %d>", getTag());
    return text;
}

// Sprites that are just being handed their texture no longer count, as their entry is gone before
// the delivery loop starts.
std::size_t MFAsyncLoadSprite::waitingCount(const std::string& path) {
    auto* waiting = dynamic_cast<engine::Array*>(asyncSpritesAwaitingLoad()->objectForKey(path));
    return waiting ? waiting->count() : 0;
}

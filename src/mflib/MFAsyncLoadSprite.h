#pragma once

#include <string>

#include "engine/lua/ScriptFunction.h"
#include "engine/render/Geometry.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"

// A sprite that shows a placeholder texture while its image file loads in the background.
// Sprites asking for the same uncached file share one load and receive the texture in the
// order they were made. Engine thread only.
class MFAsyncLoadSprite : public engine::Sprite {
public:
    static const char* const ASYNC_RESULT_RESPONSE;

    static MFAsyncLoadSprite* initAsyncWithFileAndRect(const char* path, const engine::Rect& rect,
                                                       engine::Texture2D* placeholderTexture,
                                                       const engine::Rect& placeholderRect, int luaHandler);
    static MFAsyncLoadSprite* initAsyncWithFileAndRect(const char* path, const engine::Rect& rect,
                                                       engine::Texture2D* placeholderTexture,
                                                       const engine::Rect& placeholderRect);
    static MFAsyncLoadSprite* initAsyncWithFileAndRect(const char* path, const engine::Rect& rect,
                                                       engine::Texture2D* placeholderTexture, int luaHandler);
    static MFAsyncLoadSprite* initAsyncWithFileAndRect(const char* path, const engine::Rect& rect,
                                                       engine::Texture2D* placeholderTexture);
    static MFAsyncLoadSprite* initAsyncWithFile(const char* path, engine::Texture2D* placeholderTexture);
    static MFAsyncLoadSprite* initAsyncWithFile(const char* path, engine::Texture2D* placeholderTexture,
                                                int luaHandler);

    bool isLoadedAsync() const { return loadedAsync; }
    const std::string& getPath() const { return path; }
    std::string description() const override;

    void setLocalTextureRect();
    void fireLuaCallback();
    void textureLoadCallback(engine::Ref* texture);

    // Sprites still waiting for `path` (0 when no load is pending for it).
    static std::size_t waitingCount(const std::string& path);

private:
    MFAsyncLoadSprite() = default;
    void startOrJoinLoad();

    std::string path;
    bool loadedAsync = false;
    engine::Rect localRect;
    engine::ScriptFunction luaHandler;
};

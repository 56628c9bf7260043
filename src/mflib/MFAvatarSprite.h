#pragma once

#include <string>

#include "engine/lua/ScriptFunction.h"
#include "engine/render/Geometry.h"
#include "engine/render/Texture2D.h"
#include "mflib/MFSprite.h"

// A sprite showing one symbol of an avatar's Flump atlas. It starts as a transparent
// placeholder (or a fallback avatar's image) and takes the real atlas when it arrives: it cuts
// its symbol out, may take its anchor point from the symbol's origin, resizes a sprite menu item
// holding it, and tells its script function once. Engine thread only.
class MFAvatarSprite : public MFSprite {
public:
    static const char* const DEFAULT_PLACEHOLDER_FILENAME;
    static const char* const SUCCESS_RESULT_RESPONSE;

    // A sprite for an atlas record; shows the placeholder until the atlas has loaded.
    static MFAvatarSprite* create(const char* path, const char* symbolName, engine::SharedScriptFunction luaHandler,
                                  const engine::Rect& rect, const engine::Point& origin, bool overrideAnchorPoint);
    // The placeholder alone; null when the placeholder image cannot be loaded.
    static MFAvatarSprite* create(const char* symbolName, engine::SharedScriptFunction luaHandler,
                                  bool overrideAnchorPoint);

    // Loads the image at path in the background; the current texture stays until it arrives.
    void loadTexture(const std::string& path, const engine::Rect& rect, const engine::Point& origin);
    std::string getSymbolName() const { return symbolName; }
    const std::string& getPath() const { return path; }
    int getLuaHandler() const { return luaHandler ? luaHandler->handler() : 0; }
    bool getOverrideAnchorPoint() const { return m_overrideAnchorPoint; }

    void updateAnchorPoint(engine::Node* node);
    void updateAnchorPoint() { updateAnchorPoint(this); }
    void updateParent();
    void updateLocalTextureRect();
    void fireLuaCallback();
    void textureLoadCallback(engine::Ref* texture);

private:
    MFAvatarSprite() = default;
    void showTexture(engine::Texture2D* texture, bool alwaysAnchor);
    void removeUnloadableFile() const;

    engine::Point origin;
    bool m_overrideAnchorPoint = false;
    engine::Rect rect;
    // Told once that the real texture is showing, then let go.
    engine::SharedScriptFunction luaHandler;
    std::string path;
    std::string symbolName;
};

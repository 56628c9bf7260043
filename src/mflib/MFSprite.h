#pragma once

#include <string>

#include "engine/render/Color.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

// The library's sprite: an engine sprite with a free-form user-info string for the scripts and
// an optional second drawing pass with its own blend function and vertex colour (for glows and
// highlights drawn over the sprite's own image).
class MFSprite : public engine::Sprite {
public:
    // Null when the image cannot become a texture; a broken downloaded image is removed so a
    // later download can replace it.
    static MFSprite* spriteWithFile(const char* path);
    static MFSprite* spriteWithSpriteFrameName(const char* name);
    static MFSprite* spriteWithSpriteFrame(engine::SpriteFrame* frame);

    MFSprite();

    virtual bool getSecondPass();
    virtual void setSecondPass(bool secondPass);
    virtual int getSecondPassBlendSrc();
    virtual void setSecondPassBlendSrc(int blendSrc);
    virtual int getSecondPassBlendDst();
    virtual void setSecondPassBlendDst(int blendDst);
    virtual engine::Color4B getSecondPassColor();
    virtual void setSecondPassColor(engine::Color4B color);
    virtual std::string getUserInfoString() const;
    virtual void setUserInfoString(std::string userInfo);

    void draw() override;
    std::string description() const override;

protected:
    // True when path names a file inside the writable download cache ("Avatars/" of the
    // writable directory), the only place from which a broken image may be removed.
    static bool liesInDownloadCache(const std::string& path);

private:
    static void removeBrokenImage(const std::string& path);
    void drawSecondPass();

    bool secondPass_ = false;
    int secondPassBlendSrc_ = engine::BlendFunc::kOne;
    int secondPassBlendDst_ = engine::BlendFunc::kOneMinusSrcAlpha;
    engine::Color4B secondPassColor_{255, 255, 255, 255};
    std::string userInfoString_;
};

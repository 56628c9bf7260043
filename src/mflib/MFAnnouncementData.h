#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/lua/ScriptFunction.h"
#include "engine/scene/Sprite.h"

// What a banner's media is.
enum MFAnnouncementMediaInfo {
    MFAnnouncementMediaPath = 0,     // a string object holding an image path
    MFAnnouncementMediaTexture = 1,  // a texture
};

// One queued banner: its texts, how long it stays up, its icon or sprite, and the tag and
// script function a tap reports to.
class MFAnnouncementData : public engine::Ref {
public:
    // A duration of zero or less stands for this many seconds.
    static constexpr float kDefaultDuration = 5.0f;

    static MFAnnouncementData* create();

    virtual std::string getTitle() const { return title_; }
    virtual void setTitle(const std::string& title) { title_ = title; }
    virtual std::string getMessage() const { return message_; }
    virtual void setMessage(const std::string& message) { message_ = message; }
    virtual float getDuration() const { return duration_; }
    virtual void setDuration(float duration) { duration_ = duration; }
    virtual engine::Ref* getMedia() const { return media_.get(); }
    virtual void setMedia(engine::Ref* media) { media_ = media; }
    virtual engine::Sprite* getSprite() const { return sprite_.get(); }
    virtual void setSprite(engine::Sprite* sprite) { sprite_ = sprite; }
    virtual int getMediaType() const { return mediaType_; }
    virtual void setMediaType(int mediaType) { mediaType_ = mediaType; }
    virtual int getTag() const { return tag_; }
    virtual void setTag(int tag) { tag_ = tag; }
    virtual bool getIsAnimated() const { return isAnimated_; }
    virtual void setIsAnimated(bool isAnimated) { isAnimated_ = isAnimated; }

    // The banner's tap function, told the banner's tag; the banner lets it go when it goes.
    int getLuaHandler() const { return luaHandler_.handler(); }
    void setLuaHandler(int handler) { luaHandler_ = engine::ScriptFunction(handler); }
    const engine::ScriptFunction& luaHandler() const { return luaHandler_; }
    // The time on screen: the duration, or the default for none.
    float showingTime() const { return duration_ > 0.0f ? duration_ : kDefaultDuration; }

protected:
    MFAnnouncementData() = default;

private:
    std::string title_;
    std::string message_;
    float duration_ = 0.0f;
    engine::RefPtr<engine::Ref> media_;
    engine::RefPtr<engine::Sprite> sprite_;
    int mediaType_ = MFAnnouncementMediaPath;
    int tag_ = 0;
    bool isAnimated_ = false;
    engine::ScriptFunction luaHandler_;
};

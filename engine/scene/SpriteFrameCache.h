#pragma once

#include <string>

#include "engine/base/Dictionary.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

// Sprite frames by name: added one by one, or from a sprite-sheet list (a property list
// with a "frames" dictionary, as texture packers write them).
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Frames of the sheet; the texture file is the list's "metadata" texture, or the list's
    // name with ".png". False (and logged) when the list or the texture cannot be read.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    SpriteFrame* spriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    std::size_t count() const { return frames_->count(); }

private:
    SpriteFrameCache();
    RefPtr<Dictionary> frames_;
};

}  // namespace engine

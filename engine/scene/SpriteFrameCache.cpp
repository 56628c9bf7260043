/*
 * Loads sprite sheets, each a property list of frames plus one texture, into a single dictionary
 * from frame name to SpriteFrame. The one-argument load works out the texture's path and passes it
 * to the two-argument one, which reads the list, loads the texture and turns each readable entry
 * into a frame. Names from all sheets share that one dictionary, so a lookup does not say which
 * sheet it means.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/PropertyList.h"

namespace engine {

namespace {

// Property lists keep numbers as text, so they are converted here; text that does not start with a
// number gives 0.
float number(const Dictionary* d, const char* key) {
    return static_cast<float>(std::atof(d->stringForKey(key).c_str()));
}

// One frame description of any of the packers' formats (0, 1, 2 and 3).
SpriteFrame* frameFromDescription(const Dictionary* d, int format, Texture2D* texture) {
    float rect[4] = {0, 0, 0, 0}, offset[2] = {0, 0}, source[2] = {0, 0};
    bool rotated = false;
    // Format 0 spreads the values over separate keys and has no rotation; the later formats pack
    // them into brace strings.
    if (format == 0) {
        rect[0] = number(d, "x");
        rect[1] = number(d, "y");
        rect[2] = number(d, "width");
        rect[3] = number(d, "height");
        offset[0] = number(d, "offsetX");
        offset[1] = number(d, "offsetY");
        source[0] = number(d, "originalWidth");
        source[1] = number(d, "originalHeight");
    } else if (format == 3) {
        if (!PropertyList::parseRect(d->stringForKey("textureRect"), rect)) return nullptr;
        // Results of parsePair() are ignored: in the brace formats only a bad rectangle makes a
        // frame unreadable.
        PropertyList::parsePair(d->stringForKey("spriteOffset"), offset);
        PropertyList::parsePair(d->stringForKey("spriteSourceSize"), source);
        // The property list reader delivers booleans as the words "true" and "false".
        rotated = d->stringForKey("textureRotated") == "true";
    } else {
        if (!PropertyList::parseRect(d->stringForKey("frame"), rect)) return nullptr;
        PropertyList::parsePair(d->stringForKey("offset"), offset);
        PropertyList::parsePair(d->stringForKey("sourceSize"), source);
        rotated = d->stringForKey("rotated") == "true";
    }
    // Without a usable original size the frame counts as untrimmed: a 60 x 40 rectangle gets a 60
    // x 40 source, so a sprite adds no border around it.
    if (source[0] <= 0 || source[1] <= 0) {
        source[0] = rect[2];
        source[1] = rect[3];
    }
    return SpriteFrame::create(texture, Rect(rect[0], rect[1], rect[2], rect[3]), rotated, Point(offset[0], offset[1]),
                               Size(source[0], source[1]));
}

std::string siblingTexture(const std::string& plist) {
    // "ui/sheet.plist" becomes "ui/sheet.png"; a path without a dot just gets the ending added.
    const std::size_t dot = plist.rfind('.');
    return (dot == std::string::npos ? plist : plist.substr(0, dot)) + ".png";
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // Keeps the slash, so the result can go straight in front of a file name: "ui/sheet.plist"
    // gives "ui/", and a bare name gives nothing.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    // Made on the first call and not deleted here, so the cache can still be used while other
    // statics are being destroyed.
    static SpriteFrameCache* cache = new SpriteFrameCache();
    return cache;
}

SpriteFrameCache::SpriteFrameCache() : frames_(RefPtr<Dictionary>::adopt(new Dictionary())) {}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame) frames_->setObject(frame, name);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    Dictionary* list = PropertyList::dictionaryFromFile(plist);
    std::string texture;
    if (list) {
        if (auto* metadata = dynamic_cast<Dictionary*>(list->objectForKey("metadata"))) {
            texture = metadata->stringForKey("textureFileName");
            // The name in the metadata is relative to the list's own directory.
            if (!texture.empty()) texture = directoryOf(plist) + texture;
        }
    }
    // An unreadable list also gets here, with the sibling name; the other overload then reads it
    // again, logs the error and returns false.
    return addSpriteFramesWithFile(plist, texture.empty() ? siblingTexture(plist) : texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    Dictionary* list = PropertyList::dictionaryFromFile(plist);
    auto* frames = list ? dynamic_cast<Dictionary*>(list->objectForKey("frames")) : nullptr;
    if (!frames) {
        log(LogSeverity::Error, "Not a sprite sheet list: %s", plist.c_str());
        return false;
    }
    // Loaded before any frame is added, so a sheet whose texture fails leaves the cache as it was.
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFile);
    if (!texture) {
        log(LogSeverity::Error, "Sprite sheet %s: cannot load texture %s", plist.c_str(), textureFile.c_str());
        return false;
    }
    // A list without metadata is read as format 0.
    int format = 0;
    if (auto* metadata = dynamic_cast<Dictionary*>(list->objectForKey("metadata"))) {
        format = std::atoi(metadata->stringForKey("format").c_str());
    }
    for (const auto& entry : frames->stringEntries()) {
        auto* description = dynamic_cast<Dictionary*>(entry.second);
        SpriteFrame* frame = description ? frameFromDescription(description, format, texture) : nullptr;
        if (!frame) {
            log(LogSeverity::Warning, "Sprite sheet %s: unreadable frame %s", plist.c_str(), entry.first.c_str());
            // One bad entry costs only itself; the sheet still loads and the result is still true.
            continue;
        }
        addSpriteFrame(frame, entry.first);
    }
    return true;
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    return dynamic_cast<SpriteFrame*>(frames_->objectForKey(name));
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    // Sprites already showing the frame are not disturbed: they copied its rectangle and offset
    // and hold the texture themselves.
    frames_->removeObjectForKey(name);
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_->removeAllObjects();
}

}  // namespace engine

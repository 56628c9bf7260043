#pragma once

#include <map>
#include <memory>
#include <string>

#include <json/value.h>

#include "engine/render/Geometry.h"

// The atlas record of every symbol named in the Flump libraries read so far: which atlas image
// holds it, where, and its origin. Symbol names are global keys; the first record stored under
// a name stays. Engine thread only.
class FlumpData {
public:
    struct Atlas {
        engine::Point origin;  // pixels from the top-left corner of `rect`, y down
        engine::Rect rect;     // the symbol's image in the atlas, atlas pixels
        std::string file;      // the atlas image, relative to the avatar's folder
    };

    FlumpData() = default;

    // One record per texture of the atlas object whose symbol is not known yet.
    void addAtlasDataFromJson(const Json::Value& atlas, const std::string& fileName);
    // Null when the symbol is unknown; the record stays owned here.
    const Atlas* getAtlasData(const std::string& symbolName) const;
    std::size_t size() const { return atlases.size(); }

private:
    std::map<std::string, std::unique_ptr<Atlas>> atlases;
};

/*
 * Turns the texture entries of Flump atlas JSON into records that are looked up by symbol name. An
 * atlas has to be added before its symbols can be found. Records are neither replaced nor removed,
 * so a pointer returned by the lookup lasts as long as this object.
 */
#include "FlumpData.h"

#include "AvatarJson.h"

namespace {

float number(const Json::Value& array, unsigned index) {
    return AvatarJson::floatOr(AvatarJson::element(array, index), 0.0f);
}

// An origin of exactly two elements is taken as it is. Otherwise the origin is the offset with its
// signs turned: an offset of [-12, -30] gives (12, 30).
engine::Point originOf(const Json::Value& texture) {
    const Json::Value& origin = AvatarJson::member(texture, "origin");
    if (AvatarJson::arraySize(origin) == 2) return engine::Point(number(origin, 0), number(origin, 1));
    const Json::Value& offset = AvatarJson::member(texture, "offset");
    // -0 for an absent offset would print oddly and compare equal anyway; keep it plain 0.
    return engine::Point(0.0f - number(offset, 0), 0.0f - number(offset, 1));
}

}  // namespace

void FlumpData::addAtlasDataFromJson(const Json::Value& atlas, const std::string& fileName) {
    const Json::Value& textures = AvatarJson::member(atlas, "textures");
    for (unsigned i = 0; i < AvatarJson::arraySize(textures); ++i) {
        const Json::Value& texture = textures[i];
        // The symbol is the preferred key; the texture's name serves only when the symbol yields
        // no text.
        std::string name = AvatarJson::stringOr(AvatarJson::member(texture, "symbol"), "");
        if (name.empty()) name = AvatarJson::stringOr(AvatarJson::member(texture, "name"), "");
        if (getAtlasData(name)) continue;
        const Json::Value& rect = AvatarJson::member(texture, "rect");
        auto record = std::make_unique<Atlas>();
        record->origin = originOf(texture);
        record->rect = engine::Rect(number(rect, 0), number(rect, 1), number(rect, 2), number(rect, 3));
        record->file = fileName;
        atlases.emplace(name, std::move(record));
    }
}

const FlumpData::Atlas* FlumpData::getAtlasData(const std::string& symbolName) const {
    const auto found = atlases.find(symbolName);
    return found == atlases.end() ? nullptr : found->second.get();
}

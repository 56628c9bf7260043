/*
 * Merges store JSON documents into two maps, one from avatar id to gender and theme id, the other
 * from environment id to label, and answers lookups from them. An avatar's theme id is the key of
 * its label, but the two are joined only at lookup, so a label arriving in a later document is
 * still found. Bad entries are logged and then skipped or given defaults, and a lookup with no
 * record behind it also returns a default.
 */
#include "AvatarManifest.h"

#include <json/value.h>

#include "AvatarJson.h"
#include "mflib/MFLog.h"

const char* const AvatarManifest::FALLBACK_GENDER = "U";
const char* const AvatarManifest::FALLBACK_THEME_NAME = "Casino";
// 7 is not in the set, so themeIdForAvatar answers 1 for an avatar whose theme is 7.
const std::set<int> AvatarManifest::SUPPORTED_THEME_IDS = {1, 2, 3, 4, 5, 6, 8};

namespace {

// Both sections are objects keyed by id; a section of another kind counts as absent.
bool isUsableSection(const Json::Value& section) {
    // An empty object is treated like a missing section, so it ends update at that point.
    return section.isObject() && !section.empty();
}

// An absent member (or null) takes its default quietly; one of the wrong kind is reported.
std::string genderOf(int id, const Json::Value& entry) {
    const Json::Value& gender = AvatarJson::member(entry, "gender");
    if (gender.isNull() || gender.isString()) return AvatarJson::stringOr(gender, AvatarManifest::FALLBACK_GENDER);
    MFLog(kLogWarning, __FILE__, __LINE__, "store json: avatar %d gender is not a string; using %s", id,
          AvatarManifest::FALLBACK_GENDER);
    return AvatarManifest::FALLBACK_GENDER;
}

// Only the first element counts: [3, 5] gives 3, [] quietly gives 1, and ["3"] is logged and gives
// 1. Whether the theme is supported is not checked here but in themeIdForAvatar.
int themeIdOf(int id, const Json::Value& entry) {
    const Json::Value& themes = AvatarJson::member(entry, "themes");
    if (themes.isNull()) return 1;
    if (!themes.isArray()) {
        MFLog(kLogWarning, __FILE__, __LINE__, "store json: avatar %d themes is not an array; using theme 1", id);
        return 1;
    }
    if (themes.empty()) return 1;
    const Json::Value& first = themes[0];
    // isInt also checks the range, so asInt cannot throw on a number too large for int.
    if (first.isInt() && !first.isBool()) return first.asInt();
    MFLog(kLogWarning, __FILE__, __LINE__, "store json: avatar %d first theme is not an integer; using theme 1", id);
    return 1;
}

std::string labelOf(int id, const Json::Value& entry) {
    const Json::Value& label = AvatarJson::member(entry, "label");
    if (label.isNull() || label.isString()) return AvatarJson::stringOr(label, AvatarManifest::FALLBACK_THEME_NAME);
    MFLog(kLogWarning, __FILE__, __LINE__, "store json: environment %d label is not a string; using %s", id,
          AvatarManifest::FALLBACK_THEME_NAME);
    return AvatarManifest::FALLBACK_THEME_NAME;
}

// The id of a section's member, when the member can be read at all.
bool entryId(const char* section, Json::ValueConstIterator it, int& id) {
    if (!AvatarJson::idFromName(it.name(), id)) {
        MFLog(kLogWarning, __FILE__, __LINE__, "store json: %s id out of range: %.32s", section, it.name().c_str());
        return false;
    }
    if (!it->isObject()) {
        MFLog(kLogWarning, __FILE__, __LINE__, "store json: %s %d is not an object; skipped", section, id);
        return false;
    }
    return true;
}

}  // namespace

// Entries are applied one by one, with no rollback: text that does not parse changes nothing,
// while a document without usable environments still leaves its avatars merged.
void AvatarManifest::update(const std::string& json) {
    Json::Value root;
    std::string errors;
    if (!AvatarJson::parse(json, root, errors)) {
        MFLog(kLogError, __FILE__, __LINE__, "failure to parse store json");
        return;
    }
    const Json::Value& avatarNode = AvatarJson::member(root, "avatars");
    // The environments are not looked at when the avatars are unusable.
    if (!isUsableSection(avatarNode)) {
        MFLog(kLogError, __FILE__, __LINE__, "no avatar node");
        return;
    }
    for (auto it = avatarNode.begin(); it != avatarNode.end(); ++it) {
        int id = 0;
        if (!entryId("avatar", it, id)) continue;
        const std::string gender = genderOf(id, *it);
        const int themeId = themeIdOf(id, *it);
        // A known avatar keeps its record object but has both fields overwritten, so an entry that
        // omits gender resets it to the fallback instead of keeping the earlier value.
        std::unique_ptr<Avatar>& record = avatars[id];
        if (!record) record = std::make_unique<Avatar>();
        record->gender = gender;
        record->themeId = themeId;
    }
    const Json::Value& environmentNode = AvatarJson::member(root, "environments");
    if (!isUsableSection(environmentNode)) {
        MFLog(kLogError, __FILE__, __LINE__, "no environments node");
        return;
    }
    for (auto it = environmentNode.begin(); it != environmentNode.end(); ++it) {
        int id = 0;
        if (!entryId("environment", it, id)) continue;
        // A label once known for an id is kept.
        if (environments.count(id) == 0) environments.emplace(id, labelOf(id, *it));
    }
}

std::string AvatarManifest::genderForAvatar(int avatarId) const {
    const auto found = avatars.find(avatarId);
    return found == avatars.end() ? FALLBACK_GENDER : found->second->gender;
}

// Looks up the label by the stored theme id, without the supported-theme check. With an
// environment 7 on record, an avatar of theme 7 gets that label here while themeIdForAvatar
// returns 1.
std::string AvatarManifest::themeForAvatar(int avatarId) const {
    const auto found = avatars.find(avatarId);
    if (found == avatars.end()) return FALLBACK_THEME_NAME;
    const auto environment = environments.find(found->second->themeId);
    return environment == environments.end() ? FALLBACK_THEME_NAME : environment->second;
}

int AvatarManifest::themeIdForAvatar(int avatarId) const {
    const auto found = avatars.find(avatarId);
    const int theme = found == avatars.end() ? 1 : found->second->themeId;
    return SUPPORTED_THEME_IDS.count(theme) ? theme : 1;
}

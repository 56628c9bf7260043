/*
 * Merges store JSON into two tables keyed by id, avatars and environment labels, and answers
 * lookups from them with a fallback for an unknown id. A later update rewrites the gender and
 * theme of an avatar already held, but leaves an environment label already held as it is. The
 * tables meet in the theme name lookup, which goes from avatar id to theme id to label. Before the
 * first successful update the lookups return "U", "Casino" and 1.
 */
#include "AvatarManifest.h"

#include <json/value.h>

#include "AvatarJson.h"
#include "mflib/MFLog.h"

const char* const AvatarManifest::FALLBACK_GENDER = "U";
const char* const AvatarManifest::FALLBACK_THEME_NAME = "Casino";
const std::set<int> AvatarManifest::SUPPORTED_THEME_IDS = {1, 2, 3, 4, 5, 6, 8};

namespace {

// Both sections are objects keyed by id; a section of another kind counts as absent.
bool isUsableSection(const Json::Value& section) { return section.isObject() && !section.empty(); }

}  // namespace

// The avatars section is required: without it the method returns before the environments are
// looked at. Entries are stored one by one, so avatars already merged stay when the environments
// section then turns out to be missing.
void AvatarManifest::update(const std::string& json) {
    Json::Value root;
    std::string errors;
    if (!AvatarJson::parse(json, root, errors)) {
        MFLog(3, __FILE__, __LINE__, "failure to parse store json");
        return;
    }
    const Json::Value& avatarNode = AvatarJson::member(root, "avatars");
    if (!isUsableSection(avatarNode)) {
        MFLog(3, __FILE__, __LINE__, "no avatar node");
        return;
    }
    for (auto it = avatarNode.begin(); it != avatarNode.end(); ++it) {
        int id = 0;
        if (!AvatarJson::idFromName(it.name(), id)) {
            MFLog(4, __FILE__, __LINE__, "store json: avatar id out of range: %.32s", it.name().c_str());
            continue;
        }
        const Json::Value& entry = *it;
        const std::string gender = AvatarJson::stringOr(AvatarJson::member(entry, "gender"), FALLBACK_GENDER);
        const int themeId = AvatarJson::intOr(AvatarJson::element(AvatarJson::member(entry, "themes"), 0), 1);
        // A new id gets an empty slot here and its Avatar below. A known id keeps its Avatar
        // object and only the fields change, so pointers taken through getAvatars() stay good
        // across updates.
        std::unique_ptr<Avatar>& record = avatars[id];
        if (!record) record = std::make_unique<Avatar>();
        record->gender = gender;
        record->themeId = themeId;
    }
    const Json::Value& environmentNode = AvatarJson::member(root, "environments");
    if (!isUsableSection(environmentNode)) {
        MFLog(3, __FILE__, __LINE__, "no environments node");
        return;
    }
    for (auto it = environmentNode.begin(); it != environmentNode.end(); ++it) {
        int id = 0;
        if (!AvatarJson::idFromName(it.name(), id)) {
            MFLog(4, __FILE__, __LINE__, "store json: environment id out of range: %.32s", it.name().c_str());
            continue;
        }
        // A label once known for an id is kept.
        environments.emplace(id, AvatarJson::stringOr(AvatarJson::member(*it, "label"), FALLBACK_THEME_NAME));
    }
}

std::string AvatarManifest::genderForAvatar(int avatarId) const {
    const auto found = avatars.find(avatarId);
    return found == avatars.end() ? FALLBACK_GENDER : found->second->gender;
}

std::string AvatarManifest::themeForAvatar(int avatarId) const {
    const auto found = avatars.find(avatarId);
    if (found == avatars.end()) return FALLBACK_THEME_NAME;
    const auto environment = environments.find(found->second->themeId);
    return environment == environments.end() ? FALLBACK_THEME_NAME : environment->second;
}

// The supported set is applied at lookup, not in update: a first theme of 7 is stored as 7 and
// reported here as 1, while themeForAvatar still looks for the label of 7.
int AvatarManifest::themeIdForAvatar(int avatarId) const {
    const auto found = avatars.find(avatarId);
    const int theme = found == avatars.end() ? 1 : found->second->themeId;
    return SUPPORTED_THEME_IDS.count(theme) ? theme : 1;
}

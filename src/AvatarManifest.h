#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

// What the store document says about the avatars the game offers: each avatar's gender and
// first theme, and the label of each theme's environment. Documents merge; nothing is removed.
// Engine thread only.
class AvatarManifest {
public:
    struct Avatar {
        std::string gender;
        int themeId = 1;
    };

    static const char* const FALLBACK_GENDER;
    static const char* const FALLBACK_THEME_NAME;
    static const std::set<int> SUPPORTED_THEME_IDS;

    AvatarManifest() = default;

    void update(const std::string& json);
    std::string genderForAvatar(int avatarId) const;
    std::string themeForAvatar(int avatarId) const;
    int themeIdForAvatar(int avatarId) const;

    const std::map<int, std::unique_ptr<Avatar>>& getAvatars() const { return avatars; }
    const std::map<int, std::string>& getEnvironments() const { return environments; }

private:
    std::map<int, std::unique_ptr<Avatar>> avatars;
    std::map<int, std::string> environments;
};

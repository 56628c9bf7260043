#pragma once

#include <string>

#include "engine/scene/MenuItemSprite.h"

namespace engine {

// A sprite menu item made from image files.
class MenuItemImage : public MenuItemSprite {
public:
    // Null when the normal image cannot be loaded; empty names mean no such image.
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled = std::string());
    static MenuItemImage* create(const std::string& normal, const std::string& selected, Ref* target,
                                 SEL_MenuHandler selector);
    std::string description() const override;
};

}  // namespace engine

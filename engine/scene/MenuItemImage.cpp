/*
 * Turns image file names into sprites and hands them to the sprite menu item, with both creation
 * methods going through one helper. The second creation method leaves out the disabled image.
 */
#include "engine/scene/MenuItemImage.h"

#include <cstdio>

#include "engine/scene/Sprite.h"

namespace engine {

namespace {
Sprite* spriteOrNull(const std::string& file) {
    return file.empty() ? nullptr : Sprite::create(file);
}

MenuItemImage* makeItem(const std::string& normal, const std::string& selected, const std::string& disabled,
                        Ref* target, SEL_MenuHandler selector) {
    // The normal sprite is made before the item, so a failure returns null with no item to
    // release. The other two may come out null, and the item then falls back to the normal image.
    Sprite* normalSprite = spriteOrNull(normal);
    if (!normalSprite) return nullptr;
    auto* item = new MenuItemImage();
    item->initWithNormalSprite(normalSprite, spriteOrNull(selected), spriteOrNull(disabled), target, selector);
    return static_cast<MenuItemImage*>(item->autorelease());
}
}  // namespace

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled) {
    return makeItem(normal, selected, disabled, nullptr, nullptr);
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, Ref* target,
                                     SEL_MenuHandler selector) {
    return makeItem(normal, selected, std::string(), target, selector);
}

std::string MenuItemImage::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<MenuItemImage | Tag = %d>", tag_);
    return text;
}

}  // namespace engine

/*
 * Shows one of up to three child nodes according to the enabled and selected flags, and passes
 * colour and opacity on to them. Changes of image go through replaceImage, and a change of image
 * or flag ends in updateImagesVisibility, which reads the flags the base class has just set. The
 * three image pointers own nothing; the child list keeps the nodes alive.
 */
#include "engine/scene/MenuItemSprite.h"

#include <cstdio>

namespace engine {

namespace {
enum ImageTag { kNormalTag = 0x8001, kSelectedTag = 0x8002, kDisabledTag = 0x8003 };

void forEachRgba(Node* a, Node* b, Node* c, const std::function<void(RGBAProtocol*)>& apply) {
    // The cast gives null for a missing image as well as for a node without colour support, so
    // both are skipped.
    for (Node* node : {a, b, c}) {
        if (auto* rgba = dynamic_cast<RGBAProtocol*>(node)) apply(rgba);
    }
}
}  // namespace

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled) {
    return create(normal, selected, disabled, nullptr, nullptr);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Ref* target, SEL_MenuHandler selector) {
    return create(normal, selected, nullptr, target, selector);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Ref* target,
                                       SEL_MenuHandler selector) {
    auto* item = new MenuItemSprite();
    if (!item->initWithNormalSprite(normal, selected, disabled, target, selector)) {
        item->release();
        return nullptr;
    }
    return static_cast<MenuItemSprite*>(item->autorelease());
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Ref* target,
                                          SEL_MenuHandler selector) {
    initWithTarget(target, selector);
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    if (normal_) setContentSize(normal_->getContentSize());
    return true;
}

std::string MenuItemSprite::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<MenuItemSprite | Tag = %d>", tag_);
    return text;
}

// The old child is removed before its slot is overwritten, since removal may destroy it. Setting
// the image already in place returns early; otherwise the node would be removed and cleaned up
// only to be added again.
void MenuItemSprite::replaceImage(Node*& slot, Node* image, int tag) {
    if (slot == image) return;
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        // With the anchor and position at zero, the image's lower-left corner meets the item's.
        image->setAnchorPoint(Point(0, 0));
        image->setPosition(Point(0, 0));
        addChild(image, 0, tag);
    }
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image, kNormalTag);
    if (normal_) setContentSize(normal_->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selectedImage_, image, kSelectedTag);
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabled_, image, kDisabledTag);
}

void MenuItemSprite::updateImagesVisibility() {
    // A disabled item shows its disabled image even while selected, and stays on normal if it has
    // none. With no normal image and no other match, shown is null and the loop hides whatever
    // images exist.
    Node* shown = normal_;
    if (!enabled_ && disabled_) shown = disabled_;
    if (enabled_ && selected_ && selectedImage_) shown = selectedImage_;
    for (Node* image : {normal_, selectedImage_, disabled_}) {
        if (image) image->setVisible(image == shown);
    }
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::setColor(const Color3B& color) {
    color_ = color;
    forEachRgba(normal_, selectedImage_, disabled_, [&](RGBAProtocol* rgba) { rgba->setColor(color); });
}

void MenuItemSprite::setOpacity(std::uint8_t opacity) {
    opacity_ = opacity;
    forEachRgba(normal_, selectedImage_, disabled_, [&](RGBAProtocol* rgba) { rgba->setOpacity(opacity); });
}

void MenuItemSprite::setOpacityModifyRGB(bool modify) {
    opacityModifyRGB_ = modify;
    forEachRgba(normal_, selectedImage_, disabled_, [&](RGBAProtocol* rgba) { rgba->setOpacityModifyRGB(modify); });
}

}  // namespace engine

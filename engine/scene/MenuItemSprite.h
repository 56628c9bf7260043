#pragma once

#include "engine/scene/MenuItem.h"
#include "engine/scene/RGBAProtocol.h"

namespace engine {

// A menu item showing one of three images (nodes): normal, selected, disabled. The item is
// the size of the normal image; missing selected or disabled images fall back to normal.
class MenuItemSprite : public MenuItem, public RGBAProtocol {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, Ref* target, SEL_MenuHandler selector);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Ref* target, SEL_MenuHandler selector);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Ref* target, SEL_MenuHandler selector);
    std::string description() const override;

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    void setColor(const Color3B& color) override;
    const Color3B& getColor() const override { return color_; }
    void setOpacity(std::uint8_t opacity) override;
    std::uint8_t getOpacity() const override { return opacity_; }
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }

protected:
    void replaceImage(Node*& slot, Node* image, int tag);
    void updateImagesVisibility();

    // Children of the item; these are plain views of them.
    Node* normal_ = nullptr;
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
    Color3B color_;
    std::uint8_t opacity_ = 255;
    bool opacityModifyRGB_ = true;
};

}  // namespace engine

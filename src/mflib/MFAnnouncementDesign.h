#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Sprite.h"
#include "engine/text/LabelTTF.h"
#include "mflib/MFAnnouncementNode.h"

// The application's banner: a translucent bar with a title, a message and a 32 x 32 icon.
class MFAnnouncementDesign : public MFAnnouncementNode {
public:
    static constexpr float kHeight = 76.0f;
    static constexpr float kIconSize = 32.0f;
    static constexpr const char* kImagePath = "images/white.png";

    // A window-wide bar, autoreleased; null when it cannot be made.
    static MFAnnouncementDesign* create();

    void setTitle(const std::string& title, const std::string& message, engine::Texture2D* texture) override;
    virtual bool initWithColorWidthHeight(const engine::Color4B& color, float width, float height,
                                          const std::string& imagePath);

    engine::LabelTTF* getTitleLabel() const { return titleLabel_.get(); }
    engine::LabelTTF* getMessageLabel() const { return messageLabel_.get(); }
    engine::Sprite* getImage() const { return image_.get(); }

protected:
    MFAnnouncementDesign() = default;

private:
    static engine::LabelTTF* makeLabel(float fontSize, const engine::Point& position);

    engine::RefPtr<engine::LabelTTF> titleLabel_;
    engine::RefPtr<engine::LabelTTF> messageLabel_;
    engine::RefPtr<engine::Sprite> image_;
};

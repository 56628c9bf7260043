#include "mflib/MFAnnouncementDesign.h"

#include "engine/core/Director.h"
#include "engine/render/ShaderCache.h"

namespace {

constexpr const char* kFont = "Arial";
constexpr float kTitleFontSize = 24.0f;
constexpr float kMessageFontSize = 30.0f;
const engine::Point kTitlePosition(52.0f, 38.0f);
const engine::Point kMessagePosition(52.0f, 0.0f);
// The icon's centre: 32 wide, it spans x 10 to 42, short of the texts at 52, and 38 is half the
// bar's height of 76.
const engine::Point kImagePosition(26.0f, 38.0f);
const engine::Color4B kBannerColor(0, 0, 0, 200);

}  // namespace

MFAnnouncementDesign* MFAnnouncementDesign::create() {
    auto* design = new MFAnnouncementDesign();
    const float width = engine::Director::getInstance()->getWinSize().width;
    if (!design->initWithColorWidthHeight(kBannerColor, width, kHeight, kImagePath)) {
        design->release();
        return nullptr;
    }
    return static_cast<MFAnnouncementDesign*>(design->autorelease());
}

engine::LabelTTF* MFAnnouncementDesign::makeLabel(float fontSize, const engine::Point& position) {
    engine::LabelTTF* label = engine::LabelTTF::create(" ", kFont, fontSize);
    if (!label) return nullptr;
    // The position is the label's bottom-left corner, so a longer text grows to the right.
    label->ignoreAnchorPointForPosition(true);
    label->setAnchorPoint(engine::Point(0.0f, 0.0f));
    label->setPosition(position);
    label->setColor(engine::Color3B(255, 255, 255));
    return label;
}

bool MFAnnouncementDesign::initWithColorWidthHeight(const engine::Color4B& color, float width, float height,
                                                    const std::string& imagePath) {
    if (!initWithColor(color, width, height)) return false;
    setShaderProgram(engine::ShaderCache::getInstance()->programForKey(engine::ShaderCache::kPositionColor));
    titleLabel_ = makeLabel(kTitleFontSize, kTitlePosition);
    messageLabel_ = makeLabel(kMessageFontSize, kMessagePosition);
    // A missing image still gives an (empty) sprite, so a texture can be given to it later.
    engine::Sprite* image = engine::Sprite::create(imagePath);
    image_ = image ? image : engine::Sprite::create();
    // setTitle uses all three without a check, so a bar lacking one must not be handed out.
    if (!titleLabel_ || !messageLabel_ || !image_) return false;
    image_->setPosition(kImagePosition);
    addChild(titleLabel_.get());
    addChild(messageLabel_.get());
    addChild(image_.get());
    setContentSize(engine::Size(width, height));
    return true;
}

void MFAnnouncementDesign::setTitle(const std::string& title, const std::string& message, engine::Texture2D* texture) {
    titleLabel_->setString(title);
    messageLabel_->setString(message);
    // A banner without an icon of its own (none given, or one that could not load) shows none,
    // not the icon of the banner before it.
    image_->setVisible(texture != nullptr);
    if (!texture) return;
    const engine::Size size = texture->getContentSize();
    image_->setTexture(texture);
    image_->setTextureRect(engine::Rect(0.0f, 0.0f, size.width, size.height));
    // Any icon shows at the same size; an empty texture keeps the scale it had.
    if (size.width > 0.0f && size.height > 0.0f) {
        image_->setScaleX(kIconSize / size.width);
        image_->setScaleY(kIconSize / size.height);
    }
}

#pragma once

#include <cstddef>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/lua/ScriptFunction.h"
#include "engine/render/Geometry.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "engine/text/IMEDelegate.h"
#include "engine/text/TextFieldDelegate.h"
#include "engine/text/TextFieldTTF.h"

// A single-line text entry over the keyboard: a background, a text field with a blinking
// cursor and a cancel button. While active it swallows every touch; return hands the text to
// a script function and closes the field, cancel closes it and hands over an empty text.
class MFEditField : public engine::Layer, public engine::IMEDelegate, public engine::TextFieldDelegate {
public:
    static constexpr int kDefaultTouchPriority = -128;
    static constexpr int kDefaultMaxLength = 40;
    // A tablet's layout keeps the field this much below the keyboard's top edge.
    static constexpr float kTabletKeyboardOffset = 72.0f;
    static constexpr float kCursorGap = 4.0f;
    static constexpr float kCursorShownSeconds = 0.8f;
    static constexpr float kCursorHiddenSeconds = 0.2f;
    static constexpr float kCancelAreaLeft = 0.75f;   // share of the width, from the left
    static constexpr float kCancelAreaBottom = 0.5f;  // share of the height, from the top
    static const engine::Color3B kTextColor;

    // Null (logged) without a background, a cancel item or a cursor.
    static MFEditField* createWithBackground(engine::Sprite* background, const engine::Point& backgroundPos,
                                             engine::MenuItem* cancelItem, const engine::Point& cancelPos,
                                             engine::MenuItem* secondItem, const engine::Point& secondPos,
                                             engine::Sprite* cursor, const engine::Rect& textRect,
                                             const std::string& fontName, float fontSize, int luaHandler);
    ~MFEditField() override;
    std::string description() const override;
    void onExit() override;

    void setIsActive(bool active);
    bool isActive() const { return active_; }
    void setPlaceholderText(const std::string& text);
    void setFontColor(int red, int green, int blue);
    // Takes effect at the next activation.
    void setTouchPriority(int priority) { touchPriority_ = priority; }
    void setMaxLength(int length) { maxLength_ = length; }
    int getMaxLength() const { return maxLength_; }
    void closeField();
    void onCancelButton(engine::Ref* sender);
    void onDeleteAllButton(engine::Ref* sender);
    void positionCursorSprite();
    void setCursorSpriteEnabled(bool enabled);

    engine::TextFieldTTF* getTextField() const { return textField_.get(); }
    engine::Menu* getButtonMenu() const { return buttonMenu_.get(); }
    engine::Sprite* getCursorSprite() const { return cursorSprite_.get(); }

    // The keyboard and the text field.
    void keyboardWillShow(engine::IMEKeyboardNotificationInfo& info) override;
    void keyboardWillHide(engine::IMEKeyboardNotificationInfo& info) override;
    bool onTextFieldInsertText(engine::TextFieldTTF* sender, const char* text, std::size_t length) override;
    bool onDraw(engine::TextFieldTTF* sender) override;

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;

protected:
    MFEditField() = default;
    bool initWithBackground(engine::Sprite* background, const engine::Point& backgroundPos,
                            engine::MenuItem* cancelItem, const engine::Point& cancelPos, engine::MenuItem* secondItem,
                            const engine::Point& secondPos, engine::Sprite* cursor, const engine::Rect& textRect,
                            const std::string& fontName, float fontSize, int luaHandler);

private:
    void handReturn();
    bool wouldExceedMaxLength(const char* text, std::size_t length) const;
    void callScript(const std::string& text);
    // Items call back through plain functions that are cut when the field goes.
    void connectItem(engine::MenuItem* item);

    engine::RefPtr<engine::TextFieldTTF> textField_;
    engine::RefPtr<engine::Menu> buttonMenu_;
    engine::RefPtr<engine::Sprite> cursorSprite_;
    engine::RefPtr<engine::MenuItem> cancelItem_;
    engine::RefPtr<engine::MenuItem> secondItem_;
    engine::Rect textRect_;
    engine::ScriptFunction luaHandler_;
    int maxLength_ = kDefaultMaxLength;
    bool active_ = false;
};

#include "mflib/MFEditField.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/actions/DelayTime.h"
#include "engine/actions/Hide.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/text/Utf8.h"
#include "mflib/MFLayoutManager.h"
#include "mflib/MFLog.h"

const engine::Color3B MFEditField::kTextColor(218, 197, 152);

MFEditField* MFEditField::createWithBackground(engine::Sprite* background, const engine::Point& backgroundPos,
                                               engine::MenuItem* cancelItem, const engine::Point& cancelPos,
                                               engine::MenuItem* secondItem, const engine::Point& secondPos,
                                               engine::Sprite* cursor, const engine::Rect& textRect,
                                               const std::string& fontName, float fontSize, int luaHandler) {
    auto* field = new MFEditField();
    if (!field->initWithBackground(background, backgroundPos, cancelItem, cancelPos, secondItem, secondPos, cursor,
                                   textRect, fontName, fontSize, luaHandler)) {
        field->release();
        return nullptr;
    }
    return static_cast<MFEditField*>(field->autorelease());
}

MFEditField::~MFEditField() {
    // The items may outlive the field (the second one is the caller's to place).
    if (cancelItem_) cancelItem_->setCallback(nullptr);
    // The callbacks hold a bare pointer to this field, so an item tapped after the field is gone
    // would call into freed memory.
    if (secondItem_) secondItem_->setCallback(nullptr);
    if (textField_) textField_->setDelegate(nullptr);
}

// Both items act as cancel buttons. The callback does not keep the field alive, which is why the
// destructor has to clear it.
void MFEditField::connectItem(engine::MenuItem* item) {
    item->setCallback([this](engine::Ref* sender) { onCancelButton(sender); });
}

bool MFEditField::initWithBackground(engine::Sprite* background, const engine::Point& backgroundPos,
                                     engine::MenuItem* cancelItem, const engine::Point& cancelPos,
                                     engine::MenuItem* secondItem, const engine::Point& secondPos,
                                     engine::Sprite* cursor, const engine::Rect& textRect, const std::string& fontName,
                                     float fontSize, int luaHandler) {
    if (!background || !cancelItem || !cursor) {
        MFLog(kLogError, __FILE__, __LINE__, "MFEditField needs a background, a cancel item and a cursor");
        return false;
    }
    if (!init()) return false;
    touchPriority_ = kDefaultTouchPriority;
    textRect_ = textRect;

    background->setAnchorPoint(engine::Point(0.5f, 0.0f));
    background->setPosition(backgroundPos);
    addChild(background);

    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(engine::Point(0.0f, 0.0f));
    cancelItem->setAnchorPoint(engine::Point(0.5f, 0.5f));
    cancelItem->setPosition(cancelPos);
    cancelItem_ = cancelItem;
    connectItem(cancelItem);
    menu->addChild(cancelItem);

    cursor->setAnchorPoint(engine::Point(0.0f, 0.0f));
    // An empty field shows no cursor until the first character.
    cursor->setVisible(false);
    cursorSprite_ = cursor;
    addChild(cursor);

    if (secondItem) {
        secondItem->setAnchorPoint(engine::Point(0.0f, 0.0f));
        secondItem->setPosition(secondPos);
        secondItem_ = secondItem;
        connectItem(secondItem);
    }

    addChild(menu);
    menu->setTouchEnabled(false);
    buttonMenu_ = menu;

    engine::TextFieldTTF* field = engine::TextFieldTTF::create("", fontName, fontSize);
    if (!field) return false;
    addChild(field);
    field->setAnchorPoint(engine::Point(0.0f, 0.0f));
    field->setColor(kTextColor);
    field->setPosition(textRect.origin);
    field->setDelegate(this);
    textField_ = field;

    luaHandler_ = engine::ScriptFunction(luaHandler);
    setVisible(false);
    return true;
}

std::string MFEditField::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<MFEditField | Tag = %d>", tag_);
    return text;
}

void MFEditField::onExit() {
    // Off stage the field can neither be seen nor typed into: it stops taking the touches.
    if (active_) setIsActive(false);
    engine::Layer::onExit();
}

// Closing may be asked for more than once, as keyboardWillHide, onExit and closeField all lead
// here; a repeat just performs the same switching off again.
void MFEditField::setIsActive(bool active) {
    auto* dispatcher = engine::TouchDispatcher::getInstance();
    if (active) {
        textField_->attachWithIME();
        setVisible(true);
        // Registered once, however often it is opened.
        dispatcher->removeDelegate(this);
        dispatcher->addTargetedDelegate(this, touchPriority_, true);
        // The field's own buttons are asked first: at the same priority the later registration
        // is, and the field takes every touch it is given.
        buttonMenu_->setTouchEnabled(false);
        buttonMenu_->setTouchPriority(touchPriority_);
        buttonMenu_->setTouchEnabled(true);
        // A reopened field that still has text gets its cursor back at once; an empty one waits
        // for the first character.
        if (!textField_->getString().empty()) setCursorSpriteEnabled(true);
    } else {
        setCursorSpriteEnabled(false);
        textField_->detachWithIME();
        buttonMenu_->setTouchEnabled(false);
        dispatcher->removeDelegate(this);
        setVisible(false);
    }
    active_ = active;
}

void MFEditField::setPlaceholderText(const std::string& text) {
    textField_->setPlaceHolder(text);
}

void MFEditField::setFontColor(int red, int green, int blue) {
    // Clamped before the narrowing cast, which would otherwise wrap: 300 would become 44 instead
    // of 255.
    auto channel = [](int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); };
    textField_->setColor(engine::Color3B(channel(red), channel(green), channel(blue)));
}

// Puts the field on the keyboard's upper edge: a keyboard ending at y 0 with height 216 moves it
// to 216. On an iPad it sits kTabletKeyboardOffset lower.
void MFEditField::keyboardWillShow(engine::IMEKeyboardNotificationInfo& info) {
    if (!textField_) return;
    float top = info.end.origin.y + info.end.size.height;
    if (MFLayoutManager::sharedManager()->isIPad()) top -= kTabletKeyboardOffset;
    setPositionY(top);
}

void MFEditField::keyboardWillHide(engine::IMEKeyboardNotificationInfo&) {
    setIsActive(false);
}

// Lengths are compared in decoded characters, not bytes, so an accented letter of two bytes counts
// once. With a maximum of 10 and 8 characters present, 2 more fit and 3 do not. A negative maximum
// refuses all text, and is tested first because the cast would turn it into a huge limit.
bool MFEditField::wouldExceedMaxLength(const char* text, std::size_t length) const {
    const std::size_t current = engine::decodeUtf8(textField_->getString()).size();
    const std::size_t added = engine::decodeUtf8(std::string(text, length)).size();
    return maxLength_ < 0 || current + added > static_cast<std::size_t>(maxLength_);
}

bool MFEditField::onTextFieldInsertText(engine::TextFieldTTF*, const char* text, std::size_t length) {
    if (length == 1 && text[0] == '\n') {
        handReturn();
        // Reopened by the script: the text field's own end of the return would detach it from
        // the keyboard again, so the return is not passed on.
        return active_;
    }
    if (wouldExceedMaxLength(text, length)) return true;
    if (length == 0) {
        setCursorSpriteEnabled(false);
    } else if (textField_->getString().empty()) {
        positionCursorSprite();
        setCursorSpriteEnabled(true);
    }
    return false;
}

void MFEditField::handReturn() {
    // The script may remove the field, and the text field still finishes its return after this.
    retain();
    autorelease();
    textField_->retain();
    textField_->autorelease();
    // Copied first, because the field is emptied before the script is called.
    const std::string text = textField_->getString();
    textField_->setString("");
    // Closed before the script hears of it, so the script may remove or reopen the field.
    closeField();
    callScript(text);
}

void MFEditField::callScript(const std::string& text) {
    luaHandler_.call(text);
}

bool MFEditField::onDraw(engine::TextFieldTTF*) {
    if (!textField_->getString().empty()) positionCursorSprite();
    return false;
}

// Places the cursor just right of the text and centres it vertically in the text rectangle: a
// 24-high cursor in a rectangle at y 10 with height 40 lands at 10 + (40 - 24) / 2 = 18.
void MFEditField::positionCursorSprite() {
    const float x = textField_->getPositionX() + textField_->getContentSize().width + kCursorGap;
    const float y = textRect_.origin.y + (textRect_.size.height - cursorSprite_->getContentSize().height) * 0.5f;
    cursorSprite_->setPosition(engine::Point(x, y));
}

void MFEditField::setCursorSpriteEnabled(bool enabled) {
    cursorSprite_->stopAllActions();
    if (!enabled) {
        cursorSprite_->setVisible(false);
        return;
    }
    cursorSprite_->runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::Show::create(), engine::DelayTime::create(kCursorShownSeconds),
                                  engine::Hide::create(), engine::DelayTime::create(kCursorHiddenSeconds)})));
}

void MFEditField::onDeleteAllButton(engine::Ref*) {
    if (textField_) textField_->setString("");
    setCursorSpriteEnabled(false);
}

// Emptied before closing, so the next opening starts with no text and no cursor.
void MFEditField::closeField() {
    onDeleteAllButton(nullptr);
    setIsActive(false);
}

void MFEditField::onCancelButton(engine::Ref*) {
    // Keeps the field alive until the autorelease pool drains, since the script called below may
    // remove it.
    retain();
    autorelease();
    closeField();
    callScript("");
}

// Claims each touch offered while the field is open, so that onTouchEnded gets to see where it
// ends.
bool MFEditField::onTouchBegan(engine::Touch*) {
    return true;
}

// Besides the cancel item itself, a region of the view acts as cancel. Its limits are fractions of
// the menu's size, so it scales with the screen area the menu covers, and touches ending elsewhere
// are swallowed without effect.
void MFEditField::onTouchEnded(engine::Touch* touch) {
    const engine::Point location = touch->getLocationInView();
    const engine::Size area = buttonMenu_->getContentSize();
    if (location.x > kCancelAreaLeft * area.width && location.y < kCancelAreaBottom * area.height) {
        onCancelButton(nullptr);
    }
}

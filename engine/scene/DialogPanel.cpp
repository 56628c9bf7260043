/*
 * Builds a modal dialog out of colour layers and labels, and turns the first valid tap or key
 * press into one call of the handler. Setup works out the rectangles first, makes the children
 * from them, and registers for touches last. Taps are hit-tested against those same rectangles, so
 * what is drawn and what answers stay in step. Taps and keys both end in answer(), where answered_
 * lets one answer through and the panel lets go of the touch dispatcher.
 */
#include "engine/scene/DialogPanel.h"

#include <algorithm>

#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/LayerColor.h"
#include "engine/text/LabelTTF.h"

namespace engine {

namespace {

const char kFont[] = "Arial";
constexpr float kTitleSize = 24.0f;
constexpr float kMessageSize = 18.0f;
constexpr float kButtonTextSize = 20.0f;
constexpr float kHintSize = 13.0f;
constexpr float kBoxWidth = 560.0f;
constexpr float kBoxHeight = 240.0f;
constexpr float kWindowMargin = 20.0f;
constexpr float kPadding = 20.0f;
constexpr float kTitleHeight = 32.0f;
constexpr float kHintHeight = 18.0f;
constexpr float kButtonWidth = 200.0f;
constexpr float kButtonHeight = 48.0f;
constexpr float kButtonGap = 40.0f;
constexpr float kButtonBottom = 28.0f;
const Color4B kShade(0, 0, 0, 140);
const Color4B kBoxColour(36, 44, 58, 245);
const Color4B kButtonColour(70, 110, 170, 255);
const Color3B kTextColour(245, 245, 245);
const Color3B kHintColour(170, 180, 195);

}  // namespace

DialogPanel* DialogPanel::create(const Content& content, const Size& windowSize, AnswerHandler onAnswer) {
    // The panel comes back autoreleased, so the caller has to add it to the scene or retain it to
    // keep it.
    auto* panel = new DialogPanel();
    panel->initWithContent(content, windowSize, std::move(onAnswer));
    return static_cast<DialogPanel*>(panel->autorelease());
}

DialogPanel::~DialogPanel() {
    stopTakingTouches();
}

bool DialogPanel::initWithContent(const Content& content, const Size& windowSize, AnswerHandler onAnswer) {
    Node::init();
    content_ = content;
    onAnswer_ = std::move(onAnswer);
    setContentSize(windowSize);
    // The shade dims the game and shows that nothing below answers while the dialog is open.
    addChild(LayerColor::create(kShade, windowSize.width, windowSize.height), 0);
    // This order is needed: the layout reads content_ to decide on one or two rectangles, and the
    // texts and buttons below read those rectangles. addTexts() calls front() on the list, which
    // must not be empty by then.
    layOutBox(windowSize);
    auto* box = LayerColor::create(kBoxColour, box_.size.width, box_.size.height);
    box->setPosition(box_.origin);
    addChild(box, 1);
    addTexts();
    addButton(0, content_.firstButton);
    // The same test as in layOutBox(), so rectangle 1 exists whenever this button is made.
    if (!content_.secondButton.empty()) addButton(1, content_.secondButton);
    TouchDispatcher::getInstance()->addTargetedDelegate(this, kTouchPriority, true);
    registered_ = true;
    return true;
}

void DialogPanel::layOutBox(const Size& windowSize) {
    // The box is at most 560 by 240 and is centred. An 800 by 600 window gives it the origin (120,
    // 180); a window 400 wide narrows it to 360. The inner max keeps a window under 40 points from
    // giving a negative size.
    const float width = std::min(kBoxWidth, std::max(0.0f, windowSize.width - 2 * kWindowMargin));
    const float height = std::min(kBoxHeight, std::max(0.0f, windowSize.height - 2 * kWindowMargin));
    box_ = Rect((windowSize.width - width) / 2, (windowSize.height - height) / 2, width, height);
    // A window smaller than the box shrinks the buttons with it, so they stay inside.
    const float gap = std::min(kButtonGap, width * 0.1f);
    const float buttonHeight = std::min(kButtonHeight, height * 0.25f);
    // Three gaps are set aside, one between the buttons and one at each side. For a box 360 wide
    // the gap is 36 and a button (360 - 108) / 2 = 126, so the pair with its gap takes 288 and
    // leaves 36 at each edge.
    const float buttonWidth = std::min(kButtonWidth, (width - 3 * gap) / 2);
    const float y = box_.getMinY() + std::min(kButtonBottom, height * 0.1f);
    if (!content_.secondButton.empty()) {
        const float centre = box_.getMidX();
        buttonRects_.emplace_back(centre - gap / 2 - buttonWidth, y, buttonWidth, buttonHeight);
        buttonRects_.emplace_back(centre + gap / 2, y, buttonWidth, buttonHeight);
    } else {
        buttonRects_.emplace_back(box_.getMidX() - buttonWidth / 2, y, buttonWidth, buttonHeight);
    }
}

void DialogPanel::addTexts() {
    // Kept at 1 or more, as a box narrower than its padding would give zero or a negative width.
    const float textWidth = std::max(1.0f, box_.size.width - 2 * kPadding);
    const float top = box_.getMaxY() - kPadding;
    auto* title = LabelTTF::create(content_.title, kFont, kTitleSize, Size(textWidth, kTitleHeight),
                                   TextHAlignment::Center, TextVAlignment::Top);
    title->setColor(kTextColour);
    title->setAnchorPoint(Point(0.5f, 1.0f));
    title->setPosition(Point(box_.getMidX(), top));
    addChild(title, 2);

    const float messageTop = top - kTitleHeight - 6.0f;
    // The message gets what is left between the title and the key hint. In a full-size box
    // starting at y 180 the buttons end at 252, so the message runs from 362 down to 278, which is
    // 84 points.
    const float messageBottom = buttonRects_.front().getMaxY() + kHintHeight + 8.0f;
    auto* message = LabelTTF::create(content_.message, kFont, kMessageSize,
                                     Size(textWidth, std::max(1.0f, messageTop - messageBottom)),
                                     TextHAlignment::Center, TextVAlignment::Top);
    message->setColor(kTextColour);
    message->setAnchorPoint(Point(0.5f, 1.0f));
    message->setPosition(Point(box_.getMidX(), messageTop));
    addChild(message, 2);

    // Must agree with pressKey(): Escape stands for the last button, which is the first one when
    // there is no second.
    const std::string hint = content_.secondButton.empty() ? "1, Return or Escape: " + content_.firstButton
                                                           : "1 or Return: " + content_.firstButton +
                                                                 "     2 or Escape: " + content_.secondButton;
    auto* keys = LabelTTF::create(hint, kFont, kHintSize, Size(textWidth, kHintHeight), TextHAlignment::Center,
                                  TextVAlignment::Top);
    keys->setColor(kHintColour);
    keys->setAnchorPoint(Point(0.5f, 0.0f));
    keys->setPosition(Point(box_.getMidX(), buttonRects_.front().getMaxY() + 4.0f));
    addChild(keys, 2);
}

void DialogPanel::addButton(int index, const std::string& text) {
    // The index is not checked here, so layOutBox() must have made this rectangle already.
    const Rect& place = buttonRects_[static_cast<std::size_t>(index)];
    auto* button = LayerColor::create(kButtonColour, place.size.width, place.size.height);
    button->setPosition(place.origin);
    addChild(button, 2);
    auto* label = LabelTTF::create(text, kFont, kButtonTextSize, place.size, TextHAlignment::Center,
                                   TextVAlignment::Center);
    label->setColor(kTextColour);
    label->setAnchorPoint(Point(0.5f, 0.5f));
    label->setPosition(Point(place.getMidX(), place.getMidY()));
    addChild(label, 3);
}

Rect DialogPanel::buttonRect(int index) const {
    // An index out of range gives a default Rect instead of reading past the list.
    if (index < 0 || index >= buttonCount()) return Rect();
    return buttonRects_[static_cast<std::size_t>(index)];
}

int DialogPanel::buttonAt(const Point& point) const {
    for (int i = 0; i < buttonCount(); ++i) {
        if (buttonRects_[static_cast<std::size_t>(i)].containsPoint(point)) return i;
    }
    return -1;
}

bool DialogPanel::answer(int buttonIndex) {
    // The flag is set before anything is called, so a handler that calls answer() again gets false
    // and cannot run twice.
    if (answered_ || buttonIndex < 0 || buttonIndex >= buttonCount()) return false;
    answered_ = true;
    // The handler may take the panel off the scene and drop the last reference to it.
    RefPtr<DialogPanel> keepAlive(this);
    setVisible(false);
    // Done before the handler runs, so by then the panel is hidden and no longer registered,
    // whatever the handler opens or removes.
    stopTakingTouches();
    if (onAnswer_) {
        // Moved to a local so the callable, with all it captured, is destroyed when this block
        // ends. The member is then set to null because a moved-from std::function has an
        // unspecified value.
        AnswerHandler handler = std::move(onAnswer_);
        onAnswer_ = nullptr;
        handler(buttonIndex);
    }
    return true;
}

bool DialogPanel::pressKey(Key key) {
    switch (key) {
        case Key::One:
        case Key::Return: return answer(0);
        // In a dialog of one button, index 1 is out of range, so answer() refuses it and the key
        // returns false.
        case Key::Two: return answer(1);
        case Key::Escape: return answer(buttonCount() - 1);
    }
    return false;
}

bool DialogPanel::onTouchBegan(Touch* touch) {
    if (answered_ || !touch) return false;
    // Holds -1 when the touch starts outside the buttons; the touch is still claimed, but its end
    // then answers nothing.
    pressedButton_ = buttonAt(convertToNodeSpace(touch->getLocation()));
    // Claimed wherever it lands: the game below hears nothing while the dialog is open.
    return true;
}

void DialogPanel::onTouchEnded(Touch* touch) {
    // Taken and cleared before any return, so one press cannot count for a later touch.
    const int pressed = pressedButton_;
    pressedButton_ = -1;
    if (!touch || pressed < 0) return;
    // The finger must lift on the button it went down on; sliding to the other button or off both
    // answers nothing.
    if (buttonAt(convertToNodeSpace(touch->getLocation())) == pressed) answer(pressed);
}

void DialogPanel::onTouchCancelled(Touch*) {
    pressedButton_ = -1;
}

void DialogPanel::stopTakingTouches() {
    // Reached from answer() and again from the destructor; the flag makes the second call do
    // nothing, and a panel destroyed unanswered still unregisters.
    if (!registered_) return;
    registered_ = false;
    TouchDispatcher::getInstance()->removeDelegate(this);
}

}  // namespace engine

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/input/TargetedTouchDelegate.h"
#include "engine/render/Geometry.h"
#include "engine/scene/Node.h"

namespace engine {

class LabelTTF;
class LayerColor;

// A modal dialog drawn over the whole window: a title, a message and one or two buttons. While
// it is open every new touch is its own, so nothing below it hears a tap; a tap that begins and
// ends on a button answers with that button. It answers once: afterwards it is hidden and lets
// go of the touch dispatcher, and its owner takes it off the scene.
class DialogPanel : public Node, public TargetedTouchDelegate {
public:
    // Before every other delegate, the script error panel's included.
    static constexpr int kTouchPriority = -2000000;

    struct Content {
        std::string title;
        std::string message;
        std::string firstButton;
        std::string secondButton;  // empty: a dialog of one button
    };
    // The chosen button's index, counting from 0.
    using AnswerHandler = std::function<void(int buttonIndex)>;

    // The keys that answer a dialog: 1 and Return choose the first button, 2 the second, and
    // Escape the second (the first when it is the only one), as a cancel would.
    enum class Key { One, Two, Return, Escape };

    // Covers a window of `windowSize` points.
    static DialogPanel* create(const Content& content, const Size& windowSize, AnswerHandler onAnswer);
    ~DialogPanel() override;

    int buttonCount() const { return static_cast<int>(buttonRects_.size()); }
    // The button's rectangle in the panel's space, which is the window's (origin bottom left).
    Rect buttonRect(int index) const;
    // The box that holds the texts and buttons.
    const Rect& boxRect() const { return box_; }
    const Content& content() const { return content_; }
    bool isAnswered() const { return answered_; }

    // Answers with the button: false when it was answered already or there is no such button.
    bool answer(int buttonIndex);
    // False when the key chooses no button of this dialog or it was answered already.
    bool pressKey(Key key);

    bool onTouchBegan(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

private:
    DialogPanel() = default;
    bool initWithContent(const Content& content, const Size& windowSize, AnswerHandler onAnswer);
    void layOutBox(const Size& windowSize);
    void addTexts();
    void addButton(int index, const std::string& text);
    // The button under a point of the panel's space, or -1.
    int buttonAt(const Point& point) const;
    void stopTakingTouches();

    Content content_;
    AnswerHandler onAnswer_;
    Rect box_;
    std::vector<Rect> buttonRects_;
    int pressedButton_ = -1;
    bool answered_ = false;
    bool registered_ = false;
};

}  // namespace engine

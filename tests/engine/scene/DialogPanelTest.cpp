/*
 * Exercises a modal dialog without drawing it: its layout, its touch handling and its keys.
 * Touches go either straight to the panel or through the shared dispatcher, where the panel stands
 * above a second handler that counts what gets past it. Each answer lands in a list through the
 * panel's callback, so a test can tell no answer, one answer and a repeated one apart. Once
 * answered, the panel hides, leaves the dispatcher and refuses further taps and keys.
 */
#include "engine/scene/DialogPanel.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "support/LowerTouchHandler.h"
#include "support/ScopedScreenSize.h"

namespace {

using engine::DialogPanel;

// The first button answers 0 and the second answers 1. Clearing the last field gives a dialog with
// one button.
DialogPanel::Content twoButtons() {
    return {"Facebook", "Sign in to Facebook as the test user \"pat\"?", "Sign in", "Cancel"};
}

// The host's default window.
class DialogPanelTest : public ::testing::Test {
protected:
    // Releases the references the pool still holds on this test's panels, so they do not live on
    // into the next test.
    void TearDown() override { engine::AutoreleasePool::shared().drain(); }

    // Also stores the window size, which touchAt needs to flip y, so call this or set window_
    // before making touches. The callback captures the fixture, so a panel must not answer after
    // the fixture is gone.
    engine::RefPtr<DialogPanel> make(const DialogPanel::Content& content) {
        window_ = engine::Director::getInstance()->getWinSize();
        return DialogPanel::create(content, window_, [this](int index) { answers_.push_back(index); });
    }

    // A touch at a point of the panel's space (origin bottom left), in view coordinates.
    engine::RefPtr<engine::Touch> touchAt(const engine::Point& point) const {
        // View coordinates count y downwards: with a height of 640, a panel point at y 5 becomes
        // 635.
        return engine::Touch::create(1, point.x, window_.height - point.y);
    }

    // Returns whether the panel claimed the touch, not whether it answered. As in a dispatcher,
    // the end is sent only if the begin was claimed.
    bool tap(DialogPanel& panel, const engine::Point& point) {
        engine::RefPtr<engine::Touch> touch = touchAt(point);
        if (!panel.onTouchBegan(touch.get())) return false;
        panel.onTouchEnded(touch.get());
        return true;
    }

    static engine::Point middleOf(const engine::Rect& rect) { return {rect.getMidX(), rect.getMidY()}; }

    // In place before any test body runs, so make reads the window size that belongs to this
    // screen.
    ScopedScreenSize screen_{1136, 640};
    engine::Size window_;
    std::vector<int> answers_;
};

TEST_F(DialogPanelTest, TheBoxSitsInTheMiddleWithItsButtonsSideBySideInside) {
    engine::RefPtr<DialogPanel> two = make(twoButtons());
    engine::RefPtr<DialogPanel> one = make({"Update", "A new version is out", "OK", ""});
    const engine::Rect box = two->boxRect();
    EXPECT_FLOAT_EQ(box.getMidX(), window_.width / 2);
    EXPECT_FLOAT_EQ(box.getMidY(), window_.height / 2);
    ASSERT_EQ(two->buttonCount(), 2);
    ASSERT_EQ(one->buttonCount(), 1);
    for (int i = 0; i < 2; ++i) {
        const engine::Rect button = two->buttonRect(i);
        // Two opposite corners are enough, since both rectangles are aligned to the axes.
        EXPECT_TRUE(box.containsPoint(button.origin) && box.containsPoint({button.getMaxX(), button.getMaxY()}))
            << "button " << i << " inside the box";
    }
    EXPECT_FALSE(two->buttonRect(0).intersectsRect(two->buttonRect(1)));
    EXPECT_LT(two->buttonRect(0).getMaxX(), two->buttonRect(1).getMinX()) << "the first button on the left";
    EXPECT_FLOAT_EQ(one->buttonRect(0).getMidX(), box.getMidX()) << "a lone button is centred";
    // An index past the last button yields a zero rectangle.
    EXPECT_TRUE(one->buttonRect(1).isZero());
}

TEST_F(DialogPanelTest, ATapOnAButtonAnswersWithItOnceAndEveryTouchIsThePanels) {
    LowerTouchHandler below;
    engine::RefPtr<DialogPanel> panel = make(twoButtons());
    engine::TouchDispatcher* touches = engine::TouchDispatcher::getInstance();
    // Unlike tap, this takes the whole route through the dispatcher, so the priority order decides
    // who hears it. The point (5, 5) is near a corner of the screen, away from the buttons.
    const auto tapThroughTheDispatcher = [touches] {
        int id = 7;
        float x = 5;
        float y = 5;
        touches->handleTouchesBegin(1, &id, &x, &y);
        touches->handleTouchesEnd(1, &id, &x, &y);
    };
    tapThroughTheDispatcher();
    EXPECT_EQ(below.began, 0) << "nothing below an open dialog hears a tap";
    // Stops here on null, because the next line dereferences the handler.
    ASSERT_NE(touches->findHandler(panel.get()), nullptr);
    EXPECT_EQ(touches->findHandler(panel.get())->getPriority(), DialogPanel::kTouchPriority);

    // Outside the buttons (on the shade, in the box) a touch is claimed and answers nothing.
    EXPECT_TRUE(tap(*panel, {5, 5}));
    EXPECT_TRUE(tap(*panel, {panel->boxRect().getMidX(), panel->boxRect().getMaxY() - 5}));
    // Pressed on one button, released on the other: no answer.
    engine::RefPtr<engine::Touch> drag = touchAt(middleOf(panel->buttonRect(0)));
    ASSERT_TRUE(panel->onTouchBegan(drag.get()));
    // The same touch moves to the other button before it ends. The position is in view
    // coordinates, hence the flipped y.
    drag->setTouchInfo(1, panel->buttonRect(1).getMidX(), window_.height - panel->buttonRect(1).getMidY());
    panel->onTouchEnded(drag.get());
    EXPECT_TRUE(answers_.empty());

    EXPECT_TRUE(tap(*panel, middleOf(panel->buttonRect(1))));
    EXPECT_EQ(answers_, std::vector<int>{1});
    EXPECT_TRUE(panel->isAnswered());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(touches->findHandler(panel.get()), nullptr) << "an answered dialog takes no more touches";
    tapThroughTheDispatcher();
    // The count is 1 and not 2, because the earlier tap was swallowed while the dialog was open.
    EXPECT_EQ(below.began, 1) << "the game hears taps again";
    EXPECT_FALSE(tap(*panel, middleOf(panel->buttonRect(0))));
    EXPECT_FALSE(panel->answer(0));
    EXPECT_FALSE(panel->pressKey(DialogPanel::Key::Return));
    EXPECT_EQ(answers_, std::vector<int>{1}) << "answered once";
}

TEST_F(DialogPanelTest, KeysChooseTheButtons) {
    // Return and One choose the first button. Two chooses the second and does nothing if there is
    // none. Escape chooses the last button: 1 of two, or 0 when it is alone.
    const struct {
        DialogPanel::Key key;
        bool twoButtons;
        int expected;  // -1: no answer
    } cases[] = {
        {DialogPanel::Key::One, true, 0},     {DialogPanel::Key::Return, true, 0}, {DialogPanel::Key::Two, true, 1},
        {DialogPanel::Key::Escape, true, 1},  {DialogPanel::Key::Two, false, -1},  {DialogPanel::Key::Escape, false, 0},
        {DialogPanel::Key::Return, false, 0},
    };
    for (const auto& c : cases) {
        // The list belongs to the fixture and is shared by the cases, so it starts empty for each
        // one.
        answers_.clear();
        DialogPanel::Content content = twoButtons();
        if (!c.twoButtons) content.secondButton.clear();
        engine::RefPtr<DialogPanel> panel = make(content);
        // The return value says whether the key led to an answer, and must agree with the list.
        EXPECT_EQ(panel->pressKey(c.key), c.expected >= 0);
        EXPECT_EQ(answers_, c.expected >= 0 ? std::vector<int>{c.expected} : std::vector<int>{})
            << "key " << static_cast<int>(c.key) << " with " << (c.twoButtons ? "two buttons" : "one");
    }
}

TEST_F(DialogPanelTest, AHandlerThatDropsThePanelLeavesNothingDangling) {
    window_ = engine::Director::getInstance()->getWinSize();
    engine::RefPtr<DialogPanel> panel;
    int answered = -1;
    // The callback captures the handle by reference and resets it while the panel is still inside
    // pressKey. The panel has to outlast its own call for the true result below to come back
    // properly.
    panel = DialogPanel::create(twoButtons(), window_, [&](int index) {
        answered = index;
        panel.reset();
    });
    // Without this, the pool's reference would keep the panel alive and the reset would not drop
    // the last handle.
    engine::AutoreleasePool::shared().drain();  // the test's handle is the only one left
    DialogPanel* raw = panel.get();
    EXPECT_TRUE(raw->pressKey(DialogPanel::Key::One));
    EXPECT_EQ(answered, 0);
    EXPECT_FALSE(panel);
    // After the reset the raw pointer may no longer be dereferenced; here it serves as an address
    // to look up, showing that the dispatcher kept no entry for it.
    EXPECT_EQ(engine::TouchDispatcher::getInstance()->findHandler(raw), nullptr);
}

}  // namespace

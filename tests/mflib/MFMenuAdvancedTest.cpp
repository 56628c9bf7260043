/*
 * Drives a scrolling menu through simulated touches, frame steps and direct calls, and checks its
 * position, its selection and which items fire. Items made by the fixture append their name to a
 * shared list when activated, so a test can see both which item fired and in what order. Touch
 * tests use a row wider than the window, whose boundary limits how far it scrolls. Alignment and
 * keyboard tests need no scene and work on the menu alone.
 */
#include "mflib/MFMenuAdvanced.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/TargetedTouchDelegate.h"
#include "engine/scene/MenuItem.h"
#include "support/LowerTouchHandler.h"
#include "tests/mflib/WidgetStage.h"

namespace {

using engine::MenuItem;
using engine::Point;
using engine::Rect;
using engine::Size;

class MFMenuAdvancedTest : public WidgetStage {
protected:
    MenuItem* item(float width, float height, const std::string& name) {
        MenuItem* entry = MenuItem::create();
        entry->setContentSize(Size(width, height));
        // The name is captured by value, as the callback outlives this call; the fixture is
        // captured by pointer and has to outlive the item's use.
        entry->setCallback([this, name](engine::Ref*) { activations.push_back(name); });
        return entry;
    }
    // Six 100 x 40 items in a row 650 wide, its bottom-left corner at (0, 100), inside a
    // boundary as wide as the window: it can be dragged left by at most 170 points.
    MFMenuAdvanced* scrollingRow() {
        MFMenuAdvanced* menu = MFMenuAdvanced::create();
        for (int i = 0; i < 6; ++i) menu->addChild(item(100, 40, "item" + std::to_string(i)));
        menu->setAnchorPoint(Point(0, 0));
        menu->setPosition(Point(0, 100));
        menu->setBoundaryRect(Rect(0, 100, 480, 40));
        // The width is 6 x 100 + 5 x 10 = 650 with no margin at the ends, and 650 - 480 = 170 is
        // the furthest it can go left.
        menu->alignItemsHorizontallyWithPadding(10, true, 0);
        scene_->addChild(menu);
        return menu;
    }
    std::vector<std::string> activations;
};

TEST_F(MFMenuAdvancedTest, Defaults) {
    MFMenuAdvanced* menu = MFMenuAdvanced::create();
    scene_->addChild(menu);
    EXPECT_EQ(menu->getSelectedItemIndex(), -1);
    EXPECT_FALSE(menu->getUseMomentum());
    EXPECT_EQ(menu->getBoundaryRect(), Rect());
    EXPECT_EQ(menu->getMinimumTouchLengthToSlide(), 10);
    EXPECT_EQ(menu->getPriority(), -128);
    EXPECT_FALSE(menu->getIsDisabled());
    EXPECT_FALSE(menu->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(menu->description(), "<MFMenuAdvanced | Tag = -1>");
    menu->setPriority(-300);
    // The menu is already on the scene, so the new priority has to reach the dispatcher's handler
    // and not just the menu itself.
    EXPECT_EQ(engine::TouchDispatcher::getInstance()->findHandler(menu)->getPriority(), -300);
    EXPECT_TRUE(engine::TouchDispatcher::getInstance()->findHandler(menu)->isSwallowsTouches());
}

// Each case presses at `down`, moves by `moves` in turn and lifts.
TEST_F(MFMenuAdvancedTest, TapsActivateItemsAndDragsScrollTheMenu) {
    // Items start every 110 points, so x = 50 is on item0, 160 on item1 and 105 in the gap between
    // them. Moves are relative steps. Once the total passes 10 points, each step moves the menu by
    // its own length, and earlier steps are not made up: four steps of -4 reach -12 at the third,
    // so the last two give -8. lowerBegan is 1 when the menu let the press through to the handler
    // below.
    const struct Case {
        const char* name;
        bool boundary;
        bool disabled;
        Point down;
        std::vector<float> moves;  // along x
        std::vector<std::string> activated;
        float menuX;
        int lowerBegan;
    } cases[] = {
        {"a tap that moves 5 points", true, false, Point(50, 120), {5}, {"item0"}, 0, 0},
        {"a drag of 12 points", true, false, Point(160, 120), {-12}, {}, -12, 0},
        {"a drag that starts slow", true, false, Point(160, 120), {-4, -4, -4, -4}, {}, -8, 0},
        {"no boundary: no scrolling", false, false, Point(160, 120), {-12}, {"item1"}, 0, 0},
        {"empty space with a boundary", true, false, Point(105, 120), {-30}, {}, -30, 0},
        {"empty space, no boundary", false, false, Point(105, 120), {-30}, {}, 0, 1},
        {"kept inside the boundary", true, false, Point(160, 120), {-100, -100, -100}, {}, -170, 0},
        {"cannot be pulled right", true, false, Point(160, 120), {50}, {}, 0, 0},
        {"disabled", true, true, Point(50, 120), {}, {}, 0, 1},
    };
    for (const Case& c : cases) {
        // The list belongs to the fixture and would otherwise carry over from the previous case.
        activations.clear();
        MFMenuAdvanced* menu = scrollingRow();
        // An empty rectangle means no boundary, so a drag no longer scrolls and the item under the
        // finger still fires.
        if (!c.boundary) menu->setBoundaryRect(Rect());
        menu->setIsDisabled(c.disabled);
        LowerTouchHandler lower;
        Point at = c.down;
        press(at.x, at.y);
        for (float dx : c.moves) {
            at.x += dx;
            moveTo(at.x, at.y);
        }
        lift(at.x, at.y);
        EXPECT_EQ(activations, c.activated) << c.name;
        EXPECT_FLOAT_EQ(menu->getPositionX(), c.menuX) << c.name;
        EXPECT_EQ(lower.began, c.lowerBegan) << c.name;
        // Taken off the scene so that it cannot catch the next case's touches.
        menu->removeFromParent();
    }
}

TEST_F(MFMenuAdvancedTest, MomentumDecaysByATenthEachFrameUntilUnderOnePoint) {
    MFMenuAdvanced* menu = scrollingRow();
    menu->setUseMomentum(true);
    press(300, 120);
    moveTo(280, 120);  // 20 points: the slide has begun
    step(3);
    EXPECT_FLOAT_EQ(menu->getPositionX(), -20) << "no momentum while the finger is down";
    lift(280, 120);
    // The glide starts from a velocity of -15, although the last move was 20 points. Each frame
    // decays the velocity first and then moves: frame 1 gives -13.5 and a position of -33.5. After
    // 25 frames the menu is near -145.3, still short of the -170 limit, so the boundary does not
    // disturb the numbers.
    float expected = -20, velocity = -15;
    for (int frame = 1; frame <= 25; ++frame) {
        step();
        velocity *= 0.9f;
        expected += velocity;
        // Stops at the first wrong frame, since an error would carry into all later positions.
        ASSERT_NEAR(menu->getPositionX(), expected, 1e-3) << "frame " << frame;
    }
    EXPECT_LT(std::abs(velocity * 0.9f), 1.0f) << "the 26th frame falls under one point per frame";
    // Further frames must leave the menu where it stopped.
    step(5);
    EXPECT_NEAR(menu->getPositionX(), expected, 1e-3);
    EXPECT_EQ(menu->getVelocity(), 0);
    menu->setUseMomentum(false);
}

TEST_F(MFMenuAdvancedTest, AlignmentInBothDirections) {
    // Positions are item centres. Horizontally the width is 5 + 20 + 10 + 30 + 5 = 70 and the
    // height that of the taller item, 16; the centres are at 5 + 10 = 15 and 35 + 15 = 50,
    // mirrored to 55 and 20. Vertically the height is 10 + 4 + 16 = 30 without margins, with
    // centres at 5 and 14 + 8 = 22, mirrored to 25 and 8.
    const struct Case {
        const char* name;
        bool horizontal;
        bool forward;  // left to right, or bottom to top
        Size menu;
        std::vector<Point> positions;
    } cases[] = {
        {"left to right", true, true, Size(70, 16), {Point(15, 8), Point(50, 8)}},
        {"right to left", true, false, Size(70, 16), {Point(55, 8), Point(20, 8)}},
        {"bottom to top", false, true, Size(30, 30), {Point(15, 5), Point(15, 22)}},
        {"top to bottom", false, false, Size(30, 30), {Point(15, 25), Point(15, 8)}},
    };
    for (const Case& c : cases) {
        MFMenuAdvanced* menu = MFMenuAdvanced::create();
        MenuItem* first = item(20, 10, "a");
        MenuItem* second = item(15, 8, "b");
        // Layout has to use the scaled size, not the content size.
        second->setScale(2);  // 30 x 16 on the menu
        menu->addChild(first);
        menu->addChild(second);
        if (c.horizontal) {
            menu->alignItemsHorizontallyWithPadding(10, c.forward, 5);
        } else {
            menu->alignItemsVerticallyWithPadding(4, c.forward);
        }
        EXPECT_EQ(menu->getContentSize(), c.menu) << c.name;
        EXPECT_EQ(first->getPosition(), c.positions[0]) << c.name;
        EXPECT_EQ(second->getPosition(), c.positions[1]) << c.name;
    }
}

TEST_F(MFMenuAdvancedTest, OneItemIsCentredAndNoItemsHaveNoSize) {
    MFMenuAdvanced* single = MFMenuAdvanced::create();
    MenuItem* only = item(20, 10, "only");
    single->addChild(only);
    single->alignItemsVerticallyWithPadding(4, false);
    EXPECT_EQ(only->getPosition(), Point(10, 5));
    MFMenuAdvanced* empty = MFMenuAdvanced::create();
    empty->alignItemsVerticallyWithPadding(4, true);
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));
    // The margin of 20 at each end does not count when there is nothing to place.
    empty->alignItemsHorizontallyWithPadding(10, true, 20);
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));
}

TEST_F(MFMenuAdvancedTest, KeyboardStyleSelectionWrapsAndActivates) {
    MFMenuAdvanced* menu = MFMenuAdvanced::create();
    std::vector<MenuItem*> items;
    for (const char* name : {"a", "b", "c"}) {
        items.push_back(item(10, 10, name));
        menu->addChild(items.back());
    }
    // Reads the highlight from the items themselves, so it can disagree with the menu's index if
    // the two get out of step.
    auto highlighted = [&] {
        std::string lit;
        for (MenuItem* entry : items) lit += entry->isSelected() ? "1" : "0";
        return lit;
    };
    // Starts with nothing selected, where next means the first item. Both ends wrap: next from 2
    // gives 0 and previous from 0 gives 2.
    const struct {
        bool next;
        int index;
        const char* lit;
    } steps[] = {
        {true, 0, "100"}, {true, 1, "010"}, {true, 2, "001"}, {true, 0, "100"}, {false, 2, "001"}, {false, 1, "010"},
    };
    for (const auto& s : steps) {
        s.next ? menu->selectNextMenuItem() : menu->selectPrevMenuItem();
        EXPECT_EQ(menu->getSelectedItemIndex(), s.index);
        EXPECT_EQ(highlighted(), s.lit);
    }
    menu->activateSelectedItem();
    // The steps ended on index 1, so b fires, and activating also clears the selection and its
    // highlight.
    EXPECT_EQ(activations, (std::vector<std::string>{"b"}));
    EXPECT_EQ(menu->getSelectedItemIndex(), -1);
    EXPECT_EQ(highlighted(), "000");
    menu->activateSelectedItem();
    EXPECT_EQ(activations.size(), 1u) << "nothing selected, nothing activated";

    menu->selectPrevMenuItem();
    menu->cancelSelectedItem();
    EXPECT_EQ(menu->getSelectedItemIndex(), -1);
    EXPECT_EQ(highlighted(), "000") << "a cancel also puts out the keyboard's highlight";

    menu->selectPrevMenuItem();  // c
    // The index still says 2 while two items remain. The list here holds plain pointers that do
    // not keep a removed item alive, so highlighted() is not used from here on.
    menu->removeChild(items[2], true);
    menu->activateSelectedItem();
    EXPECT_EQ(activations.size(), 1u) << "the index is checked against the items there are now";
    menu->selectPrevMenuItem();
    // Previous lands on 1, the last of the two, whether it counts down from 2 or wraps from no
    // selection.
    EXPECT_EQ(menu->getSelectedItemIndex(), 1);
    menu->removeChild(items[1], true);
    menu->selectNextMenuItem();
    EXPECT_EQ(menu->getSelectedItemIndex(), 1) << "one item left: nothing moves";
}

TEST_F(MFMenuAdvancedTest, ItemsByTag) {
    MFMenuAdvanced* menu = MFMenuAdvanced::create();
    MenuItem* tagged = item(10, 10, "t");
    menu->addChild(tagged, 0, 42);
    EXPECT_EQ(menu->getItemByTag(42), tagged);
    EXPECT_EQ(menu->getItemByTag(7), nullptr);
}

// A menu narrower than the window is put at the window's left edge; a wider one is kept
// covering its boundary. Either is pinned to the boundary's top.
TEST_F(MFMenuAdvancedTest, FixPositionPutsAMenuNarrowerThanTheWindowAtTheLeftEdge) {
    // Two items are 210 wide, under the window's 480, and go to x = 0 even though their boundary
    // begins at 100. Six are 650 wide and may lie between 480 - 650 = -170 and 0. The y of 90 or
    // 130 becomes 100 in both narrow cases.
    const struct Case {
        const char* name;
        int items;
        Rect boundary;
        Point start, fixed;
    } cases[] = {
        {"narrower, inside the boundary", 2, Rect(100, 100, 300, 40), Point(150, 90), Point(0, 100)},
        {"narrower, left of the boundary", 2, Rect(100, 100, 300, 40), Point(-80, 130), Point(0, 100)},
        {"wider, dragged past its end", 6, Rect(0, 100, 480, 40), Point(-300, 100), Point(-170, 100)},
        {"wider, dragged past its start", 6, Rect(0, 100, 480, 40), Point(60, 100), Point(0, 100)},
    };
    for (const Case& c : cases) {
        MFMenuAdvanced* menu = MFMenuAdvanced::create();
        for (int i = 0; i < c.items; ++i) menu->addChild(item(100, 40, "item" + std::to_string(i)));
        menu->setAnchorPoint(Point(0, 0));
        menu->alignItemsHorizontallyWithPadding(10, true, 0);
        menu->setBoundaryRect(c.boundary);
        menu->setPosition(c.start);
        menu->fixPosition();
        EXPECT_EQ(menu->getPosition(), c.fixed) << c.name;
    }
}

}  // namespace

/*
 * Checks the nine-slice panel through its getters and through simulated touches, without reading
 * pixels. The layout tests build a panel from a generated white image, resize it and compare the
 * texture rectangle, position and scale of its slices with expected figures. The touch tests put
 * the panel on scene_, press, lift or cancel at window points, and count taps in a Lua global that
 * the registered script function raises. That global is shared by the whole suite, so
 * countingHandler() sets it back to zero each time it makes a function.
 */
#include "mflib/MFScale9Sprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LuaBridge.h"
#include "android_platform/LogCapture.h"
#include "engine/input/TargetedTouchDelegate.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaFunctionRegistry.h"
#include "engine/lua/LuaStackGuard.h"
#include "support/LowerTouchHandler.h"
#include "tests/mflib/WidgetStage.h"

namespace {

using engine::Point;
using engine::Rect;
using engine::Size;

// The tags by which getSlice() finds a slice, so the order matters: they must stay equal to the
// numbers the panel gives its slices. They run from 0 to 8, which lets the loops below visit all
// nine by counting.
enum { kCentre, kTop, kLeft, kRight, kBottom, kTopRight, kTopLeft, kBottomRight, kBottomLeft };

lua_State* luaState() {
    return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

class MFScale9SpriteTest : public WidgetStage {
protected:
    static void SetUpTestSuite() { LuaBridge::initializeLua(); }

    // By default uses the left 30 x 30 of the 40 x 30 image, with bands of 10 around a 10 x 10
    // centre; the layout figures in several tests rest on these numbers.
    MFScale9Sprite* panel(const Rect& rect = Rect(0, 0, 30, 30), const Rect& centre = Rect(10, 10, 10, 10)) {
        const std::string path = writePng("nine_slice.png", 40, 30, [](int, int) { return 0xffffffffu; });
        return MFScale9Sprite::createWithFile(path, rect, centre);
    }
    // A script function that counts its calls in the global `taps`.
    static int countingHandler() {
        engine::LuaStackGuard guard(luaState());
        engine::LuaEngine::defaultEngine()->executeString("taps = 0");
        // luaL_loadstring compiles the text without running it and leaves the function on top of
        // the stack, where store() takes it at index -1. The count therefore stays 0 until the
        // panel calls the function.
        luaL_loadstring(luaState(), "taps = taps + 1");
        return engine::LuaFunctionRegistry::store(luaState(), -1);
    }
    static int taps() {
        engine::LuaStackGuard guard(luaState());
        lua_getglobal(luaState(), "taps");
        return static_cast<int>(lua_tointeger(luaState(), -1));
    }
};

TEST_F(MFScale9SpriteTest, SlicesAreCutFromTheImageByTheCentreRectangle) {
    // The bands differ in size so that swapped slices would be noticed. Across, the image is cut
    // at 2, 12, 22 and 38, giving widths 10, 10 and 16; down, at 1, 8, 14 and 29, giving heights
    // 7, 6 and 15. Y runs downwards in the image, so the top slices start at 1.
    MFScale9Sprite* sprite = panel(Rect(2, 1, 36, 28), Rect(12, 8, 10, 6));
    const struct {
        int tag;
        Rect rect;
        int z;
    } slices[] = {
        {kCentre, Rect(12, 8, 10, 6), 0},      {kTop, Rect(12, 1, 10, 7), 1},
        {kLeft, Rect(2, 8, 10, 6), 1},         {kRight, Rect(22, 8, 16, 6), 1},
        {kBottom, Rect(12, 14, 10, 15), 1},    {kTopRight, Rect(22, 1, 16, 7), 2},
        {kTopLeft, Rect(2, 1, 10, 7), 2},      {kBottomRight, Rect(22, 14, 16, 15), 2},
        {kBottomLeft, Rect(2, 14, 10, 15), 2},
    };
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getBatchNode()->getChildrenCount(), 9u);
    for (const auto& slice : slices) {
        ASSERT_NE(sprite->getSlice(slice.tag), nullptr) << slice.tag;
        EXPECT_EQ(sprite->getSlice(slice.tag)->getTextureRect(), slice.rect) << "slice " << slice.tag;
        EXPECT_EQ(sprite->getSlice(slice.tag)->getZOrder(), slice.z) << "slice " << slice.tag;
    }
    EXPECT_EQ(sprite->getContentSize(), Size(36, 28));
    EXPECT_EQ(sprite->getAnchorPoint(), Point(0.5f, 0.5f));
    EXPECT_EQ(sprite->description(), "<MFScale9Sprite | Tag = -1>");
}

TEST_F(MFScale9SpriteTest, ResizingKeepsCornersAndStretchesEdgesAndCentre) {
    MFScale9Sprite* sprite = panel();
    // The corners take 10 on each side, leaving 80 x 30 for the centre; cut from 10 x 10, it is
    // scaled by 8 and 3. Positions are the slices' middles with y upwards, so the top row lies at
    // 50 - 5 = 45.
    sprite->setContentSize(Size(100, 50));
    const struct {
        int tag;
        Point position;
        float scaleX, scaleY;
    } expected[] = {
        {kTopLeft, Point(5, 45), 1, 1},   {kTop, Point(50, 45), 8, 1},    {kTopRight, Point(95, 45), 1, 1},
        {kLeft, Point(5, 25), 1, 3},      {kCentre, Point(50, 25), 8, 3}, {kRight, Point(95, 25), 1, 3},
        {kBottomLeft, Point(5, 5), 1, 1}, {kBottom, Point(50, 5), 8, 1},  {kBottomRight, Point(95, 5), 1, 1},
    };
    for (const auto& e : expected) {
        engine::Sprite* slice = sprite->getSlice(e.tag);
        EXPECT_EQ(slice->getPosition(), e.position) << "slice " << e.tag;
        EXPECT_FLOAT_EQ(slice->getScaleX(), e.scaleX) << "slice " << e.tag;
        EXPECT_FLOAT_EQ(slice->getScaleY(), e.scaleY) << "slice " << e.tag;
    }
    EXPECT_EQ(sprite->getCenterContentSize(), Size(80, 30));
    EXPECT_EQ(sprite->getCenterPos(), Point(50, 25));
}

TEST_F(MFScale9SpriteTest, SizeToFitCenterAndTheCentreHelpers) {
    MFScale9Sprite* sprite = panel();
    sprite->sizeToFitCenter(Size(5, 5));
    EXPECT_EQ(sprite->getContentSize(), Size(30, 30)) << "the centre's minimum plus the corners";
    // The size asked for is the centre's, and the corners are added: 60 + 20 by 20 + 20. The 5 x 5
    // above was first raised to the centre's own 10 x 10.
    sprite->sizeToFitCenter(Size(60, 20));
    EXPECT_EQ(sprite->getContentSize(), Size(80, 40));

    engine::Node* label = engine::Node::create();
    // The centre's middle in the 80 x 40 panel is (40, 20), so the offset gives (43, 18). The
    // child's anchor is set to its own middle.
    sprite->addChildToCenter(label, Point(3, -2));
    EXPECT_EQ(label->getAnchorPoint(), Point(0.5f, 0.5f));
    EXPECT_EQ(label->getPosition(), Point(43, 18));
    engine::Node* icon = engine::Node::create();
    icon->setAnchorPoint(Point(1, 1));
    // Measured from the centre's lower left corner at (10, 10) instead of its middle.
    sprite->addChildToCenterOrigin(icon, Point(4, 5));
    EXPECT_EQ(icon->getPosition(), Point(14, 15));
    EXPECT_EQ(icon->getAnchorPoint(), Point(1, 1)) << "the anchor is the caller's";
}

TEST_F(MFScale9SpriteTest, DegenerateSizesAreClamped) {
    // An axis whose cut has no length cannot be stretched, so the centre reports 0 there instead
    // of the space left over. In the last case the cut is clipped to the 30 x 30 rectangle: x 25
    // to 30 leaves a left band of 25 and no right band, so 100 - 25 = 75, while y 40 lies beyond
    // the end and leaves no height.
    const struct Case {
        const char* name;
        Rect centre;
        Size size;
        Size centreSize;
    } cases[] = {
        {"smaller than the corners", Rect(10, 10, 10, 10), Size(15, 12), Size(0, 0)},
        {"a centre of zero width", Rect(10, 10, 0, 10), Size(100, 50), Size(0, 30)},
        {"a centre of zero height", Rect(10, 10, 10, 0), Size(100, 50), Size(80, 0)},
        {"a centre reaching out of the image", Rect(25, 40, 20, 20), Size(100, 50), Size(75, 0)},
    };
    for (const Case& c : cases) {
        MFScale9Sprite* sprite = panel(Rect(0, 0, 30, 30), c.centre);
        sprite->setContentSize(c.size);
        EXPECT_EQ(sprite->getCenterContentSize(), c.centreSize) << c.name;
        for (int tag = 0; tag < 9; ++tag) {
            engine::Sprite* slice = sprite->getSlice(tag);
            const Rect& rect = slice->getTextureRect();
            EXPECT_GE(rect.size.width, 0) << c.name << " slice " << tag;
            EXPECT_GE(rect.size.height, 0) << c.name << " slice " << tag;
            EXPECT_GE(slice->getScaleX(), 0) << c.name << " slice " << tag;
            EXPECT_GE(slice->getScaleY(), 0) << c.name << " slice " << tag;
            // A zero-length slice can lead to 0 / 0. The comparisons above already fail on a NaN
            // scale; positions may be negative, so they need this test of their own.
            EXPECT_FALSE(std::isnan(slice->getPositionX()) || std::isnan(slice->getPositionY())) << c.name;
        }
    }
}

TEST_F(MFScale9SpriteTest, ColourOpacityAndBlendReachEverySlice) {
    MFScale9Sprite* sprite = panel();
    EXPECT_TRUE(sprite->getIsOpacityModifyRGB());
    EXPECT_EQ(sprite->getBlendFunc(), (engine::BlendFunc{1, 0x303}));
    sprite->setColor(engine::Color3B(10, 20, 30));
    sprite->setOpacity(128);
    sprite->setBlendFunc(engine::BlendFunc{0x302, 0x303});
    // The slices report the plain colour although opacity is 128 and modifies RGB: getColor() does
    // not give the multiplied values.
    for (int tag = 0; tag < 9; ++tag) {
        EXPECT_EQ(sprite->getSlice(tag)->getColor(), engine::Color3B(10, 20, 30));
        EXPECT_EQ(sprite->getSlice(tag)->getOpacity(), 128);
        EXPECT_EQ(sprite->getSlice(tag)->getBlendFunc(), (engine::BlendFunc{0x302, 0x303}));
    }
    EXPECT_EQ(sprite->getColor(), engine::Color3B(10, 20, 30));
    EXPECT_EQ(sprite->getOpacity(), 128);
}

TEST_F(MFScale9SpriteTest, AMissingImageIsLoggedAndGivesNoNode) {
    LogCapture log;
    EXPECT_EQ(MFScale9Sprite::createWithFile("no/such/panel.png", Rect(0, 0, 9, 9), Rect(3, 3, 3, 3)), nullptr);
    EXPECT_EQ(log.countEndingWith("Failed to initialize MFScale9Sprite at path: no/such/panel.png"), 1u);
}

// A 100 x 50 panel centred at (240, 160): taps inside, outside, cancelled, with touch on or off.
TEST_F(MFScale9SpriteTest, TapsCallTheScriptOnReleaseInsideOnly) {
    const struct Case {
        const char* name;
        bool touchEnabled;
        Point down, up;
        bool cancelled;
        int taps, lowerBegan;
    } cases[] = {
        {"touch off: passes through", false, Point(240, 160), Point(240, 160), false, 0, 1},
        {"a tap inside", true, Point(240, 160), Point(245, 162), false, 1, 0},
        {"released outside", true, Point(240, 160), Point(400, 160), false, 0, 0},
        {"pressed outside", true, Point(100, 160), Point(240, 160), false, 0, 1},
        {"cancelled inside", true, Point(240, 160), Point(240, 160), true, 0, 0},
    };
    for (const Case& c : cases) {
        MFScale9Sprite* sprite = panel();
        sprite->setContentSize(Size(100, 50));
        sprite->setPosition(Point(240, 160));
        sprite->setTouchEnabled(c.touchEnabled);
        sprite->registerScriptHandler(countingHandler());
        scene_->addChild(sprite);
        // Made afresh for each case, so its count starts at 0; it goes to 1 when the panel lets a
        // press through. The press alone decides that: x 100 is left of the panel's 190 to 290,
        // while a release at 400 comes after the touch was claimed.
        LowerTouchHandler lower;
        press(c.down.x, c.down.y);
        if (c.cancelled) {
            cancel(c.up.x, c.up.y);
        } else {
            lift(c.up.x, c.up.y);
        }
        EXPECT_EQ(taps(), c.taps) << c.name;
        EXPECT_EQ(lower.began, c.lowerBegan) << c.name;
        sprite->removeFromParent();
        EXPECT_EQ(engine::TouchDispatcher::getInstance()->findHandler(sprite), nullptr) << "unregistered on exit";
    }
}

TEST_F(MFScale9SpriteTest, ASecondHandlerReplacesTheFirst) {
    MFScale9Sprite* sprite = panel();
    sprite->setTouchEnabled(true);
    sprite->setPosition(Point(240, 160));
    scene_->addChild(sprite);
    sprite->registerScriptHandler(countingHandler());
    engine::LuaEngine::defaultEngine()->executeString("taps = 10");
    const int second = countingHandler();
    sprite->registerScriptHandler(second);
    EXPECT_EQ(sprite->getScriptHandler(), second);
    press(240, 160);
    lift(240, 160);
    // Both functions add to the same global, so a first handler still in place would have made
    // this 2.
    EXPECT_EQ(taps(), 1);
    sprite->unregisterScriptHandler();
    press(240, 160);
    lift(240, 160);
    EXPECT_EQ(taps(), 1);
}

// A tap on a nine-slice button is asked for just before the scroll layer its page may sit on
// (-129), whether touches were on when it came on stage or were switched on there.
TEST_F(MFScale9SpriteTest, ATouchEnabledNodeClaimsTapsAtPriorityMinus130AndSwallowsThem) {
    for (const bool onStageFirst : {false, true}) {
        MFScale9Sprite* sprite = panel();
        if (onStageFirst) scene_->addChild(sprite);
        sprite->setTouchEnabled(true);
        if (!onStageFirst) scene_->addChild(sprite);
        const engine::TargetedTouchHandler* handler = engine::TouchDispatcher::getInstance()->findHandler(sprite);
        ASSERT_NE(handler, nullptr) << "on stage first: " << onStageFirst;
        EXPECT_EQ(handler->getPriority(), -130) << "on stage first: " << onStageFirst;
        EXPECT_TRUE(handler->isSwallowsTouches()) << "on stage first: " << onStageFirst;
        sprite->removeFromParent();
    }
}

}  // namespace

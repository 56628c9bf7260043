/*
 * Drives a text entry field from opening to closing with simulated keyboard input, taps and
 * frames. Opening it attaches its text field to the input dispatcher and registers it for touches;
 * typed text then collects until a line break hands it to a Lua function, or a cancel hands over
 * an empty one. The fixture builds one field with a recording script function, logs keyboard
 * openings and closings, and puts a game layer behind it to count touches that get past.
 * Dispatchers, layout manager and Lua state are shared by the whole process, so tests undo what
 * they change there.
 */
#include "mflib/MFEditField.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <string>
#include <vector>

#include "LuaBridge.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaFunctionRegistry.h"
#include "engine/lua/LuaStackGuard.h"
#include "engine/render/GLView.h"
#include "engine/text/IMEDispatcher.h"
#include "mflib/MFLayoutManager.h"
#include "support/GameLayer.h"
#include "support/LuaProbe.h"
#include "support/ScopedScreenSize.h"

namespace {

using luaprobe::global;
using luaprobe::luaState;
using luaprobe::runLua;

// Half the width is 568, where the background is placed. The tap cases split the screen into
// quarters at 568 and 320.
constexpr float kWidth = 1136.0f;
constexpr float kHeight = 640.0f;
constexpr float kStep = 0.05f;

class MFEditFieldTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LuaBridge::initializeLua(); }

    void SetUp() override {
        // Stands in for the platform's keyboard: true is logged for each request to open it, false
        // for each to close it. The lambda holds `this`, so TearDown takes it out before the
        // fixture is destroyed.
        engine::IMEDispatcher::getInstance()->setKeyboardHandler([this](bool open) { keyboard.push_back(open); });
        luaHeight = lua_gettop(luaState());
        runLua("received = {}");

        background = engine::Sprite::create();
        background->setContentSize(engine::Size(600, 60));
        cancelItem = engine::MenuItem::create();
        cancelItem->setContentSize(engine::Size(40, 40));
        cursor = engine::Sprite::create();
        cursor->setContentSize(engine::Size(2, 20));
        field = MFEditField::createWithBackground(background, engine::Point(568, 0), cancelItem, engine::Point(900, 30),
                                                  nullptr, engine::Point(), cursor, engine::Rect(100, 10, 400, 40),
                                                  "Arial", 24, recorder());
        ASSERT_NE(field, nullptr);
        // create hands out an autoreleased field, which the frames run by step() could free. This
        // reference keeps it until TearDown gives it back.
        field->retain();
        field->onEnter();  // on stage, so the cursor's actions run
        game = new GameLayer();
        game->init();
        // Priority 0 lies behind the field's -128, since lower numbers are asked first. The layer
        // gets a touch only if the field lets it pass.
        engine::TouchDispatcher::getInstance()->addTargetedDelegate(game, 0, true);
    }

    void TearDown() override {
        if (field) {
            field->onExit();
            field->release();
        }
        engine::TouchDispatcher::getInstance()->removeDelegate(game);
        game->release();
        engine::AutoreleasePool::shared().drain();
        engine::IMEDispatcher::getInstance()->setKeyboardHandler(nullptr);
        // Clears the global `field` too, which some tests point at a field of their own, so no
        // later script can reach a dead object through it.
        runLua("received = nil field = nil");
        EXPECT_EQ(lua_gettop(luaState()), luaHeight);
    }

    // The script function the field hands its text to: keeps every text it gets.
    static int recorder() {
        engine::LuaStackGuard guard(luaState());
        runLua("recorder__ = function(text) received[#received + 1] = '[' .. text .. ']' end");
        lua_getglobal(luaState(), "recorder__");
        return engine::LuaFunctionRegistry::store(luaState(), -1);
    }

    // Joins the texts with commas: two calls with "hello" and "again" read "[hello],[again]". The
    // brackets make one empty text, "[]", differ from no call at all, "".
    static std::string receivedTexts() {
        runLua("result__ = table.concat(received, ',')");
        return global("result__");
    }

    // Goes to whatever is attached to the input dispatcher, not to `field` directly, so it also
    // shows whether a field is still listening.
    static void type(const std::string& text) {
        engine::IMEDispatcher::getInstance()->dispatchInsertText(text.c_str(), text.size());
    }

    // Takes view coordinates, with y counted down from the top. A point 30 above the bottom edge
    // is therefore y = 640 - 30 = 610.
    static void tap(float x, float y) {
        const int ids[] = {1};
        const float xs[] = {x};
        const float ys[] = {y};
        engine::TouchDispatcher::getInstance()->handleTouchesBegin(1, ids, xs, ys);
        engine::TouchDispatcher::getInstance()->handleTouchesEnd(1, ids, xs, ys);
    }

    static void step(float seconds) {
        // The small tolerance keeps rounding in the running sum from adding a frame: step(0.1)
        // must give two steps of 0.05, not three.
        for (float t = 0.0f; t < seconds - 1e-4f; t += kStep) engine::Director::getInstance()->mainLoop(kStep);
    }

    // Visibility, keyboard and touch registration have to agree; a field with only some of them
    // would be hidden but swallow touches, or be shown but deaf to typing.
    bool isOpen() const {
        return field->isVisible() && field->getTextField()->isAttachedWithIME() &&
               engine::TouchDispatcher::getInstance()->findHandler(field) != nullptr;
    }

    // First of the members, so the view is set before the others and put back after them.
    ScopedScreenSize screen{kWidth, kHeight};
    // The test holds no reference of its own to these three parts, so they may be used only while
    // the field is alive.
    engine::Sprite* background = nullptr;
    engine::MenuItem* cancelItem = nullptr;
    engine::Sprite* cursor = nullptr;
    MFEditField* field = nullptr;
    GameLayer* game = nullptr;
    std::vector<bool> keyboard;
    int luaHeight = 0;
};

TEST_F(MFEditFieldTest, ActivationOpensTheKeyboardShowsTheFieldAndSwallowsEveryTouch) {
    EXPECT_FALSE(field->isVisible()) << "hidden after creation";
    EXPECT_EQ(field->description(), "<MFEditField | Tag = -1>");
    EXPECT_EQ(field->getTextField()->getColor(), engine::Color3B(218, 197, 152));
    EXPECT_EQ(field->getTextField()->getPosition(), engine::Point(100, 10));
    EXPECT_EQ(background->getAnchorPoint(), engine::Point(0.5f, 0));
    EXPECT_EQ(cancelItem->getPosition(), engine::Point(900, 30));
    field->setIsActive(true);
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(keyboard, std::vector<bool>{true});
    EXPECT_TRUE(field->getButtonMenu()->isTouchEnabled());
    auto* handler = engine::TouchDispatcher::getInstance()->findHandler(field);
    EXPECT_EQ(handler->getPriority(), -128);
    EXPECT_EQ(field->getCursorSprite()->numberOfRunningActions(), 0u) << "an empty field has no cursor yet";

    tap(300, 500);  // the lower half of the screen
    EXPECT_EQ(game->began, 0) << "swallowed";
    EXPECT_TRUE(isOpen()) << "the field stays open";

    field->setIsActive(false);
    EXPECT_FALSE(field->isVisible());
    EXPECT_FALSE(field->getTextField()->isAttachedWithIME());
    EXPECT_EQ(keyboard, (std::vector<bool>{true, false}));
    tap(300, 500);
    EXPECT_EQ(game->began, 1);

    // Set while the field is closed, so the next activation has to register with the new value.
    field->setTouchPriority(-300);
    field->setIsActive(true);
    EXPECT_EQ(engine::TouchDispatcher::getInstance()->findHandler(field)->getPriority(), -300);
    // The field swallows every touch, so its button menu must be asked first; otherwise a tap on
    // the cancel item would stop at the field.
    const auto order = engine::TouchDispatcher::getInstance()->getTargetedHandlers();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0]->getDelegate(), static_cast<engine::TargetedTouchDelegate*>(field->getButtonMenu()))
        << "the field's own button comes before the field";
}

TEST_F(MFEditFieldTest, ReturnHandsTheTextToTheScriptAndClosesTheField) {
    field->setIsActive(true);
    type("hello");
    EXPECT_EQ(field->getTextField()->getString(), "hello");
    // The line break acts as the return key and is not part of the text. It may come alone, as
    // here, or at the end of an insert, as in "again\n" below.
    type("\n");
    EXPECT_EQ(receivedTexts(), "[hello]");
    EXPECT_EQ(field->getTextField()->getString(), "");
    EXPECT_FALSE(field->isVisible());
    EXPECT_FALSE(field->getTextField()->isAttachedWithIME());
    EXPECT_EQ(keyboard, (std::vector<bool>{true, false}));
    // It can be opened again.
    field->setIsActive(true);
    type("again\n");
    EXPECT_EQ(receivedTexts(), "[hello],[again]");
}

TEST_F(MFEditFieldTest, CancelClosesTheFieldAndHandsAnEmptyText) {
    struct Case {
        const char* how;
        float x, y;  // a tap in view coordinates, or none below 0
        bool closes;
    };
    // Besides the cancel item, a tap in the upper right quarter cancels: x = 1000 is past 568 and
    // y = 100 is above the middle at 320. The other two taps miss one of these conditions each and
    // must leave both field and text alone.
    const Case cases[] = {
        {"the cancel item's action", -1, -1, true},
        {"a tap on the cancel item", 900, kHeight - 30, true},
        {"upper right", 1000, 100, true},
        {"lower right", 1000, 400, false},
        {"upper left", 500, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        runLua("received = {}");
        field->setIsActive(true);
        type("abc");
        if (c.x < 0) {
            cancelItem->activate();
        } else {
            tap(c.x, c.y);
        }
        // A cancel calls the script once with an empty text, so the script learns that the entry
        // ended; a tap that does not close the field makes no call.
        EXPECT_EQ(field->isVisible(), !c.closes);
        EXPECT_EQ(receivedTexts(), c.closes ? "[]" : "");
        EXPECT_EQ(field->getTextField()->getString(), c.closes ? "" : "abc");
        // Needed for the cases that leave the field open: without emptying it, "abc" from the
        // lower right case would become "abcabc" in the next one.
        field->closeField();
    }
    EXPECT_EQ(game->began, 0) << "every tap was the field's";
}

TEST_F(MFEditFieldTest, AnInsertThatWouldPassTheMaximumLengthIsRefusedWhole) {
    struct Case {
        int maxLength;
        std::vector<std::string> typed;
        std::string text;
    };
    // With a limit of 5, "def" after "abc" would make 6 and is dropped whole, not cut to "de"; the
    // shorter "de" then still fits, and "f" does not. A limit of 0 takes no text, so it does not
    // mean unlimited.
    const Case cases[] = {
        {5, {"abc", "def", "de", "f"}, "abcde"},
        {3, {"\xc3\xa9\xc3\xa9", "\xc3\xa9", "a"}, "\xc3\xa9\xc3\xa9\xc3\xa9"},  // characters, not bytes
        {40, {std::string(40, 'a'), "b"}, std::string(40, 'a')},
        {0, {"a"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxLength);
        field->setMaxLength(c.maxLength);
        field->setIsActive(true);
        for (const std::string& text : c.typed) type(text);
        EXPECT_EQ(field->getTextField()->getString(), c.text);
        // Empties the text for the next case, which would otherwise start with characters that
        // count against its own limit.
        field->closeField();
    }
    EXPECT_EQ(MFEditField::kDefaultMaxLength, 40);
}

TEST_F(MFEditFieldTest, TheCursorAppearsWithTheFirstCharacterAndBlinksEightTenthsOnTwoTenthsOff) {
    field->setIsActive(true);
    EXPECT_FALSE(cursor->isVisible());
    type("a");
    // The cursor is centred in the text's rectangle: y = 10 plus half of the 20 left over by a
    // cursor of height 20 in a height of 40, so 20.
    EXPECT_FLOAT_EQ(cursor->getPositionY(), 10 + (40 - 20) * 0.5f);
    // x is the rectangle's left edge at 100, plus the text's width, plus a gap of 4. The width is
    // still 0, as the cursor is placed before the "a" is added.
    EXPECT_FLOAT_EQ(cursor->getPositionX(), 100 + 0 + 4) << "placed after the text as it was";
    struct Sample {
        float at;
        bool visible;
    };
    // A cycle lasts one second, on until 0.8 and off until 1.0. The samples keep clear of the
    // switches, and 1.1 and 1.9 show that the cycle repeats.
    const Sample samples[] = {{0.1f, true}, {0.75f, true}, {0.9f, false}, {1.1f, true}, {1.9f, false}};
    float now = 0.0f;
    for (const Sample& s : samples) {
        step(s.at - now);
        now = s.at;
        EXPECT_EQ(cursor->isVisible(), s.visible) << "at " << s.at;
    }
    // Drawing the field follows the text with the cursor.
    field->onDraw(field->getTextField());
    EXPECT_FLOAT_EQ(cursor->getPositionX(), 100 + field->getTextField()->getContentSize().width + 4);

    field->setIsActive(false);
    EXPECT_FALSE(cursor->isVisible());
    EXPECT_EQ(cursor->numberOfRunningActions(), 0u);
    // The text is set while the field is closed, so the blinking below must come from the
    // activation and not from an insert.
    field->getTextField()->setString("kept");
    field->setIsActive(true);
    EXPECT_EQ(cursor->numberOfRunningActions(), 1u) << "a field holding text blinks at once";
}

TEST_F(MFEditFieldTest, TheFieldSitsOnTheKeyboardAndClosesWhenTheKeyboardGoes) {
    MFLayoutManager* layout = MFLayoutManager::sharedManager();
    // The layout manager is shared with other tests, so its flag is remembered and put back as
    // soon as the tablet case has been dispatched.
    const bool wasTablet = layout->isIPad();
    field->setIsActive(true);
    engine::IMEKeyboardNotificationInfo info;
    // Only the keyboard's final rectangle is filled in. Its height of 300 is where the field's
    // lower edge must go: y = 300 on a phone, 228 on a tablet.
    info.end = engine::Rect(0, 0, kWidth, 300);
    layout->setIsIPad(false);
    engine::IMEDispatcher::getInstance()->dispatchKeyboardWillShow(info);
    EXPECT_FLOAT_EQ(field->getPositionY(), 300);
    layout->setIsIPad(true);
    engine::IMEDispatcher::getInstance()->dispatchKeyboardWillShow(info);
    layout->setIsIPad(wasTablet);
    EXPECT_FLOAT_EQ(field->getPositionY(), 300 - 72) << "a tablet keeps it 72 points lower";
    EXPECT_FLOAT_EQ(field->getPositionX(), 0);
    // The keyboard can go away without the field asking for it. The field must then close too, or
    // it would stay on screen with nothing to type on.
    engine::IMEDispatcher::getInstance()->dispatchKeyboardWillHide(info);
    EXPECT_FALSE(field->isVisible());
    EXPECT_FALSE(field->getTextField()->isAttachedWithIME());
}

TEST_F(MFEditFieldTest, AScriptThatRemovesTheFieldWhenItGetsTheTextIsSafe) {
    engine::RefPtr<engine::Node> parent(engine::Node::create());
    runLua("received = {}");
    // The handler sees a closed field, takes it away, and the test lets go of it too.
    const int handler = [] {
        engine::LuaStackGuard guard(luaState());
        runLua(
            "remover__ = function(text) received[#received + 1] = text .. ':' .. tostring(field:isVisible()) "
            "field:removeFromParentAndCleanup(true) field = nil end");
        lua_getglobal(luaState(), "remover__");
        return engine::LuaFunctionRegistry::store(luaState(), -1);
    }();
    MFEditField* own = MFEditField::createWithBackground(engine::Sprite::create(), engine::Point(),
                                                         engine::MenuItem::create(), engine::Point(), nullptr,
                                                         engine::Point(), engine::Sprite::create(),
                                                         engine::Rect(0, 0, 100, 20), "Arial", 20, handler);
    // From here the parent holds the only lasting reference, the one the script takes away in the
    // middle of the field's own return handling.
    parent->addChild(own);
    {
        engine::LuaStackGuard guard(luaState());
        // tolua takes the object as a void pointer and goes by the type name, so the address must
        // be that of an MFEditField.
        tolua_pushusertype(luaState(), static_cast<MFEditField*>(own), "MFEditField");
        lua_setglobal(luaState(), "field");
    }
    own->setIsActive(true);
    type("bye\n");
    // "false" is the visibility the script saw: the field closes first and calls the script
    // afterwards.
    EXPECT_EQ(receivedTexts(), "bye:false");
    // `own` can still be read here because the autorelease pool keeps the field. After the drain
    // below the pointer must not be used.
    EXPECT_EQ(own->getParent(), nullptr);
    EXPECT_FALSE(own->getTextField()->isAttachedWithIME());
    engine::AutoreleasePool::shared().drain();  // the last references go here
    type("more");                               // nobody listens any more
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

// A script that asks for the next line at once opens the field again from its return function:
// the field stays attached to the keyboard and takes the next line too.
TEST_F(MFEditFieldTest, AFieldReopenedFromItsReturnFunctionTakesTheNextText) {
    // The script looks up `field` when it is called, not when it is defined, so the global can be
    // set after the field exists.
    const int handler = [] {
        engine::LuaStackGuard guard(luaState());
        runLua("reopener__ = function(text) received[#received + 1] = text field:setIsActive(true) end");
        lua_getglobal(luaState(), "reopener__");
        return engine::LuaFunctionRegistry::store(luaState(), -1);
    }();
    // This field has no parent, so the RefPtr keeps it alive for the length of the test.
    engine::RefPtr<MFEditField> own(
        MFEditField::createWithBackground(engine::Sprite::create(), engine::Point(), engine::MenuItem::create(),
                                          engine::Point(), nullptr, engine::Point(), engine::Sprite::create(),
                                          engine::Rect(0, 0, 100, 20), "Arial", 20, handler));
    ASSERT_TRUE(own);
    {
        engine::LuaStackGuard guard(luaState());
        tolua_pushusertype(luaState(), static_cast<MFEditField*>(own.get()), "MFEditField");
        lua_setglobal(luaState(), "field");
    }
    own->setIsActive(true);
    type("ab\n");
    EXPECT_TRUE(own->getTextField()->isAttachedWithIME()) << "reopened by the script";
    type("cd");
    type("\n");
    // "cd" and not "abcd": the first text is cleared although the script reopened the field during
    // the call. The closing steps must come before the call, since any that came after it would
    // undo the reopening.
    EXPECT_EQ(receivedTexts(), "ab,cd");
    EXPECT_TRUE(own->isVisible());
    EXPECT_TRUE(own->getTextField()->isAttachedWithIME());
    EXPECT_NE(engine::TouchDispatcher::getInstance()->findHandler(own.get()), nullptr);
    EXPECT_EQ(keyboard.back(), true) << "the keyboard is left open";
    // The second return reopened the field as well, so it has to be closed here to leave the
    // shared dispatchers before it is released.
    own->setIsActive(false);
}

TEST_F(MFEditFieldTest, AFieldWithoutItsPartsIsRefused) {
    // The refusal is logged to stderr, so the capture must start before the call that fails.
    testing::internal::CaptureStderr();
    EXPECT_EQ(MFEditField::createWithBackground(nullptr, engine::Point(), cancelItem, engine::Point(), nullptr,
                                                engine::Point(), cursor, engine::Rect(), "Arial", 20, 0),
              nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("MFEditField needs a background"), std::string::npos);
}

}  // namespace

/*
 * Sends touches to a one-item menu through the touch dispatcher and checks the item's state, its
 * pixels and its callback. The fixture draws the menu once before each test, so touches meet a
 * menu that is already in place. The callback adds to activations_, which the tests read after a
 * run of begin, move, end or cancel phases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/GlTestContext.h"

namespace {

using enginetest::kGreen;
using enginetest::kRed;

using engine::Point;

class MenuGlTest : public enginetest::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        const std::string red = writePng("menu_red.png", 16, 16, kRed);
        const std::string green = writePng("menu_green.png", 16, 16, kGreen);
        item_ = engine::MenuItemSprite::create(engine::Sprite::create(red), engine::Sprite::create(green));
        // Comparing the sender with the item makes a wrong sender appear as "other" instead of
        // counting as a good activation.
        item_->setCallback(
            [this](engine::Ref* sender) { activations_.push_back(sender == item_.get() ? "item" : "other"); });
        engine::Menu* menu = engine::Menu::createWithItems({item_.get()});
        scene_->addChild(menu);
        frame();
    }
    // Frame pixels with the origin at the top left, as the platform reports them.
    static void touch(void (engine::TouchDispatcher::*phase)(int, const int[], const float[], const float[]), float x,
                      float y) {
        const int id[] = {0};
        // Callers give y upwards from the bottom, as pixel() does, so it is turned over here: y =
        // 30 goes out as kHeight - 30.
        const float xs[] = {x}, ys[] = {kHeight - y};
        (engine::TouchDispatcher::getInstance()->*phase)(1, id, xs, ys);
    }

    engine::RefPtr<engine::MenuItemSprite> item_;
    std::vector<std::string> activations_;
};

TEST_F(MenuGlTest, TheItemUnderTheFingerShowsSelectedAndActivatesOnRelease) {
    EXPECT_EQ(pixel(32, 32), kRed) << "an item sits at the menu's centre, the middle of the window";
    touch(&engine::TouchDispatcher::handleTouchesBegin, 33, 30);
    frame();
    EXPECT_TRUE(item_->isSelected());
    EXPECT_EQ(pixel(32, 32), kGreen) << "the selected image shows while pressed";
    touch(&engine::TouchDispatcher::handleTouchesEnd, 33, 30);
    frame();
    EXPECT_EQ(activations_, (std::vector<std::string>{"item"}));
    EXPECT_EQ(pixel(32, 32), kRed);
}

TEST_F(MenuGlTest, MovingOffTheItemOrCancellingActivatesNothing) {
    touch(&engine::TouchDispatcher::handleTouchesBegin, 32, 32);
    // The 16 x 16 item centred on (32, 32) spans 24 to 40, so (5, 5) is well outside it.
    touch(&engine::TouchDispatcher::handleTouchesMove, 5, 5);
    EXPECT_FALSE(item_->isSelected());
    touch(&engine::TouchDispatcher::handleTouchesEnd, 5, 5);

    touch(&engine::TouchDispatcher::handleTouchesBegin, 32, 32);
    touch(&engine::TouchDispatcher::handleTouchesCancel, 32, 32);
    EXPECT_FALSE(item_->isSelected());

    touch(&engine::TouchDispatcher::handleTouchesBegin, 2, 2);  // outside every item
    touch(&engine::TouchDispatcher::handleTouchesEnd, 32, 32);
    // A disabled item must ignore even a full press at its centre. The one check at the end covers
    // all four touch sequences.
    item_->setEnabled(false);
    touch(&engine::TouchDispatcher::handleTouchesBegin, 32, 32);
    touch(&engine::TouchDispatcher::handleTouchesEnd, 32, 32);
    EXPECT_TRUE(activations_.empty());
}

}  // namespace

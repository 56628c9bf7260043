/*
 * Checks menu layout and the rule on which children a menu accepts, without a window or a frame.
 * Positions are compared exactly, and the autorelease pool is drained by hand at the end of each
 * test.
 */
#include "engine/scene/Menu.h"

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"

namespace {

using engine::Point;

engine::MenuItem* itemOfHeight(float width, float height) {
    engine::MenuItem* item = engine::MenuItem::create();
    item->setContentSize(engine::Size(width, height));
    return item;
}

TEST(MenuTest, AlignmentCentresTheItemsAroundTheMenusOrigin) {
    engine::MenuItem* a = itemOfHeight(10, 20);
    engine::MenuItem* b = itemOfHeight(30, 40);
    engine::Menu* menu = engine::Menu::createWithItems({a, b});
    menu->alignItemsVerticallyWithPadding(10);
    // 20 + 10 + 40 = 70 high, from 35 down to -35.
    EXPECT_EQ(a->getPosition(), Point(0, 25));
    // Positions are item centres. Item a spans 35 to 15, centre 25; after the gap of 10, b spans 5
    // to -35, centre -15.
    EXPECT_EQ(b->getPosition(), Point(0, -15));
    menu->alignItemsHorizontallyWithPadding(10);
    // 10 + 10 + 30 = 50 wide, from -25 to 25.
    EXPECT_EQ(a->getPosition(), Point(-20, 0));
    // Along x, a spans -25 to -15 and b spans -5 to 25, so the centres are -20 and 10. The y of
    // the earlier vertical layout must return to 0.
    EXPECT_EQ(b->getPosition(), Point(10, 0));
    engine::AutoreleasePool::shared().drain();
}

TEST(MenuTest, OnlyMenuItemsAreTaken) {
    engine::Menu* menu = engine::Menu::create();
    testing::internal::CaptureStderr();
    menu->addChild(engine::Node::create());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Menu takes only menu items"), std::string::npos);
    EXPECT_EQ(menu->getChildrenCount(), 0u);
    // The arguments after the item are z-order 0 and tag 9; the lookup below uses the tag.
    menu->addChild(engine::MenuItem::create(), 0, 9);
    EXPECT_NE(menu->getChildByTag(9), nullptr);
    EXPECT_EQ(menu->getTouchPriority(), engine::Menu::kHandlerPriority);
    engine::AutoreleasePool::shared().drain();
}

}  // namespace

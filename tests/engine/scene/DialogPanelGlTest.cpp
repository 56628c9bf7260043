#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/Director.h"
#include "engine/scene/DialogPanel.h"
#include "engine/scene/LayerColor.h"
#include "tests/engine/GlTestContext.h"

namespace {

using enginetest::kRed;

class DialogPanelGlTest : public enginetest::GlTest {};

// The dialog on the notification node is drawn over the scene: its shade dims the game at the
// edge, and its box hides the game in the middle.
TEST_F(DialogPanelGlTest, TheDialogIsDrawnOverTheRunningScene) {
    scene_->addChild(engine::LayerColor::create(engine::Color4B(255, 0, 0, 255), kWidth, kHeight));
    frame();
    ASSERT_EQ(pixel(2, 2), kRed);
    engine::DialogPanel* dialog = engine::DialogPanel::create({"Title", "Message", "OK", ""},
                                                              engine::Size(kWidth, kHeight), [](int) {});
    engine::Director::getInstance()->setNotificationNode(dialog);
    frame();
    const std::uint32_t edge = pixel(2, 2);
    EXPECT_LT(edge >> 24, 0xc0u) << "the shade dims the game: " << std::hex << edge;
    EXPECT_GT(edge >> 24, 0x40u) << "and lets it show through: " << std::hex << edge;
    const std::uint32_t middle = pixel(kWidth / 2, kHeight / 2);
    EXPECT_LT(middle >> 24, 0x40u) << "the box covers the game: " << std::hex << middle;
    dialog->answer(0);
    frame();
    EXPECT_EQ(pixel(2, 2), kRed) << "an answered dialog is not drawn";
}

}  // namespace

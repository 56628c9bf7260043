/*
 * Looks at what a paged scroll layer puts on a 64 x 64 window: the dots that mark the current
 * page, and the pages themselves as the layer moves. Pages across are one window apart here, so
 * page n starts at 64n plus the layer's position, and the tests move the layer directly instead of
 * dragging it. The dot tests leave the pages empty so that nothing else is drawn; the page tests
 * switch the dots off.
 */
#include "mflib/MFScrollLayer.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/base/Array.h"
#include "engine/scene/LayerColor.h"
#include "tests/engine/GlTestContext.h"

namespace {

using enginetest::kBlack;
using enginetest::kBlue;
using enginetest::kGreen;

constexpr std::uint32_t kWhite = 0xffffffff;
// 0x96 is 150, the layer's default for the dots of other pages.
constexpr std::uint32_t kGrey = 0x969696ff;

class MFScrollLayerGlTest : public enginetest::GlTest {
protected:
    MFScrollLayer* addLayer(int pages) {
        engine::Array* layers = engine::Array::create();
        for (int i = 0; i < pages; ++i) layers->addObject(engine::Layer::create());
        MFScrollLayer* layer = MFScrollLayer::nodeWithLayers(layers, 0);
        scene_->addChild(layer);
        return layer;
    }
};

// On a 64 x 64 window: two dots 32 apart centred at (32, 8), the current one white.
TEST_F(MFScrollLayerGlTest, TheDotsShowTheCurrentPageAndStayPutWhileThePagesMove) {
    MFScrollLayer* layer = addLayer(2);
    const struct Step {
        const char* name;
        int page;
        float shift;
        std::uint32_t left, right;
    } steps[] = {
        {"first page", 0, 0, kWhite, kGrey},
        {"second page", 1, 0, kGrey, kWhite},
        {"pages moved by a drag", 1, 25, kGrey, kWhite},
    };
    for (const Step& s : steps) {
        layer->selectPage(s.page);
        // selectPage() first puts the layer at its page, so the shift counts from there: page 1
        // stands at -64 and the drag leaves it at -39, while the dots keep their places.
        layer->setPositionX(layer->getPositionX() + s.shift);
        frame();
        EXPECT_EQ(pixel(16, 8), s.left) << s.name;
        EXPECT_EQ(pixel(48, 8), s.right) << s.name;
        EXPECT_EQ(pixel(32, 8), kBlack) << s.name;
    }
    // Page 1 is still current, so the right dot takes the selected colour.
    layer->setPagesIndicatorNormalColor(engine::Color4B(0, 0, 255, 255));
    layer->setPagesIndicatorSelectedColor(engine::Color4B(0, 255, 0, 255));
    layer->setPagesIndicatorPosition(engine::Point(32, 40));
    frame();
    EXPECT_EQ(pixel(16, 40), kBlue);
    EXPECT_EQ(pixel(48, 40), kGreen);
    layer->setShowPagesIndicator(false);
    frame();
    EXPECT_EQ(pixel(48, 40), kBlack);
}

TEST_F(MFScrollLayerGlTest, StackedPagesShowAColumnOfDotsNearTheRightEdge) {
    MFScrollLayer* layer = addLayer(2);
    layer->setIsHorizontal(false);
    frame();
    // x = 64 - ceil(64 / 8) = 56; y = 32 -/+ 16, the first page on top.
    EXPECT_EQ(pixel(56, 48), kWhite);
    EXPECT_EQ(pixel(56, 16), kGrey);
}

TEST_F(MFScrollLayerGlTest, ThePagesInViewAreDrawnAsTheLayerMoves) {
    engine::Array* layers = engine::Array::create();
    for (const engine::Color4B& colour : {engine::Color4B(255, 0, 0, 255), engine::Color4B(0, 255, 0, 255)}) {
        engine::Layer* page = engine::Layer::create();
        page->addChild(engine::LayerColor::create(colour, 64, 64));
        layers->addObject(page);
    }
    MFScrollLayer* layer = MFScrollLayer::nodeWithLayers(layers, 0);
    layer->setShowPagesIndicator(false);
    scene_->addChild(layer);
    const struct {
        float x;
        std::uint32_t left, right;
    } steps[] = {
        {0, enginetest::kRed, enginetest::kRed},
        {-32, enginetest::kRed, kGreen},
        {-64, kGreen, kGreen},
        {-100, kGreen, kBlack},
    };
    // At -32 the red page covers -32 to 32 and the green one 32 to 96; at -100 the green page ends
    // at 28, so x 54 is past the last page.
    for (const auto& s : steps) {
        layer->setPositionX(s.x);
        frame();
        EXPECT_EQ(pixel(10, 32), s.left) << "at x " << s.x;
        EXPECT_EQ(pixel(54, 32), s.right) << "at x " << s.x;
    }
}

// A page's child may reach over the screen while its page lies wholly beside it, on either side.
TEST_F(MFScrollLayerGlTest, APageChildOverTheScreenIsDrawnWhereverItsPageStarts) {
    // Both place the 32-wide child at x 16 to 48: 128 - 112 with the layer at 0, and 144 - 128.
    // The page itself covers 128 to 192 or -128 to -64, so skipping pages by their own bounds
    // would lose the child.
    const struct Case {
        const char* name;
        int page;      // the page that holds the child
        float childX;  // in its page's space
        float layerX;  // where the layer stands
    } cases[] = {
        {"a page to the right", 2, -112, 0},
        {"a page to the left", 0, 144, -128},
    };
    for (const Case& c : cases) {
        engine::Array* layers = engine::Array::create();
        for (int i = 0; i < 3; ++i) layers->addObject(engine::Layer::create());
        engine::LayerColor* child = engine::LayerColor::create(engine::Color4B(0, 255, 0, 255), 32, 64);
        child->setPositionX(c.childX);
        static_cast<engine::Node*>(layers->objectAtIndex(c.page))->addChild(child);
        MFScrollLayer* layer = MFScrollLayer::nodeWithLayers(layers, 0);
        layer->setShowPagesIndicator(false);
        scene_->addChild(layer);
        layer->setPositionX(c.layerX);
        frame();
        EXPECT_EQ(pixel(32, 32), kGreen) << c.name;
        EXPECT_EQ(pixel(56, 32), kBlack) << c.name;
        layer->removeFromParent();
    }
}

}  // namespace

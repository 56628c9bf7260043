/*
 * Checks what the performance overlay shows, what it costs in draw calls and how often its text is
 * renewed. The fixture installs its own line provider on the shared overlay, and the tests switch
 * the overlay on, render frames and compare its reading and text with the renderer's statistics.
 * The overlay and the renderer outlive each test, so whatever a test changes on them is put back
 * in TearDown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/PerformanceOverlay.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/GlTestContext.h"

namespace {

using engine::PerformanceOverlay;
using enginetest::kBlue;
using enginetest::kGreen;
using enginetest::kRed;

class LinesOfTheProgram : public PerformanceOverlay::Provider {
public:
    std::vector<std::string> overlayLines() override { return {"messages 3.0/s"}; }
};

class PerformanceOverlayGlTest : public enginetest::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        before_ = overlay()->getProvider();
        overlay()->setProvider(&lines_);
    }
    // lines_ dies with the fixture, so the overlay must get its former provider back before that.
    // The clear colour returns to opaque black because one test sets it to white.
    void TearDown() override {
        overlay()->setEnabled(false);
        overlay()->setProvider(before_);
        engine::Renderer::getInstance()->setClearColor(engine::Color4F(0, 0, 0, 1));
        GlTest::TearDown();
    }

    static PerformanceOverlay* overlay() { return PerformanceOverlay::getInstance(); }
    static const engine::Renderer::Stats& lastFrame() { return engine::Renderer::getInstance()->getLastFrameStats(); }

    // Squares of three textures apart from one another: three draw calls.
    void addThreeSquares() {
        const std::vector<std::uint32_t> colours = {kRed, kGreen, kBlue};
        for (std::size_t i = 0; i < colours.size(); ++i) {
            const std::string file = writePng("overlay_" + std::to_string(i) + ".png", 8, 8, colours[i]);
            engine::Sprite* sprite = engine::Sprite::create(file);
            // The centres are at x = 8, 28 and 48, so the 8-wide squares span 4 to 12, 24 to 32
            // and 44 to 52 and never touch.
            sprite->setPosition(engine::Point(8.0f + 20.0f * static_cast<float>(i), 8.0f));
            scene_->addChild(sprite);
        }
    }

    LinesOfTheProgram lines_;
    PerformanceOverlay::Provider* before_ = nullptr;
};

TEST_F(PerformanceOverlayGlTest, ShowsTheRenderersOwnNumbersOfTheSceneAndAddsAtMostTwoDrawCalls) {
    // A white frame shows the dark panel.
    engine::Renderer::getInstance()->setClearColor(engine::Color4F(1, 1, 1, 1));
    addThreeSquares();
    frame();
    // A copy, not a reference: the later frames change what lastFrame() returns, and these numbers
    // are the baseline to the end of the test.
    const engine::Renderer::Stats without = lastFrame();
    ASSERT_EQ(without.drawCalls, 3u);
    ASSERT_EQ(pixel(10, 53), 0xffffffffu);

    overlay()->setEnabled(true);
    frame();
    const PerformanceOverlay::Reading& shown = overlay()->getShownReading();
    // The reading must leave out the overlay's own drawing, while lastFrame() below includes it.
    EXPECT_EQ(shown.drawCalls, without.drawCalls);
    EXPECT_EQ(shown.visibleNodes, without.visibleNodes);
    // Three 8 x 8 textures at 4 bytes a texel make 768 bytes. This is only a lower bound, since
    // other textures may be loaded too.
    EXPECT_GE(shown.textureBytes, 3u * 8 * 8 * 4);
    EXPECT_GE(lastFrame().drawCalls, without.drawCalls + 1);
    EXPECT_LE(lastFrame().drawCalls, without.drawCalls + 2) << "one panel and one label";
    const std::string& text = overlay()->getShownText();
    EXPECT_NE(text.find("draw calls 3 (scene)"), std::string::npos) << text;
    EXPECT_NE(text.find("visible nodes " + std::to_string(without.visibleNodes)), std::string::npos) << text;
    EXPECT_NE(text.find("\nmessages 3.0/s"), std::string::npos) << "the program's lines follow the engine's";
    // The top byte of a pixel is red. It was 0xff in the white frame above, so a value below 0x80
    // can only come from the panel.
    EXPECT_LT(pixel(10, 53) >> 24, 0x80u) << "the translucent panel darkens the top left of the frame";

    overlay()->setEnabled(false);
    frame();
    EXPECT_EQ(lastFrame().drawCalls, without.drawCalls);
}

TEST_F(PerformanceOverlayGlTest, TheTextIsMadeAgainAFewTimesASecondNotEveryFrame) {
    overlay()->setEnabled(true);
    frame();
    const unsigned long madeAt = overlay()->getShownReading().frame;
    // The squares arrive after the first reading was made of an empty scene, so a reading that
    // still says 0 draw calls is the old one.
    addThreeSquares();
    frame(0.1f);
    EXPECT_EQ(overlay()->getShownReading().frame, madeAt) << "a tenth of a second later";
    EXPECT_EQ(overlay()->getShownReading().drawCalls, 0u);
    // This brings the time since the reading to 0.3 s, by which it must have been made again.
    frame(0.2f);
    EXPECT_GT(overlay()->getShownReading().frame, madeAt);
    EXPECT_EQ(overlay()->getShownReading().drawCalls, 3u);
}

TEST_F(PerformanceOverlayGlTest, FrameTimesAreTheMedianAndWorstOfTheLastSecond) {
    engine::ManualClock clock;
    overlay()->setEnabled(true);
    // This sample is 2 s old when the others arrive. If it were kept, the worst time would be 900
    // ms.
    overlay()->recordFrameWork(0.9, clock.now());
    clock.advance(2.0);
    // The samples are out of order on purpose: the middle one recorded is 0.3, but the median is
    // 0.2, or 200 ms.
    for (double seconds : {0.1, 0.3, 0.2}) overlay()->recordFrameWork(seconds, clock.now());
    frame();
    EXPECT_DOUBLE_EQ(overlay()->getShownReading().medianFrameMs, 200.0);
    EXPECT_DOUBLE_EQ(overlay()->getShownReading().worstFrameMs, 300.0) << "the frame two seconds ago is gone";
    EXPECT_NE(overlay()->getShownText().find("frame 200.00 ms median, 300.00 ms worst (1 s)"), std::string::npos)
        << overlay()->getShownText();
}

}  // namespace

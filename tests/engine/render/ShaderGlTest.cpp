/*
 * Covers shader programs from building to drawing: the cached built-in ones, a custom one with a
 * uniform, a broken one, and the blend and vertex colours that feed a sprite's pixels. A custom
 * program is compiled, given its attribute slots, linked, cached under a key and then handed to a
 * sprite. The drawing tests run a frame and read pixels back from the framebuffer.
 */
#include <gtest/gtest.h>

#include "engine/render/GLProgram.h"
#include "engine/render/ShaderCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/GlTestContext.h"

namespace {

using enginetest::kBlack;
using enginetest::kGreen;
using enginetest::kRed;
using enginetest::kYellow;

using engine::Point;

// The output depends on the uniform alone. The sprite's texture and vertex colour are ignored, so
// the pixel shows whether this program ran and which tint it held.
const char* const kTintFragment =
    "precision mediump float;\n"
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform vec4 u_tint;\n"
    "void main() { gl_FragColor = u_tint; }\n";

class ShaderGlTest : public enginetest::GlTest {
protected:
    // Returns a linked program, or null if creating or linking it fails.
    static engine::GLProgram* tintProgram() {
        engine::GLProgram* program = engine::GLProgram::createWithByteArrays(
            engine::GLProgram::positionTextureColorVertexShader(), kTintFragment);
        if (!program) return nullptr;
        // The attribute slots must be bound before linking, as GL applies such bindings at link
        // time.
        program->addAttribute("a_position", 0);
        program->addAttribute("a_color", 1);
        program->addAttribute("a_texCoord", 2);
        if (!program->link()) return nullptr;
        // Uniform locations exist only in a linked program, so they are looked up after link.
        program->updateUniforms();
        return program;
    }
};

TEST_F(ShaderGlTest, TheThreeBuiltInProgramsAreLinked) {
    for (const char* key : {engine::ShaderCache::kPositionColor, engine::ShaderCache::kPositionTextureColor,
                            engine::ShaderCache::kPositionLengthTextureColor}) {
        engine::GLProgram* program = engine::ShaderCache::getInstance()->programForKey(key);
        ASSERT_NE(program, nullptr) << key;
        EXPECT_TRUE(program->isLinked()) << key;
    }
    EXPECT_EQ(engine::ShaderCache::getInstance()->programForKey("NoSuchProgram"), nullptr);
}

TEST_F(ShaderGlTest, ACachedCustomProgramWithAUniformDrawsTheSprite) {
    engine::GLProgram* program = tintProgram();
    ASSERT_NE(program, nullptr);
    engine::ShaderCache::getInstance()->addProgram(program, "TestTint");
    // GL sets a uniform on the program in use, so use comes before setUniform4f.
    program->use();
    program->setUniform4f("u_tint", 1, 1, 0, 1);
    engine::Sprite* sprite = engine::Sprite::create(writePng("shader_red.png", 8, 8, kRed));
    sprite->setShaderProgram(engine::ShaderCache::getInstance()->programForKey("TestTint"));
    sprite->setPosition(Point(32, 32));
    scene_->addChild(sprite);
    frame();
    // The texture is red, so yellow proves that the custom program and its tint drew the sprite.
    EXPECT_EQ(pixel(32, 32), kYellow);
    EXPECT_EQ(pixel(10, 10), kBlack);

    // After a lost context the program is rebuilt, uniforms and all.
    engine::Renderer::getInstance()->onContextRecreated();
    // The tint is not set again after this. Yellow in the next frame therefore means that the
    // rebuilt program got its stored uniform value back.
    engine::GLProgram::reloadAll();
    frame();
    EXPECT_EQ(pixel(32, 32), kYellow);
}

TEST_F(ShaderGlTest, ABrokenShaderFailsToLinkAndSaysWhy) {
    engine::GLProgram* program =
        engine::GLProgram::createWithByteArrays(engine::GLProgram::positionTextureColorVertexShader(), "not glsl");
    // Keeps the expected compiler message out of the test's output. The capture is ended before
    // the ASSERT below, which could otherwise leave the test with stderr still captured.
    testing::internal::CaptureStderr();
    // The null check comes first, so a failed creation counts as not linked instead of crashing.
    const bool linked = program && program->link();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(linked);
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->getLastError().empty());
}

TEST_F(ShaderGlTest, BlendFunctionAndVertexColoursChangeHowASpriteLands) {
    scene_->addChild(engine::LayerColor::create(engine::Color4B(255, 0, 0, 255), 64, 64));
    engine::Sprite* additive = engine::Sprite::create(writePng("shader_green.png", 16, 16, kGreen));
    // With both factors one, the colours are summed: (255, 0, 0) + (0, 255, 0) gives yellow, where
    // an ordinary blend would leave green.
    additive->setBlendFunc(engine::BlendFunc{engine::BlendFunc::kOne, engine::BlendFunc::kOne});
    additive->setPosition(Point(16, 32));
    scene_->addChild(additive);

    engine::Sprite* shaded = engine::Sprite::create(writePng("shader_white.png", 16, 16, 0xffffffff));
    shaded->setPosition(Point(48, 32));
    for (int corner : {engine::Sprite::kBottomLeft, engine::Sprite::kBottomRight}) {
        shaded->setVertexColor(corner, engine::Color4B(0, 0, 0, 255));
    }
    scene_->addChild(shaded);
    frame();
    EXPECT_EQ(pixel(16, 32), kYellow) << "green added onto red";
    // The sprite covers y 24 to 40 and fades from black at the bottom to white at the top. Row 25
    // is about 1.5 / 16 of the way up, near 24 of 255; row 39 is about 15.5 / 16, near 247.
    const std::uint32_t bottom = pixel(48, 25), top = pixel(48, 39);
    EXPECT_LT(bottom >> 24, 64u) << "dark towards the black corners";
    EXPECT_GT(top >> 24, 200u);
    EXPECT_EQ(shaded->getVertexColor(engine::Sprite::kTopLeft), engine::Color4B(255, 255, 255, 255));
}

}  // namespace

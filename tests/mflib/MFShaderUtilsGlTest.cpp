/*
 * Runs the shader helpers against a GL context and judges them by three things: what the shared
 * program cache holds, which program the nodes carry, and the pixels that come out. Programs are
 * first loaded or built under string keys, then put on a node tree by key or from a pair of shader
 * files. Because the cache is a singleton, a key left behind would be visible to later tests, so
 * the fixture removes the keys used here.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "android_platform/LogCapture.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/ShaderCache.h"
#include "engine/scene/Sprite.h"
#include "mflib/MFShaderUtils.h"
#include "support/ShippedAssetsGlTest.h"

namespace {

using engine::Point;

engine::ShaderCache* cache() {
    return engine::ShaderCache::getInstance();
}

// The application's shaders from the shipped assets; the cache and the resource root are put
// back afterwards.
class MFShaderUtilsGlTest : public ShippedAssetsGlTest {
protected:
    // Removes the keys before the base fixture is torn down. "Broken" and "Missing" are listed
    // although they should never be cached, so that a build which unexpectedly succeeds cannot
    // leak into another test.
    void TearDown() override {
        for (const char* key : {MFShaderUtils::kBlurSlowKey, MFShaderUtils::kDimmedKey, "Broken", "Missing"}) {
            cache()->removeProgramForKey(key);
        }
        ShippedAssetsGlTest::TearDown();
    }

    // The temporary stream is destroyed at the end of its statement, which flushes and closes the
    // file before the path is handed to a shader loader.
    static std::string writeText(const std::string& name, const std::string& text) {
        const std::string path = ::testing::TempDir() + name;
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(MFShaderUtilsGlTest, TheApplicationShadersAreCachedLinked) {
    LogCapture log;
    MFShaderUtils::loadShaders();
    for (const char* key : {"MFShaderBlurSlow", "MFShaderDimmed"}) {
        engine::GLProgram* program = cache()->programForKey(key);
        ASSERT_NE(program, nullptr) << key;
        EXPECT_TRUE(program->isLinked()) << key;
        // Matching only the end of the line ignores whatever stands before the colon; a count of
        // one also rules out loading the same key twice.
        EXPECT_EQ(log.countEndingWith(std::string(": Loading shader ") + key), 1u);
    }
    engine::GLProgram* blur = cache()->programForKey("MFShaderBlurSlow");
    // GL answers -1 for a uniform that is absent or was optimised away, so a location of 0 or more
    // proves the linked program really uses it.
    for (const char* uniform : {"pixelSize", "direction", "radius", "weights"}) {
        EXPECT_GE(blur->getUniformLocationForName(uniform), 0) << uniform;
    }
    EXPECT_GE(blur->getUniformLocationForName("weights[15]"), 0) << "room for sixteen weights";
}

TEST_F(MFShaderUtilsGlTest, AProgramThatDoesNotBuildIsLoggedAndNotCached) {
    const std::string broken = writeText("broken.fsh", "void main() { gl_FragColor = undefinedThing; }\n");
    LogCapture log;
    // The capture has to be closed by GetCapturedStderr below, as gtest allows only one stderr
    // capture at a time.
    testing::internal::CaptureStderr();  // the engine's own account of the compiler's complaint
    EXPECT_FALSE(MFShaderUtils::createAndCacheShader(nullptr, broken.c_str(), "Broken"));
    EXPECT_FALSE(MFShaderUtils::createAndCacheShader(nullptr, "shaders/no_such.fsh", "Missing"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(cache()->programForKey("Broken"), nullptr);
    EXPECT_EQ(cache()->programForKey("Missing"), nullptr);
    EXPECT_EQ(log.countEndingWith(": Could not build shader Broken"), 1u);
    EXPECT_EQ(log.countEndingWith(": Could not build shader Missing"), 1u);
}

TEST_F(MFShaderUtilsGlTest, ProgramsApplyToTheWholeTreeAndResetToTheEnginesOwn) {
    MFShaderUtils::loadShaders();
    engine::Sprite* root = engine::Sprite::create(writePng("shader_white.png", 16, 16, 0xffffffff));
    engine::Node* middle = engine::Node::create();
    engine::Node* leaf = engine::Node::create();
    engine::Node* sibling = engine::Node::create();
    middle->addChild(leaf);
    root->addChild(middle);
    root->addChild(sibling);
    root->setPosition(Point(32, 32));
    scene_->addChild(root);
    // Three levels plus a second branch, so a helper that stopped at the direct children or
    // followed only one child would fail.
    const engine::Node* tree[] = {root, middle, leaf, sibling};

    MFShaderUtils::applyShader(root, "MFShaderDimmed");
    for (const engine::Node* node : tree) EXPECT_EQ(node->getShaderProgram(), cache()->programForKey("MFShaderDimmed"));
    frame();
    // The top byte is red. White's 255 halved is 127.5, and the tolerance accepts 127 to 129,
    // whichever way the driver rounds.
    EXPECT_NEAR(static_cast<int>(pixel(32, 32) >> 24), 128, 1) << "dimmed to half";
    EXPECT_EQ(pixel(32, 32) & 0xff, 0xffu) << "alpha kept";

    LogCapture log;
    MFShaderUtils::applyShader(root, "NoSuchShader");
    MFShaderUtils::applyShader(nullptr, "MFShaderDimmed");
    EXPECT_EQ(log.countEndingWith(": No Shader program found for NoSuchShader"), 1u);
    EXPECT_EQ(leaf->getShaderProgram(), cache()->programForKey("MFShaderDimmed")) << "unchanged";

    MFShaderUtils::resetShaders(root);
    for (const engine::Node* node : tree) {
        EXPECT_EQ(node->getShaderProgram(), cache()->programForKey(engine::ShaderCache::kPositionTextureColor));
    }
    frame();
    EXPECT_EQ(pixel(32, 32), 0xffffffffu);

    // The vertex stage is the engine's own source written to a file, so the green result can only
    // come from the custom fragment shader.
    const std::string vertex = writeText("own.vsh", engine::GLProgram::positionTextureColorVertexShader());
    const std::string green =
        writeText("own.fsh", "precision lowp float;\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n");
    MFShaderUtils::applyShaderVertex(root, vertex.c_str(), green.c_str());
    // The leaf's program serves as the reference for the pointer comparison below: the whole tree
    // must share one program, not hold one built per node.
    engine::GLProgram* own = leaf->getShaderProgram();
    ASSERT_NE(own, nullptr);
    for (const engine::Node* node : tree) EXPECT_EQ(node->getShaderProgram(), own);
    EXPECT_NE(own, cache()->programForKey(engine::ShaderCache::kPositionTextureColor));
    frame();
    EXPECT_EQ(pixel(32, 32), enginetest::kGreen);
}

}  // namespace

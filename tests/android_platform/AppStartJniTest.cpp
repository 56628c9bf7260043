// The app's own start through the surface entry point, with the demo assets: the first frame
// shows the splash, "lua/init.lua" runs on the next scheduler tick, and the frame after that
// shows the scripts' first screen: the landing with the game's title.
#include <jni.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "LuaBridge.h"
#include "engine/platform/JniHelper.h"
#include "engine/render/Image.h"
#include "jvm/EmbeddedJvm.h"

extern "C" {
void Java_com_moorfield_tamarack_TamarackRenderer_nativeConfigure(JNIEnv*, jclass, jstring, jstring);
void Java_com_moorfield_tamarack_TamarackRenderer_nativeInit(JNIEnv*, jclass, jint, jint);
void Java_com_moorfield_tamarack_TamarackRenderer_nativeRender(JNIEnv*, jclass);
void Java_com_moorfield_tamarack_TamarackRenderer_nativeScreenshot(JNIEnv*, jclass, jstring);
}

namespace {

struct Rgb {
    int r, g, b;
};

Rgb pixel(const engine::Image& image, int x, int y) {
    const std::uint32_t rgba = image.pixelAt(x, y);
    return Rgb{static_cast<int>(rgba >> 24), static_cast<int>((rgba >> 16) & 0xFF),
               static_cast<int>((rgba >> 8) & 0xFF)};
}

TEST(AppStartJniTest, SplashThenTheScriptsOneTickLaterThenTheirFirstScreen) {
    JNIEnv* env = EmbeddedJvm::start(EmbeddedJvm::Flavor::Bare);
    ASSERT_NE(env, nullptr);
    char pattern[] = "/tmp/appstart-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    auto java = [env](const std::string& text) { return engine::JniHelper::newStringUTF8(env, text); };
    Java_com_moorfield_tamarack_TamarackRenderer_nativeConfigure(env, nullptr, java(TAMARACK_SOURCE_DIR "/assets"),
                                                                 java(dir));
    auto frameAndShot = [&](const char* name) {
        Java_com_moorfield_tamarack_TamarackRenderer_nativeRender(env, nullptr);
        const std::string path = dir + "/" + name + ".png";
        Java_com_moorfield_tamarack_TamarackRenderer_nativeScreenshot(env, nullptr, java(path));
        engine::Image image;
        EXPECT_TRUE(image.initWithFile(path)) << name;
        return image;
    };
    // A point on the felt in the splash, and on the stem of the first letter of the landing's
    // title.
    const int x = 319;
    const int y = 118;

    Java_com_moorfield_tamarack_TamarackRenderer_nativeInit(env, nullptr, 1136, 640);
    const engine::Image splash = frameAndShot("splash");
    EXPECT_EQ(LuaBridge::sharedManager()->getCommandHandler(), 0) << "no script runs before the splash is drawn";
    const Rgb felt = pixel(splash, x, y);
    EXPECT_GT(felt.g, felt.r) << "felt green expected, got " << felt.r << "," << felt.g << "," << felt.b;

    frameAndShot("scripts");
    EXPECT_NE(LuaBridge::sharedManager()->getCommandHandler(), 0) << "lua/init.lua ran on the splash's next tick";

    const engine::Image first = frameAndShot("first");
    const Rgb button = pixel(first, x, y);
    EXPECT_GT(button.r, 150) << button.r << "," << button.g << "," << button.b;
    EXPECT_GT(button.r, button.g);
    EXPECT_GT(button.g, button.b) << "the gold of the landing's title";
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace

/*
 * Builds a repeatable busy scene for the frame benchmarks. One static call sets up the view,
 * writes four small PNG files, fills the scene from them, hands it to the director and runs a loop
 * with no time passing. From then on the director's main loop drives it: actions move sprites and
 * the scheduler calls the scene's update. The layout comes from loop indexes alone, so it is the
 * same in each run.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/core/Director.h"
#include "engine/render/GLView.h"
#include "engine/render/Image.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/text/LabelTTF.h"

namespace enginebench {

// A busy screen: 500 sprites of four textures (one in five moving back and forth), 50 text
// labels, and a per-frame update on the scene, laid out on a 1136 x 640 design.
class BusyScene : public engine::Scene {
public:
    static constexpr int kSprites = 500;
    static constexpr int kLabels = 50;
    static constexpr float kWidth = 1136;
    static constexpr float kHeight = 640;

    static BusyScene* install() {
        engine::GLView* view = engine::GLView::getInstance();
        view->setFrameSize(kWidth, kHeight);
        view->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::NoBorder);
        engine::Director::getInstance()->setOpenGLView(view);
        auto* scene = new BusyScene();
        scene->init();
        scene->populate();
        engine::Director::getInstance()->replaceScene(scene);
        // Gives up the reference that came with new, which leaves the director as the owner. The
        // returned pointer is borrowed and lasts only while the director keeps the scene.
        scene->release();
        engine::Director::getInstance()->mainLoop(0);
        return scene;
    }

    void update(float dt) override { elapsed_ += dt; }

private:
    static std::string writeTexture(int index) {
        const int side = 32;
        std::vector<std::uint8_t> pixels(side * side * 4);
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            // Index 0 gives red 0 and green 255, index 3 gives 180 and 75; from index 5 on, 60 *
            // index would no longer fit a byte.
            pixels[i] = static_cast<std::uint8_t>(60 * index);
            pixels[i + 1] = static_cast<std::uint8_t>(255 - 60 * index);
            pixels[i + 2] = static_cast<std::uint8_t>(i % 255);
            pixels[i + 3] = 255;
        }
        const std::string path = "/tmp/engine_bench_" + std::to_string(index) + ".png";
        engine::Image(side, side, std::move(pixels)).saveToPng(path);
        return path;
    }

    void populate() {
        std::vector<std::string> files;
        for (int i = 0; i < 4; ++i) files.push_back(writeTexture(i));
        for (int i = 0; i < kSprites; ++i) {
            engine::Sprite* sprite = engine::Sprite::create(files[static_cast<std::size_t>(i) % files.size()]);
            sprite->setPosition(engine::Point(static_cast<float>((i * 37) % 1136), static_cast<float>((i * 53) % 640)));
            sprite->setRotation(static_cast<float>(i % 360));
            if (i % 5 == 0) {
                engine::MoveBy* move = engine::MoveBy::create(1.0f, engine::Point(40, 0));
                sprite->runAction(engine::RepeatForever::create(engine::Sequence::create({move, move->reverse()})));
            }
            // Within one z order i grows by 3, so the textures run 0, 3, 2, 1 and sprites added
            // there in succession never share one.
            addChild(sprite, i % 3);
        }
        // Five rows of ten, from (60, 40) to (1050, 520), at a z order above the sprites' 0 to 2.
        for (int i = 0; i < kLabels; ++i) {
            engine::LabelTTF* label = engine::LabelTTF::create("Player " + std::to_string(i) + " 1,250", "Arial", 18);
            label->setPosition(
                engine::Point(static_cast<float>(60 + (i % 10) * 110), static_cast<float>(40 + (i / 10) * 120)));
            addChild(label, 5);
        }
        scheduleUpdate();
    }

    float elapsed_ = 0;
};

}  // namespace enginebench

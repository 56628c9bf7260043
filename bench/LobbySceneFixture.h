/*
 * Sets up a paged lobby and holds it in the middle of a swipe, so that a benchmark can time one
 * frame after another in a steady state. The constructor builds the pages, installs them through
 * the director and, for the nine-slice kind, presses a finger and drags it past the slide
 * threshold. Each frame then nudges the finger, or the plain pages directly, and runs the main
 * loop. The destructor lifts the touch and swaps in an empty scene, so the object must outlive its
 * last frame.
 */
#pragma once

#include <string>

#include "engine/base/Array.h"
#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/GLView.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/text/LabelTTF.h"
#include "mflib/MFScale9Sprite.h"
#include "mflib/MFScrollLayer.h"

namespace lobbybench {

// The demo lobby's pages (assets/lua/screens/lobby.lua): 3 pages of 12 tables, each a
// nine-slice button with two labels, on a 1136 x 640 window, with the page dots. A finger drags
// the pages; every frame moves it, so a frame is one of a swipe in progress. The plain twin
// has the same pages with a plain sprite per button and the same labels, dragged by hand.
class LobbyScene {
public:
    static constexpr float kWidth = 1136;
    static constexpr float kHeight = 640;
    static constexpr int kPages = 3;
    static constexpr int kTablesPerPage = 12;
    static constexpr int kColumns = 4;

    enum class Kind { NineSlice, Plain };

    explicit LobbyScene(Kind kind) : kind_(kind) {
        engine::GLView* view = engine::GLView::getInstance();
        // Window and design have the same size, so touch positions and scene positions share one
        // scale and only y needs turning round.
        view->setFrameSize(kWidth, kHeight);
        view->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::NoBorder);
        engine::Director::getInstance()->setOpenGLView(view);
        engine::Scene* scene = engine::Scene::create();
        engine::Array* pages = engine::Array::create();
        for (int page = 0; page < kPages; ++page) pages->addObject(makePage(page));
        if (kind_ == Kind::NineSlice) {
            pagesNode_ = MFScrollLayer::nodeWithLayers(pages, 0);
        } else {
            pagesNode_ = engine::Layer::create();
            for (engine::Ref* page : *pages) {
                auto* node = static_cast<engine::Node*>(page);
                // The child count is read before the page is added, so the pages land at x = 0,
                // 1136 and 2272.
                node->setPosition(engine::Point(static_cast<float>(pagesNode_->getChildrenCount()) * kWidth, 0));
                pagesNode_->addChild(node);
            }
        }
        scene->addChild(pagesNode_);
        engine::Director::getInstance()->replaceScene(scene);
        engine::Director::getInstance()->mainLoop(0);
        // The drag comes after the scene is installed and has run one loop, since the touches are
        // meant for the pages in it.
        if (kind_ == Kind::NineSlice) startDrag();
    }

    ~LobbyScene() {
        // Finger 0 has been down since the constructor. Cancelling it before the scene is replaced
        // ends the gesture while the pages still exist; the plain kind never sent a touch.
        if (kind_ == Kind::NineSlice) touch(&engine::TouchDispatcher::handleTouchesCancel, kFingerWhileSliding);
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        engine::Director::getInstance()->mainLoop(0);
    }

    // One frame of the swipe: the finger (or, for the plain twin, the pages) moves on.
    void frame() {
        // The sign flips each time, so the finger alternates between x = 401 and 403, and the
        // plain pages between -569 and -567. The pages move on each call but never drift away from
        // the half-page position, which keeps the frames comparable.
        step_ = -step_;
        if (kind_ == Kind::NineSlice) {
            touch(&engine::TouchDispatcher::handleTouchesMove, kFingerWhileSliding + step_);
        } else {
            pagesNode_->setPositionX(kSlide + step_);
        }
        engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
    }

    // Lets a benchmark report where the pages ended up, to confirm that both kinds were measured
    // at about the same offset.
    float pagesX() const { return pagesNode_->getPositionX(); }

private:
    static constexpr float kDragStartX = 1000;
    static constexpr float kFingerY = 300;
    static constexpr float kSlideThreshold = 30;
    // Half a page to the left after the slide threshold: two pages share the screen.
    static constexpr float kSlide = -568;
    // 1000 - 30 - 568 = 402. The threshold is taken off separately because the slide is counted
    // from where it starts, at x = 970, and not from the press.
    static constexpr float kFingerWhileSliding = kDragStartX - kSlideThreshold + kSlide;

    static std::string buttonImage() { return TAMARACK_SOURCE_DIR "/assets/images/button.png"; }

    engine::Node* button(int table) const {
        const engine::Size size(240, 100);
        engine::Node* normal = nullptr;
        engine::Node* pressed = nullptr;
        if (kind_ == Kind::NineSlice) {
            // The corners are 28 by 28: 28 + 184 + 28 = 240 across and 28 + 16 + 28 = 72 down. At
            // a height of 100 they keep their size and the middle band grows from 16 to 44.
            const engine::Rect rect(0, 0, 240, 72), centre(28, 28, 184, 16);
            auto* a = MFScale9Sprite::createWithFile(buttonImage(), rect, centre);
            auto* b = MFScale9Sprite::createWithFile(buttonImage(), rect, centre);
            a->setContentSize(size);
            b->setContentSize(size);
            b->setColor(engine::Color3B(190, 160, 110));
            normal = a;
            pressed = b;
        } else {
            auto* a = engine::Sprite::create(buttonImage());
            auto* b = engine::Sprite::create(buttonImage());
            a->setScaleY(size.height / 72);
            b->setScaleY(size.height / 72);
            normal = a;
            pressed = b;
        }
        engine::MenuItemSprite* item = engine::MenuItemSprite::create(normal, pressed);
        // Name and stakes above, "seated/max" below, as the lobby labels a table.
        engine::LabelTTF* name = engine::LabelTTF::create("Table " + std::to_string(table) + "  5/10", "Arial", 24);
        name->setPosition(engine::Point(size.width / 2, 64));
        item->addChild(name, 1);
        engine::LabelTTF* seats = engine::LabelTTF::create("3/9 seated", "Arial", 20);
        seats->setPosition(engine::Point(size.width / 2, 32));
        item->addChild(seats, 1);
        return item;
    }

    engine::Layer* makePage(int page) const {
        engine::Layer* layer = engine::Layer::create();
        engine::Menu* menu = engine::Menu::create();
        menu->setPosition(engine::Point(0, 0));
        for (int n = 0; n < kTablesPerPage; ++n) {
            // Table numbers run on across the pages: page 0 has 1 to 12, page 2 has 25 to 36.
            engine::Node* item = button(page * kTablesPerPage + n + 1);
            const int column = n % kColumns, row = n / kColumns;
            // Centres the four columns on the page at x = 175, 437, 699 and 961, with rows at y =
            // 420, 302 and 184. The press at (1000, 300) is thus close to the centre of the last
            // button in the middle row.
            item->setPosition(engine::Point(kWidth / 2 + (column - (kColumns - 1) / 2.0f) * 262, 420.0f - row * 118));
            menu->addChild(item);
        }
        layer->addChild(menu);
        return layer;
    }

    void startDrag() {
        touch(&engine::TouchDispatcher::handleTouchesBegin, kDragStartX);
        touch(&engine::TouchDispatcher::handleTouchesMove, kDragStartX - kSlideThreshold);  // the slide starts
        touch(&engine::TouchDispatcher::handleTouchesMove, kFingerWhileSliding);
    }

    static void touch(void (engine::TouchDispatcher::*phase)(int, const int[], const float[], const float[]), float x) {
        const int ids[] = {0};
        // The scene's y counts from the bottom and the touch's from the top, so 300 goes in as
        // 340. The id stays 0 in all phases, which ties the moves and the cancel to the same
        // finger.
        const float xs[] = {x}, ys[] = {kHeight - kFingerY};
        (engine::TouchDispatcher::getInstance()->*phase)(1, ids, xs, ys);
    }

    Kind kind_;
    engine::Node* pagesNode_ = nullptr;
    float step_ = 1;
};

}  // namespace lobbybench

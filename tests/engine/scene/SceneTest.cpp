/*
 * Replaces scenes through the director and checks when the change happens and in which order the
 * scenes are told. Scenes that write their lifecycle calls into a shared journal make that order
 * visible. A replacement takes effect in mainLoop, so each replaceScene is followed by one pass
 * with no time elapsed.
 */
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/MoveBy.h"
#include "engine/core/Director.h"

namespace {

class Watched : public engine::Scene {
public:
    // The scene is made with new rather than create(), so the constructor calls init() itself. The
    // journal is not owned and must outlive the scene.
    Watched(std::vector<std::string>* journal, std::string name) : journal_(journal), name_(std::move(name)) { init(); }
    void onEnter() override {
        Scene::onEnter();
        journal_->push_back(name_ + " enter");
    }
    void onExit() override {
        journal_->push_back(name_ + " exit");
        Scene::onExit();
    }
    void cleanup() override {
        journal_->push_back(name_ + " cleanup");
        Scene::cleanup();
    }

private:
    std::vector<std::string>* journal_;
    std::string name_;
};

TEST(SceneTest, AReplacingSceneTakesOverAtTheNextFrameAfterTheOldOneLeaves) {
    auto* director = engine::Director::getInstance();
    std::vector<std::string> journal;
    auto first = engine::RefPtr<Watched>::adopt(new Watched(&journal, "first"));
    auto second = engine::RefPtr<Watched>::adopt(new Watched(&journal, "second"));
    director->replaceScene(first.get());
    EXPECT_NE(director->getRunningScene(), first.get()) << "not before the next frame";
    director->mainLoop(0);
    EXPECT_EQ(director->getRunningScene(), first.get());

    engine::Node* mover = engine::Node::create();
    first->addChild(mover);
    mover->runAction(engine::MoveBy::create(1, engine::Point(10, 0)));
    director->replaceScene(second.get());
    director->mainLoop(0);
    EXPECT_EQ(director->getRunningScene(), second.get());
    // The old scene exits and is cleaned up before the new one enters, so the two are never active
    // together.
    EXPECT_EQ(journal, (std::vector<std::string>{"first enter", "first exit", "first cleanup", "second enter"}));
    // The move lasts 1 s and no time has passed, so it cannot have simply finished.
    EXPECT_EQ(mover->numberOfRunningActions(), 0u) << "the old scene's actions stop with it";

    director->replaceScene(second.get());  // the running scene again: nothing happens
    director->mainLoop(0);
    EXPECT_EQ(journal.size(), 4u);
    // A plain scene takes over so that the director lets go of "second", which writes its exit and
    // cleanup while the local journal still exists.
    director->replaceScene(engine::Scene::create());
    director->mainLoop(0);
}

}  // namespace

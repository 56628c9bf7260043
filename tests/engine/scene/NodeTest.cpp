/*
 * Covers the scene graph's base node: where anchor, scale and rotation put its content, how points
 * convert between spaces, how children are ordered and found, and when they enter and leave the
 * stage. Expected geometry is worked out by hand from position minus anchor times size. The stage
 * tests call a scene's onEnter() and onExit() directly, so no director or window is involved.
 */
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using engine::Point;
using engine::Rect;
using engine::Size;

// Conversions pass through float matrices, with sines and cosines when rotated, so points are
// compared within a thousandth.
void expectNear(const Point& actual, const Point& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

// Returns an owning pointer, so the node stays alive when a test drains the autorelease pool or
// removes it from a parent.
engine::RefPtr<engine::Node> makeNode(const Point& position, const Size& size, const Point& anchor) {
    engine::RefPtr<engine::Node> node(engine::Node::create());
    node->setContentSize(size);
    node->setAnchorPoint(anchor);
    node->setPosition(position);
    return node;
}

TEST(NodeTest, AnchorAndIgnoreAnchorPlaceTheContent) {
    struct Case {
        const char* name;
        Point anchor;
        bool ignoreAnchor;
        Rect box;
    };
    // For the centre case the box starts at 100 - 0.5 * 40 = 80 and 50 - 0.5 * 20 = 40. With the
    // anchor ignored, the same node starts at its position, (100, 50).
    const Case cases[] = {
        {"default anchor (0, 0)", Point(0, 0), false, Rect(100, 50, 40, 20)},
        {"centre", Point(0.5f, 0.5f), false, Rect(80, 40, 40, 20)},
        {"top right", Point(1, 1), false, Rect(60, 30, 40, 20)},
        {"anchor ignored", Point(0.5f, 0.5f), true, Rect(100, 50, 40, 20)},
    };
    for (const Case& c : cases) {
        auto node = makeNode(Point(100, 50), Size(40, 20), c.anchor);
        node->ignoreAnchorPointForPosition(c.ignoreAnchor);
        EXPECT_EQ(node->boundingBox(), c.box) << c.name;
    }
    // Defaults differ by type: a plain node hangs from its bottom left corner, a sprite from its
    // centre, and a layer ignores its anchor.
    EXPECT_EQ(engine::Node::create()->getAnchorPoint(), Point(0, 0));
    EXPECT_EQ(engine::Sprite::create()->getAnchorPoint(), Point(0.5f, 0.5f));
    EXPECT_TRUE(engine::Layer::create()->isIgnoreAnchorPointForPosition());
    engine::AutoreleasePool::shared().drain();
}

TEST(NodeTest, ScaleAndRotationTurnAboutTheAnchorPoint) {
    auto node = makeNode(Point(100, 100), Size(40, 20), Point(0.5f, 0.5f));
    node->setScale(2.0f);
    // Doubled to 80 by 40 about the centre (100, 100), so the box starts at 100 - 40 = 60 and 100
    // - 20 = 80.
    EXPECT_EQ(node->boundingBox(), Rect(60, 80, 80, 40));
    node->setScale(1.0f);
    node->setRotation(90);  // clockwise
    // A quarter turn swaps the sides to 20 by 40 about the same centre, which puts the origin at
    // 100 - 10 = 90 and 100 - 20 = 80.
    const Rect box = node->boundingBox();
    EXPECT_NEAR(box.origin.x, 90, 1e-3);
    EXPECT_NEAR(box.origin.y, 80, 1e-3);
    EXPECT_NEAR(box.size.width, 20, 1e-3);
    EXPECT_NEAR(box.size.height, 40, 1e-3);
    // The local top-left corner (0, 20) turns clockwise to the top right of the anchor.
    expectNear(node->convertToWorldSpace(Point(0, 20)), Point(110, 120), "corner after rotation");
}

TEST(NodeTest, CoordinatesConvertThroughEveryAncestorAndBack) {
    auto parent = makeNode(Point(100, 100), Size(200, 200), Point(0.5f, 0.5f));
    parent->setScale(2.0f);
    auto child = makeNode(Point(50, 50), Size(10, 10), Point(1, 1));
    parent->addChild(child.get());
    // The parent's origin is at 100 - 200 = -100; the child's origin at 50 - 10 in its parent.
    expectNear(child->convertToWorldSpace(Point(0, 0)), Point(-100 + 40 * 2, -100 + 40 * 2), "child origin");
    // The child's anchor is at 50 in its parent, so in the world at -100 + 50 * 2 = 0.
    expectNear(child->convertToWorldSpaceAR(Point(0, 0)), Point(0, 0), "child anchor");
    // The way back: world 0 is 50 in the parent, and 50 - 40 = 10 from the child's origin.
    expectNear(child->convertToNodeSpace(Point(0, 0)), Point(10, 10), "world to node");
    expectNear(child->convertToNodeSpaceAR(Point(0, 0)), Point(0, 0), "world to node from the anchor");
    for (const Point& p : {Point(3, 4), Point(-7, 120), Point(0.5f, -0.25f)}) {
        expectNear(child->convertToNodeSpace(child->convertToWorldSpace(p)), p, "round trip");
    }
    parent->setPosition(Point(0, 0));
    // The parent's origin is now 0 - 200, and -200 + 40 * 2 = -120. A child transform kept from
    // before the move would still give -20.
    expectNear(child->convertToWorldSpace(Point(0, 0)), Point(-120, -120), "follows the parent's move");
}

TEST(NodeTest, ChildrenSortByZOrderThenArrivalAndAreFoundByTag) {
    auto parent = makeNode(Point(), Size(), Point());
    std::vector<engine::Node*> made;
    // Equal values of z are there on purpose. Tags run from 10 in order of arrival, so the two
    // children at -1 are 11 and 14, and the two at 2 are 10 and 13; each pair must keep that
    // order.
    for (int z : {2, -1, 0, 2, -1}) {
        engine::Node* child = engine::Node::create();
        parent->addChild(child, z, static_cast<int>(made.size()) + 10);
        made.push_back(child);
    }
    parent->sortAllChildren();
    std::vector<int> tags;
    for (const auto& child : parent->children()) tags.push_back(child->getTag());
    EXPECT_EQ(tags, (std::vector<int>{11, 14, 12, 10, 13}));
    EXPECT_EQ(parent->getChildByTag(12), made[2]);
    EXPECT_EQ(parent->getChildByTag(99), nullptr);

    // Moves the child with tag 10 from z 2 to below the rest, so it must come first after sorting.
    parent->reorderChild(made[0], -5);
    parent->sortAllChildren();
    EXPECT_EQ(parent->children().front().get(), made[0]);
    parent->removeChildByTag(14);
    EXPECT_EQ(parent->getChildrenCount(), 4u);
    EXPECT_EQ(made[1]->getParent(), parent.get());
    parent->removeAllChildren();
    // A removed child must forget its parent. The pool is drained only after this last use of the
    // raw pointers.
    EXPECT_EQ(made[1]->getParent(), nullptr);
    engine::AutoreleasePool::shared().drain();
}

// Notes entering after the base call and exiting before it. As the base call is what reaches the
// children, a child's enter comes before its parent's, and its exit after.
class Journaling : public engine::Node {
public:
    Journaling(std::vector<std::string>* journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void onEnter() override {
        Node::onEnter();
        journal_->push_back(name_ + " enter");
    }
    void onExit() override {
        journal_->push_back(name_ + " exit");
        Node::onExit();
    }

private:
    std::vector<std::string>* journal_;
    std::string name_;
};

TEST(NodeTest, EnterAndExitReachTheWholeSubtreeOnlyOnStage) {
    std::vector<std::string> journal;
    auto scene = engine::RefPtr<engine::Scene>(engine::Scene::create());
    auto parent = engine::RefPtr<Journaling>::adopt(new Journaling(&journal, "parent"));
    auto child = engine::RefPtr<Journaling>::adopt(new Journaling(&journal, "child"));
    // Built with new rather than create(), so init() has to be called here.
    parent->init();
    child->init();
    parent->addChild(child.get());
    EXPECT_TRUE(journal.empty()) << "nothing enters off stage";
    // Puts the scene on stage, so the subtree added next enters at once.
    scene->onEnter();
    scene->addChild(parent.get());
    EXPECT_TRUE(parent->isRunning() && child->isRunning());
    scene->removeChild(parent.get(), true);
    scene->onExit();
    // The subtree exits on removal, and the scene's own exit afterwards must not make it exit
    // again.
    EXPECT_EQ(journal, (std::vector<std::string>{"child enter", "parent enter", "parent exit", "child exit"}));
    EXPECT_FALSE(child->isRunning());
}

// Its exit removes the sibling added before it, as a script handler might.
class SiblingRemover : public engine::Node {
public:
    void onExit() override {
        // Runs while the parent is in the middle of removing this node, so the parent's child list
        // changes under that removal.
        if (getParent()) getParent()->removeChildByTag(1);
        Node::onExit();
    }
};

TEST(NodeTest, AChildWhoseExitRemovesASiblingStillLeavesItsParent) {
    auto scene = engine::RefPtr<engine::Scene>(engine::Scene::create());
    scene->onEnter();
    engine::Node* sibling = engine::Node::create();
    auto remover = engine::RefPtr<SiblingRemover>::adopt(new SiblingRemover());
    remover->init();
    scene->addChild(sibling, 0, 1);
    scene->addChild(remover.get(), 0, 2);
    // The sibling sits at index 0 and the remover at 1. Once onExit() has taken the sibling out,
    // the remover is at 0, so a position found before the call no longer points at it.
    scene->removeChild(remover.get(), true);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(remover->getParent(), nullptr);
    scene->onExit();
    engine::AutoreleasePool::shared().drain();
}

}  // namespace

#pragma once

#include <string>
#include <vector>

#include "engine/base/Array.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/render/AffineTransform.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Geometry.h"
#include "engine/lua/ScriptFunction.h"

namespace engine {

class Action;
class Touch;

// The scene graph's element: a transform (position, anchor point, scale, rotation in degrees
// clockwise), a content size, an ordered list of children (by z order, then by arrival), and
// its own timers and actions, which run only while the node is on the running scene.
class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    Node();
    ~Node() override;
    virtual bool init();
    virtual std::string description() const;

    // Geometry.
    virtual void setPosition(const Point& position);
    void setPosition(float x, float y) { setPosition(Point(x, y)); }
    const Point& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Point(x, position_.y)); }
    void setPositionY(float y) { setPosition(Point(position_.x, y)); }
    virtual void setAnchorPoint(const Point& anchor);
    const Point& getAnchorPoint() const { return anchorPoint_; }
    Point getAnchorPointInPoints() const;
    // When set, the position places the bottom-left corner whatever the anchor point.
    virtual void ignoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    virtual void setScale(float scale);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The x scale; meaningful when both are equal.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    virtual void setZOrder(int z);
    int getZOrder() const { return zOrder_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setShaderProgram(GLProgram* program) { shaderProgram_ = program; }
    GLProgram* getShaderProgram() const { return shaderProgram_.get(); }
    void setUserObject(Ref* object) { userObject_ = object; }
    Ref* getUserObject() const { return userObject_.get(); }

    // Children.
    virtual void addChild(Node* child, int zOrder, int tag);
    void addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->tag_ : kInvalidTag); }
    void addChild(Node* child) { addChild(child, child ? child->zOrder_ : 0); }
    virtual void removeChild(Node* child, bool cleanup);
    void removeChild(Node* child) { removeChild(child, true); }
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParentAndCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void reorderChild(Node* child, int zOrder);
    Node* getChildByTag(int tag) const;
    // A snapshot of the children in drawing order, autoreleased.
    Array* getChildren();
    const std::vector<RefPtr<Node>>& children() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    void sortAllChildren();

    // Life on the stage.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops the node's actions and timers, and those of its children.
    virtual void cleanup();

    // Drawing.
    virtual void visit();
    virtual void draw();

    // Transforms and coordinate conversion (world space is the scene's, in points, y up).
    AffineTransform nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const { return nodeToParentTransform().inverted(); }
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
    Point convertToNodeSpace(const Point& world) const;
    Point convertToWorldSpace(const Point& local) const;
    // The same, measured from the anchor point.
    Point convertToNodeSpaceAR(const Point& world) const;
    Point convertToWorldSpaceAR(const Point& local) const;
    Point convertTouchToNodeSpace(const Touch* touch) const;
    Point convertTouchToNodeSpaceAR(const Touch* touch) const;
    // The content rectangle in the parent's space.
    Rect boundingBox() const;

    // Timers on the director's scheduler, paused while the node is off stage.
    void schedule(SEL_SCHEDULE selector, float interval = 0.0f);
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    bool isScheduled(SEL_SCHEDULE selector) const;
    void unscheduleAllSelectors();
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // Script functions (handler ids): one told the node's life events ("enter",
    // "enterTransitionFinish", "exitTransitionStart", "exit", "cleanup"), and a per-frame
    // update called with the time step.
    // The node owns these handlers: a replaced one, and the last ones when the node goes, are
    // released.
    void registerScriptHandler(int handler);
    void unregisterScriptHandler() { registerScriptHandler(0); }
    int getScriptHandler() const { return scriptHandler_.handler(); }
    void scheduleUpdateWithPriorityLua(int handler, int priority);

    // Actions on the director's action manager. runAction returns the action.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    unsigned int numberOfRunningActions() const;

protected:
    void setParent(Node* parent) { parent_ = parent; }
    void markTransformDirty() { transformDirty_ = true; }
    void visitChildrenBelow();  // children with z < 0
    void visitChildrenAbove();
    // How one child is visited: a node that draws some children its own way, or leaves some
    // out, says so here instead of writing its own visit.
    virtual void visitChild(Node* child) { child->visit(); }

    Point position_;
    Point anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    bool visible_ = true;
    bool ignoreAnchorPointForPosition_ = false;
    int zOrder_ = 0;
    int tag_ = kInvalidTag;
    RefPtr<GLProgram> shaderProgram_;
    ScriptFunction scriptHandler_;
    ScriptFunction updateScriptHandler_;

private:
    void setUpdateScriptHandler(int handler);
    void detachChild(Node* child, std::size_t index, bool cleanup);
    // A leaving child's exit calls (while on stage), its cleanup when asked, and no parent.
    void unparentChild(Node* child, bool cleanup);
    void insertChild(Node* child, int zOrder);

    std::vector<RefPtr<Node>> children_;
    Node* parent_ = nullptr;
    RefPtr<Ref> userObject_;
    bool running_ = false;
    bool reorderDirty_ = false;
    unsigned long orderOfArrival_ = 0;
    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;
};

}  // namespace engine

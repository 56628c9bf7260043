/*
 * Keeps a tree of nodes and carries stage events, drawing and coordinate conversion through it. A
 * parent holds its children by reference; the link back is a plain pointer, set on adding and
 * cleared on removal or when the parent dies. Setters and child changes mark the transform or the
 * child order as dirty, and the next visit or query does the work. Timers and actions live in the
 * director's scheduler and action manager, which are given the node's address; running_ decides
 * whether new ones start paused.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/lua/EngineBindings.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
unsigned long nextOrderOfArrival() {
    static unsigned long counter = 0;
    return ++counter;
}
Scheduler* scheduler() {
    return Director::getInstance()->getScheduler();
}
ActionManager* actionManager() {
    return Director::getInstance()->getActionManager();
}
}  // namespace

Node* Node::create() {
    auto* node = new Node();
    node->init();
    return static_cast<Node*>(node->autorelease());
}

Node::Node() = default;

Node::~Node() {
    // Children held elsewhere outlive this node, and their back pointer must not be left pointing
    // at freed memory.
    for (auto& child : children_) child->parent_ = nullptr;
    // A node paused off stage is remembered by address; forget it before the address is reused.
    scheduler()->unscheduleAllForTarget(this);
}

void Node::registerScriptHandler(int handler) {
    // A replaced handler is released, so setting the same id again must not count as a
    // replacement: it would release the function still wanted.
    if (handler == scriptHandler_.handler()) return;
    scriptHandler_ = ScriptFunction(handler);
}

void Node::setUpdateScriptHandler(int handler) {
    if (handler == updateScriptHandler_.handler()) return;
    updateScriptHandler_ = ScriptFunction(handler);
}

bool Node::init() {
    return true;
}

std::string Node::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<Node | Tag = %d>", tag_);
    return text;
}

void Node::setPosition(const Point& position) {
    position_ = position;
    transformDirty_ = true;
}

void Node::setAnchorPoint(const Point& anchor) {
    anchorPoint_ = anchor;
    transformDirty_ = true;
}

Point Node::getAnchorPointInPoints() const {
    return Point(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height);
}

void Node::ignoreAnchorPointForPosition(bool ignore) {
    ignoreAnchorPointForPosition_ = ignore;
    transformDirty_ = true;
}

void Node::setContentSize(const Size& size) {
    contentSize_ = size;
    // The anchor in points scales with the size, so the cached matrix is stale.
    transformDirty_ = true;
}

void Node::setScale(float scale) {
    scaleX_ = scaleY_ = scale;
    transformDirty_ = true;
}

void Node::setScaleX(float scaleX) {
    scaleX_ = scaleX;
    transformDirty_ = true;
}

void Node::setScaleY(float scaleY) {
    scaleY_ = scaleY;
    transformDirty_ = true;
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    transformDirty_ = true;
}

void Node::setVisible(bool visible) {
    visible_ = visible;
}

void Node::setZOrder(int z) {
    if (parent_) {
        // The parent must hear of it to sort again. It also gives the node a new arrival number,
        // so even an unchanged z moves it in front of its equals.
        parent_->reorderChild(this, z);
    } else {
        zOrder_ = z;
    }
}

void Node::insertChild(Node* child, int zOrder) {
    reorderDirty_ = true;
    child->zOrder_ = zOrder;
    child->orderOfArrival_ = nextOrderOfArrival();
    children_.emplace_back(child);
}

void Node::addChild(Node* child, int zOrder, int tag) {
    if (!child || child == this) return;
    // A node has one parent at a time: moving it takes a removal first, and a refused child keeps
    // its old place.
    if (child->parent_) {
        log(LogSeverity::Warning, "addChild: %s already has a parent", child->description().c_str());
        return;
    }
    insertChild(child, zOrder);
    child->tag_ = tag;
    child->parent_ = this;
    // List, tag and parent are set before the enter calls, so a script handler sees the finished
    // tree. Off stage nothing is sent; the child gets its calls later through this node's own
    // onEnter.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::detachChild(Node* child, std::size_t index, bool cleanup) {
    // Held across the exit calls: they may drop the last other reference.
    RefPtr<Node> keep(child);
    unparentChild(child, cleanup);
    // The exit calls may have changed the list (a script removing siblings), so the index is
    // only a hint.
    if (index >= children_.size() || children_[index].get() != child) {
        // When the exit calls already removed the child, the search gives size() and nothing is
        // erased.
        index = static_cast<std::size_t>(std::find_if(children_.begin(), children_.end(),
                                                      [child](const RefPtr<Node>& c) { return c.get() == child; }) -
                                         children_.begin());
    }
    if (index < children_.size()) children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            detachChild(child, i, cleanup);
            return;
        }
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<RefPtr<Node>> leaving;
    // With the list emptied first, handlers that add or remove children work on children_ and
    // can't disturb this loop; leaving keeps each child alive until the end.
    leaving.swap(children_);
    for (auto& child : leaving) unparentChild(child.get(), cleanup);
}

void Node::unparentChild(Node* child, bool cleanup) {
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // Cleared last, so the exit and cleanup handlers can still reach the parent.
    child->parent_ = nullptr;
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->parent_ != this) return;
    reorderDirty_ = true;
    // With A and B both at z 0 and arrivals 1 and 2, reordering A to 0 gives it a number above 2,
    // so it now draws after B.
    child->orderOfArrival_ = nextOrderOfArrival();
    child->zOrder_ = zOrder;
}

Node* Node::getChildByTag(int tag) const {
    for (const auto& child : children_) {
        if (child->tag_ == tag) return child.get();
    }
    return nullptr;
}

Array* Node::getChildren() {
    sortAllChildren();
    Array* array = Array::createWithCapacity(children_.size());
    for (auto& child : children_) array->addObject(child.get());
    return array;
}

void Node::sortAllChildren() {
    if (!reorderDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
        if (a->zOrder_ != b->zOrder_) return a->zOrder_ < b->zOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    reorderDirty_ = false;
}

void Node::onEnter() {
    // running_ is still false here, so a child that a handler adds to this node gets no onEnter
    // from addChild; the loop reads the size afresh each time and reaches it at the end of the
    // list.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->onEnter();
    running_ = true;
    resumeSchedulerAndActions();
    if (scriptHandler_) EngineBindings::callEventHandler(scriptHandler_.handler(), "enter");
}

void Node::onEnterTransitionDidFinish() {
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->onEnterTransitionDidFinish();
    if (scriptHandler_) EngineBindings::callEventHandler(scriptHandler_.handler(), "enterTransitionFinish");
}

void Node::onExitTransitionDidStart() {
    if (scriptHandler_) EngineBindings::callEventHandler(scriptHandler_.handler(), "exitTransitionStart");
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->onExitTransitionDidStart();
}

void Node::onExit() {
    // The script is told while the node still counts as running. Timers and actions are then
    // paused, not removed, so a node taken out without cleanup goes on with them after its next
    // onEnter.
    if (scriptHandler_) EngineBindings::callEventHandler(scriptHandler_.handler(), "exit");
    pauseSchedulerAndActions();
    running_ = false;
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->onExit();
}

void Node::cleanup() {
    // Told first, so timers and actions the handler starts are removed too.
    if (scriptHandler_) EngineBindings::callEventHandler(scriptHandler_.handler(), "cleanup");
    stopAllActions();
    unscheduleAllSelectors();
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->cleanup();
}

void Node::visit() {
    if (!visible_) return;
    Renderer* renderer = Renderer::getInstance();
    renderer->countVisibleNode();
    renderer->pushMatrix();
    renderer->multiplyAffine(nodeToParentTransform());
    // visitChildrenBelow stops at the first child with z 0 or more, so the list must be sorted by
    // now.
    sortAllChildren();
    visitChildrenBelow();
    draw();
    visitChildrenAbove();
    renderer->popMatrix();
}

void Node::visitChildrenBelow() {
    for (std::size_t i = 0; i < children_.size() && children_[i]->zOrder_ < 0; ++i) {
        // A visit may take the child out of the list; this reference keeps it alive until the
        // visit returns.
        RefPtr<Node> child = children_[i];
        visitChild(child.get());
    }
}

void Node::visitChildrenAbove() {
    for (std::size_t i = 0; i < children_.size(); ++i) {
        // Scans from the start again, as draw() or an earlier visit may have shifted the
        // positions.
        if (children_[i]->zOrder_ < 0) continue;
        RefPtr<Node> child = children_[i];
        visitChild(child.get());
    }
}

void Node::draw() {}

AffineTransform Node::nodeToParentTransform() const {
    if (!transformDirty_) return transform_;
    const Point anchor = getAnchorPointInPoints();
    float x = position_.x;
    float y = position_.y;
    // Offsets the shift by the anchor below, while rotation and scale still pivot on it: position
    // (10, 10) with anchor (50, 20) gives 60 - 50 = 10 and 30 - 20 = 10 at scale 1.
    if (ignoreAnchorPointForPosition_) {
        x += anchor.x;
        y += anchor.y;
    }
    // Positive rotation turns clockwise.
    const float radians = -rotation_ * static_cast<float>(M_PI) / 180.0f;
    const float c = rotation_ == 0.0f ? 1.0f : std::cos(radians);
    const float s = rotation_ == 0.0f ? 0.0f : std::sin(radians);
    const float a = c * scaleX_, b = s * scaleX_, cc = -s * scaleY_, d = c * scaleY_;
    // The translation is chosen so that the anchor lands on (x, y). At scale 2 without rotation,
    // position (100, 50) and anchor (10, 5) give 100 - 20 = 80 and 50 - 10 = 40; the local point
    // (10, 5) then maps to 20 + 80 = 100 and 10 + 40 = 50.
    transform_ = AffineTransform::make(a, b, cc, d, x - a * anchor.x - cc * anchor.y, y - b * anchor.x - d * anchor.y);
    transformDirty_ = false;
    return transform_;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Each parent multiplies from the left, so the innermost transform is applied first.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Point Node::convertToNodeSpace(const Point& world) const {
    return worldToNodeTransform().apply(world);
}

Point Node::convertToWorldSpace(const Point& local) const {
    return nodeToWorldTransform().apply(local);
}

Point Node::convertToNodeSpaceAR(const Point& world) const {
    return convertToNodeSpace(world) - getAnchorPointInPoints();
}

Point Node::convertToWorldSpaceAR(const Point& local) const {
    // The anchor offset is in local units, so it is added before the conversion, where
    // convertToNodeSpaceAR subtracts it after.
    return convertToWorldSpace(local + getAnchorPointInPoints());
}

Point Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Point();
}

Point Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : Point();
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

void Node::schedule(SEL_SCHEDULE selector, float interval) {
    // The last argument starts the timer paused off stage; onEnter resumes it. The other schedule
    // calls and runAction do the same.
    scheduler()->schedule(selector, this, interval, !running_);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
    scheduler()->schedule(selector, this, interval, repeat, delay, !running_);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) {
    scheduler()->schedule(selector, this, 0.0f, 0, delay, !running_);
}

void Node::unschedule(SEL_SCHEDULE selector) {
    scheduler()->unschedule(selector, this);
}

bool Node::isScheduled(SEL_SCHEDULE selector) const {
    return scheduler()->isScheduled(selector, const_cast<Node*>(this));
}

void Node::unscheduleAllSelectors() {
    scheduler()->unscheduleAllForTarget(this);
}

void Node::scheduleUpdateWithPriority(int priority) {
    scheduler()->scheduleUpdate(this, schedule_selector(Node::update), priority, !running_);
}

void Node::unscheduleUpdate() {
    // Dropping the function matters even with the timer gone: a later scheduleUpdate() would
    // otherwise call it again through update().
    setUpdateScriptHandler(0);
    scheduler()->unscheduleUpdate(this);
}

void Node::update(float dt) {
    if (updateScriptHandler_) EngineBindings::callUpdateHandler(updateScriptHandler_.handler(), dt);
}

void Node::scheduleUpdateWithPriorityLua(int handler, int priority) {
    // Set first, so the first update already finds the new function.
    setUpdateScriptHandler(handler);
    scheduleUpdateWithPriority(priority);
}

void Node::pauseSchedulerAndActions() {
    scheduler()->pauseTarget(this);
    actionManager()->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    scheduler()->resumeTarget(this);
    actionManager()->resumeTarget(this);
}

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    actionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    actionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    actionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    actionManager()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return actionManager()->getActionByTag(tag, const_cast<Node*>(this));
}

unsigned int Node::numberOfRunningActions() const {
    return actionManager()->numberOfRunningActionsInTarget(const_cast<Node*>(this));
}

}  // namespace engine

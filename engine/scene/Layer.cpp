/*
 * Ties a window-sized node to the touch and keypad dispatchers and passes what they send to script
 * functions. The enabled flags record what is wanted, while registration also depends on being on
 * stage: onEnter() and onExit() apply the flags, and the setters act at once only while the layer
 * runs. Priority and swallowing are handed over at registration, so changing either one means
 * registering again.
 */
#include "engine/scene/Layer.h"

#include <cstdio>

#include "engine/core/Director.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/lua/EngineBindings.h"

namespace engine {

Layer* Layer::create() {
    auto* layer = new Layer();
    layer->init();
    return static_cast<Layer*>(layer->autorelease());
}

Layer::~Layer() {
    // Normally gone at exit already; never leave a dangling delegate behind.
    TouchDispatcher::getInstance()->removeDelegate(this);
    KeypadDispatcher::getInstance()->removeDelegate(this);
}

void Layer::registerScriptKeypadHandler(int handler) {
    // Registering the id already held changes nothing. Id 0 comes from
    // unregisterScriptKeypadHandler() and clears the handler.
    if (handler == scriptKeypadHandler_.handler()) return;
    scriptKeypadHandler_ = ScriptFunction(handler);
}

bool Layer::init() {
    // Position then means the bottom-left corner, even though the anchor is set to the middle.
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Point(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Layer::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<Layer | Tag = %d>", tag_);
    return text;
}

void Layer::registerWithTouchDispatcher() {
    TouchDispatcher::getInstance()->addTargetedDelegate(this, touchPriority_, swallowsTouches_);
}

void Layer::unregisterFromTouchDispatcher() {
    TouchDispatcher::getInstance()->removeDelegate(this);
}

void Layer::onEnter() {
    // Catches up with anything enabled off stage, where the setters only record the flag.
    if (touchEnabled_) registerWithTouchDispatcher();
    if (keypadEnabled_) KeypadDispatcher::getInstance()->addDelegate(this);
    Node::onEnter();
}

void Layer::onExit() {
    // The flags stay set, so entering the stage again registers the layer again.
    if (touchEnabled_) unregisterFromTouchDispatcher();
    if (keypadEnabled_) KeypadDispatcher::getInstance()->removeDelegate(this);
    Node::onExit();
}

void Layer::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    if (!isRunning()) return;
    if (enabled) {
        registerWithTouchDispatcher();
    } else {
        unregisterFromTouchDispatcher();
    }
}

void Layer::setTouchPriority(int priority) {
    if (priority == touchPriority_) return;
    touchPriority_ = priority;
    // Off stage or with touches disabled the stored value is enough, as the next registration
    // passes it on.
    if (touchEnabled_ && isRunning()) {
        unregisterFromTouchDispatcher();
        registerWithTouchDispatcher();
    }
}

void Layer::setSwallowsTouches(bool swallows) {
    if (swallows == swallowsTouches_) return;
    swallowsTouches_ = swallows;
    if (touchEnabled_ && isRunning()) {
        unregisterFromTouchDispatcher();
        registerWithTouchDispatcher();
    }
}

void Layer::setKeypadEnabled(bool enabled) {
    if (enabled == keypadEnabled_) return;
    keypadEnabled_ = enabled;
    if (!isRunning()) return;
    if (enabled) {
        KeypadDispatcher::getInstance()->addDelegate(this);
    } else {
        KeypadDispatcher::getInstance()->removeDelegate(this);
    }
}

void Layer::registerScriptTouchHandler(int handler, bool isMultiTouches, int priority, bool swallowsTouches) {
    scriptTouchEntry_ = TouchScriptHandlerEntry::create(handler, isMultiTouches, priority, swallowsTouches);
    // Both setters register again at once if the layer is on stage and touch-enabled. The
    // swallowing argument defaults to false while the layer starts with true, so a call with the
    // defaults turns swallowing off. Touches are not enabled here; that still takes
    // setTouchEnabled().
    setTouchPriority(priority);
    setSwallowsTouches(swallowsTouches);
}

bool Layer::callScriptTouchHandler(const char* event, Touch* touch) {
    // Without a script handler "began" returns false, so the layer does not claim the touch.
    if (!scriptTouchEntry_) return false;
    // The id is copied out and the entry is not read after the call, so the script may unregister
    // or replace its handler meanwhile.
    const int handler = scriptTouchEntry_->getHandler();
    if (!scriptTouchEntry_->isMultiTouches()) return EngineBindings::callTouchHandler(handler, event, touch);
    EngineBindings::callTouchesHandler(handler, event, {touch});
    return true;  // a multi-touch handler hears every touch through to its end
}

bool Layer::onTouchBegan(Touch* touch) {
    // The one event whose result matters, since it decides the claim; the other three drop it.
    return callScriptTouchHandler("began", touch);
}

void Layer::onTouchMoved(Touch* touch) {
    callScriptTouchHandler("moved", touch);
}

void Layer::onTouchEnded(Touch* touch) {
    callScriptTouchHandler("ended", touch);
}

void Layer::onTouchCancelled(Touch* touch) {
    callScriptTouchHandler("cancelled", touch);
}

void Layer::keyBackClicked() {
    if (scriptKeypadHandler_) EngineBindings::callEventHandler(scriptKeypadHandler_.handler(), "backClicked");
}

void Layer::keyMenuClicked() {
    if (scriptKeypadHandler_) EngineBindings::callEventHandler(scriptKeypadHandler_.handler(), "menuClicked");
}

}  // namespace engine

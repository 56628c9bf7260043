/*
 * Passes each touch to a registered script function first and then to the ordinary menu handling.
 * The touch is claimed even when no item was hit, so state_ tells the later handlers whether the
 * base menu is taking part. A script may release the menu or its own registration during a call,
 * which is why the handlers hold references across it. The registration ends when the menu leaves
 * the scene.
 */
#include "mflib/MFMenuLayer.h"

#include "engine/lua/EngineBindings.h"

using engine::MenuItem;
using engine::Touch;

namespace {

// Null marks an unknown type, on which both script calls give up with 0.
const char* eventName(int eventType) {
    switch (eventType) {
        case MFMenuLayer::kTouchBegan: return "began";
        case MFMenuLayer::kTouchMoved: return "moved";
        case MFMenuLayer::kTouchEnded: return "ended";
        case MFMenuLayer::kTouchCancelled: return "cancelled";
        default: return nullptr;
    }
}

}  // namespace

MFMenuLayer* MFMenuLayer::create() {
    auto* menu = new MFMenuLayer();
    if (!menu->init()) {
        menu->release();
        return nullptr;
    }
    return static_cast<MFMenuLayer*>(menu->autorelease());
}

bool MFMenuLayer::init() {
    return initWithItems({});
}

bool MFMenuLayer::initWithItems(const std::vector<MenuItem*>& items) {
    if (!Menu::initWithItems(items)) return false;
    ignoreAnchorPointForPosition(false);
    if (!items.empty()) alignItemsVertically();
    return true;
}

void MFMenuLayer::onExit() {
    // A menu that enters the scene again needs its script handler registered anew.
    unregisterScriptTouchHandler();
    Menu::onExit();
}

void MFMenuLayer::registerWithTouchDispatcher() {
    Menu::registerWithTouchDispatcher();
}

void MFMenuLayer::registerScriptTouchHandler(int handler, bool isMultiTouches, int priority, bool swallowsTouches) {
    // One handler at a time: a new registration replaces the old. This class reads just the
    // handler and the multi-touch flag back from the entry; the priority and the swallow flag are
    // only stored in it.
    unregisterScriptTouchHandler();
    scriptTouchEntry_ = engine::TouchScriptHandlerEntry::create(handler, isMultiTouches, priority, swallowsTouches);
}

void MFMenuLayer::unregisterScriptTouchHandler() {
    scriptTouchEntry_.reset();
}

MenuItem* MFMenuLayer::getItemByTag(int tag) const {
    return dynamic_cast<MenuItem*>(getChildByTag(tag));
}

int MFMenuLayer::excuteScriptTouchHandler(int eventType, Touch* touch) {
    const char* event = eventName(eventType);
    if (!event || !scriptTouchEntry_ || !scriptTouchEntry_->getHandler() || !touch) return 0;
    return engine::EngineBindings::callTouchHandler(scriptTouchEntry_->getHandler(), event, touch) ? 1 : 0;
}

int MFMenuLayer::excuteScriptTouchHandler(int eventType, const std::vector<Touch*>& touches) {
    const char* event = eventName(eventType);
    if (!event || !scriptTouchEntry_ || !scriptTouchEntry_->getHandler()) return 0;
    return engine::EngineBindings::callTouchesHandler(scriptTouchEntry_->getHandler(), event, touches) ? 1 : 0;
}

int MFMenuLayer::forwardToScript(int eventType, Touch* touch) {
    if (!scriptTouchEntry_) return 0;
    // The entry may go while the script runs (it can unregister itself).
    engine::RefPtr<engine::TouchScriptHandlerEntry> entry = scriptTouchEntry_;
    // A multi-touch handler expects a list, so the single touch is wrapped in a list of one.
    if (entry->isMultiTouches()) return excuteScriptTouchHandler(eventType, std::vector<Touch*>{touch});
    return excuteScriptTouchHandler(eventType, touch);
}

bool MFMenuLayer::onTouchBegan(Touch* touch) {
    // The script may drop the last other reference to this menu, and members are still used after
    // the call.
    engine::RefPtr<MFMenuLayer> keep(this);
    // The answer is not used here; only the one to "moved" has an effect.
    forwardToScript(kTouchBegan, touch);
    Menu::onTouchBegan(touch);
    // The script hears the whole touch, whether or not it began on an item.
    return true;
}

void MFMenuLayer::onTouchMoved(Touch* touch) {
    engine::RefPtr<MFMenuLayer> keep(this);
    // The script call stands first so that it runs even when no item is pressed. After a true
    // answer the state is Waiting, so the base menu ignores the rest of this touch and its end
    // activates nothing, while the script still hears it.
    if (forwardToScript(kTouchMoved, touch) != 0 && state_ == State::TrackingTouch) {
        Menu::onTouchCancelled(touch);
        state_ = State::Waiting;
    }
    if (state_ == State::TrackingTouch) Menu::onTouchMoved(touch);
}

void MFMenuLayer::onTouchEnded(Touch* touch) {
    engine::RefPtr<MFMenuLayer> keep(this);
    forwardToScript(kTouchEnded, touch);
    // The state is read after the script call, since the script may have changed it.
    if (state_ == State::TrackingTouch) Menu::onTouchEnded(touch);
}

void MFMenuLayer::onTouchCancelled(Touch* touch) {
    engine::RefPtr<MFMenuLayer> keep(this);
    forwardToScript(kTouchCancelled, touch);
    if (state_ == State::TrackingTouch) Menu::onTouchCancelled(touch);
}

/*
 * Keeps a menu item's state and sends out its activation. activate() calls up to three receivers
 * in a fixed order: the target's method, the function, then the script handler. They don't exclude
 * each other, so all that are set get called.
 */
#include "engine/scene/MenuItem.h"

#include "engine/lua/EngineBindings.h"

#include <cstdio>

namespace engine {

MenuItem* MenuItem::create() {
    return create(nullptr, nullptr);
}

MenuItem* MenuItem::create(Ref* target, SEL_MenuHandler selector) {
    auto* item = new MenuItem();
    item->initWithTarget(target, selector);
    return static_cast<MenuItem*>(item->autorelease());
}

MenuItem::MenuItem() {
    anchorPoint_ = Point(0.5f, 0.5f);
}

MenuItem::~MenuItem() = default;

void MenuItem::registerScriptTapHandler(int handler) {
    if (handler == scriptTapHandler_.handler()) return;
    scriptTapHandler_ = ScriptFunction(handler);
}

bool MenuItem::initWithTarget(Ref* target, SEL_MenuHandler selector) {
    setTarget(target, selector);
    return true;
}

std::string MenuItem::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<MenuItem | Tag = %d>", tag_);
    return text;
}

void MenuItem::setTarget(Ref* target, SEL_MenuHandler selector) {
    target_ = target;
    selector_ = selector;
}

void MenuItem::activate() {
    if (!enabled_) return;
    // The handler may remove the item; it lives until the call returns.
    RefPtr<MenuItem> keep(this);
    // Needs both the object and the method. Each receiver is looked up just before its call, so
    // one that clears a later receiver stops it, while disabling the item midway does not, as
    // enabled_ is read once.
    if (target_ && selector_) (target_.get()->*selector_)(this);
    if (callback_) callback_(this);
    if (scriptTapHandler_) EngineBindings::callTapHandler(scriptTapHandler_.handler(), this);
}

void MenuItem::selected() {
    selected_ = true;
}

void MenuItem::unselected() {
    selected_ = false;
}

void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
}

}  // namespace engine

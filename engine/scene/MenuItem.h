#pragma once

#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {

using SEL_MenuHandler = SEL_CallFuncO;

}  // namespace engine

#define menu_selector(_SELECTOR) static_cast<engine::SEL_MenuHandler>(&_SELECTOR)

namespace engine {

// A tappable entry of a menu. Activation calls the target's handler (or the function) with
// the item as sender; a disabled item does nothing.
class MenuItem : public Node {
public:
    static MenuItem* create();
    static MenuItem* create(Ref* target, SEL_MenuHandler selector);
    MenuItem();
    ~MenuItem() override;
    bool initWithTarget(Ref* target, SEL_MenuHandler selector);
    std::string description() const override;

    void setTarget(Ref* target, SEL_MenuHandler selector);
    void setCallback(std::function<void(Ref*)> callback) { callback_ = std::move(callback); }
    // Activation also calls a script function (a handler id) as handler(tag, item).
    // The item owns the handler: a replaced one, and the last one when the item goes, is released.
    void registerScriptTapHandler(int handler);
    void unregisterScriptTapHandler() { registerScriptTapHandler(0); }
    int getScriptTapHandler() const { return scriptTapHandler_.handler(); }

    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // The item's area in its parent's space.
    Rect rect() const { return boundingBox(); }

protected:
    RefPtr<Ref> target_;
    SEL_MenuHandler selector_ = nullptr;
    std::function<void(Ref*)> callback_;
    ScriptFunction scriptTapHandler_;
    bool selected_ = false;
    bool enabled_ = true;
};

}  // namespace engine

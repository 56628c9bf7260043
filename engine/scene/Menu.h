#pragma once

#include <vector>

#include "engine/scene/Layer.h"
#include "engine/scene/MenuItem.h"

namespace engine {

// Holds menu items: highlights the item under the finger, follows the finger from item to
// item, and activates the highlighted item on release (a cancelled touch activates nothing).
// Touches come at priority -128, swallowed. Like a layer it is window-sized and placed by its
// bottom-left corner, at the middle of the window by default.
class Menu : public Layer {
public:
    static constexpr int kHandlerPriority = -128;
    static constexpr float kDefaultPadding = 5.0f;
    enum class State { Waiting, TrackingTouch };

    static Menu* create();
    static Menu* createWithItems(const std::vector<MenuItem*>& items);
    static Menu* createWithArray(Array* items);
    bool init() override;
    virtual bool initWithItems(const std::vector<MenuItem*>& items);
    std::string description() const override;

    // Only menu items are taken.
    void addChild(Node* child, int zOrder, int tag) override;
    using Node::addChild;
    void removeChild(Node* child, bool cleanup) override;
    using Node::removeChild;
    void onExit() override;

    void alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }
    void alignItemsHorizontallyWithPadding(float padding);

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    State getState() const { return state_; }
    void setState(State state) { state_ = state; }
    MenuItem* getSelectedItem() const { return selectedItem_.get(); }
    void setSelectedItem(MenuItem* item) { selectedItem_ = item; }
    // The topmost visible, enabled item under the touch, or null.
    MenuItem* itemForTouch(const Touch* touch) const;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

protected:
    std::vector<MenuItem*> items() const;
    bool isShownOnScreen() const;

    State state_ = State::Waiting;
    RefPtr<MenuItem> selectedItem_;
    bool enabled_ = true;
};

}  // namespace engine

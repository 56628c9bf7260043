/*
 * Declares a menu that adds dragging and an index-based selection to the engine's menu. The
 * pressed item and the touch state come from the base class, while the travel, the speed and the
 * selected index are kept here. The settings can be changed at any time, but a new boundary moves
 * nothing until the next alignment, drag, momentum step or call of fixPosition.
 */
#pragma once

#include <string>

#include "engine/render/Geometry.h"
#include "engine/scene/Menu.h"

// A menu that can be dragged inside a boundary rectangle (after a minimum travel), keeps
// moving sideways with momentum after release, and offers a keyboard-style selection, custom
// alignment with padding, a settable touch priority and a disabled flag.
class MFMenuAdvanced : public engine::Menu {
public:
    // Part of a drag step's horizontal movement kept as speed: a step of 8 leaves 6.
    static constexpr float kMomentumShare = 0.75f;
    // Applied once per update call, whatever its dt, so the glide's length in time depends on the
    // frame rate.
    static constexpr float kMomentumDecay = 0.9f;
    // Speeds below this, in either direction, count as standing still.
    static constexpr float kMomentumStop = 1.0f;

    static MFMenuAdvanced* create();
    bool init() override;
    bool initWithItems(const std::vector<engine::MenuItem*>& items) override;
    std::string description() const override;

    void setUseMomentum(bool useMomentum);
    bool getUseMomentum() const { return useMomentum_; }
    void registerWithTouchDispatcher() override;
    int mouseDelegatePriority() const { return priority_; }
    engine::MenuItem* getItemByTag(int tag) const;

    void selectNextMenuItem();
    void selectPrevMenuItem();
    void activateSelectedItem();
    void cancelSelectedItem();
    int getSelectedItemIndex() const { return selectedItemIndex_; }

    void alignItemsHorizontallyWithPadding(float padding, bool leftToRight, float margin);
    void alignItemsVerticallyWithPadding(float padding, bool bottomToTop);
    using engine::Menu::alignItemsHorizontallyWithPadding;
    using engine::Menu::alignItemsVerticallyWithPadding;
    void fixPosition();
    // True if the touch's present or previous location lies inside the content size, so one that
    // has just left still counts.
    bool isTouchForMe(const engine::Touch* touch) const;

    virtual engine::Rect getBoundaryRect() const { return boundaryRect_; }
    virtual void setBoundaryRect(const engine::Rect& rect) { boundaryRect_ = rect; }
    virtual float getMinimumTouchLengthToSlide() const { return minimumTouchLengthToSlide_; }
    virtual void setMinimumTouchLengthToSlide(float length) { minimumTouchLengthToSlide_ = length; }
    virtual int getPriority() const { return priority_; }
    virtual void setPriority(int priority);
    virtual bool getIsDisabled() const { return isDisabled_; }
    virtual void setIsDisabled(bool disabled) { isDisabled_ = disabled; }
    float getVelocity() const { return velocity_; }
    float getTouchTravel() const { return touchTravel_; }

    void update(float dt) override;
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;

private:
    void highlightOnly(int index);
    void dragBy(const engine::Point& delta);

    // Index into items(), or -1 for none. It is separate from the item pressed by touch and may
    // outlast removed items, so it is checked against the list before use.
    int selectedItemIndex_ = -1;
    // Path length of the current touch, zeroed when a touch begins; it grows only while a boundary
    // is set.
    float touchTravel_ = 0;
    // Horizontal movement per update call, signed; vertical drags leave no momentum.
    float velocity_ = 0;
    bool useMomentum_ = false;
    engine::Rect boundaryRect_;
    float minimumTouchLengthToSlide_ = 10;
    int priority_ = kHandlerPriority;
    bool isDisabled_ = false;
};

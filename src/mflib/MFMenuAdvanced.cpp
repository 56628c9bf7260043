/*
 * Runs a menu in two ways: touches press items or drag the whole menu, and calls from outside move
 * a highlight by index. A touch goes through onTouchBegan, onTouchMoved and onTouchEnded while
 * state_ is TrackingTouch; once it has travelled far enough it lets go of its item and moves the
 * menu through dragBy. Drags and momentum both end in fixPosition, which holds the menu against
 * the boundary rectangle. The align methods set the content size that the hit test uses, and then
 * fix the position too.
 */
#include "mflib/MFMenuAdvanced.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"

using engine::MenuItem;
using engine::Point;
using engine::Rect;
using engine::Size;

namespace {

// Size with the item's own scale applied, so that spacing follows what is drawn: 100 by 40 at
// scale 0.5 counts as 50 by 20.
Size scaledSize(const MenuItem* item) {
    const Size& size = item->getContentSize();
    return Size(size.width * item->getScaleX(), size.height * item->getScaleY());
}

}  // namespace

MFMenuAdvanced* MFMenuAdvanced::create() {
    auto* menu = new MFMenuAdvanced();
    if (!menu->init()) {
        menu->release();
        return nullptr;
    }
    return static_cast<MFMenuAdvanced*>(menu->autorelease());
}

bool MFMenuAdvanced::init() {
    return initWithItems({});
}

bool MFMenuAdvanced::initWithItems(const std::vector<MenuItem*>& items) {
    if (!Menu::initWithItems(items)) return false;
    selectedItemIndex_ = -1;
    touchTravel_ = 0;
    velocity_ = 0;
    useMomentum_ = false;
    boundaryRect_ = Rect();
    minimumTouchLengthToSlide_ = 10;
    priority_ = kHandlerPriority;
    isDisabled_ = false;
    ignoreAnchorPointForPosition(false);
    // An empty list, as init() passes, is left unaligned, so the items added later need an align
    // call of their own.
    if (!items.empty()) alignItemsVertically();
    return true;
}

std::string MFMenuAdvanced::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<MFMenuAdvanced | Tag = %d>", tag_);
    return text;
}

void MFMenuAdvanced::setUseMomentum(bool useMomentum) {
    useMomentum_ = useMomentum;
    // Momentum is applied in update, so without this scheduling a drag still records velocity_ but
    // this class does nothing more with it.
    if (useMomentum) {
        scheduleUpdate();
    } else {
        unscheduleUpdate();
    }
}

void MFMenuAdvanced::registerWithTouchDispatcher() {
    engine::TouchDispatcher::getInstance()->addTargetedDelegate(this, mouseDelegatePriority(), true);
}

void MFMenuAdvanced::setPriority(int priority) {
    priority_ = priority;
    // A menu that is not running or takes no touches just stores the value;
    // registerWithTouchDispatcher reads it when the menu is next registered.
    if (isRunning() && isTouchEnabled()) engine::TouchDispatcher::getInstance()->setPriority(priority, this);
}

MenuItem* MFMenuAdvanced::getItemByTag(int tag) const {
    // The cast gives null both for an unknown tag and for a child that is not a menu item.
    return dynamic_cast<MenuItem*>(getChildByTag(tag));
}

// The index must lie within the current items, since it is not checked here; both callers wrap it
// first.
void MFMenuAdvanced::highlightOnly(int index) {
    const std::vector<MenuItem*> list = items();
    for (MenuItem* item : list) item->unselected();
    list[static_cast<std::size_t>(index)]->selected();
}

void MFMenuAdvanced::selectNextMenuItem() {
    const int n = static_cast<int>(items().size());
    if (n < 2) return;
    // An index left over from items removed since counts as no selection.
    if (selectedItemIndex_ >= n) selectedItemIndex_ = -1;
    // With three items the index goes from -1 to 0, and from 2 to 3 and so back to 0.
    selectedItemIndex_ += 1;
    if (selectedItemIndex_ >= n) selectedItemIndex_ = 0;
    if (selectedItemIndex_ < 0) selectedItemIndex_ = n - 1;
    highlightOnly(selectedItemIndex_);
}

void MFMenuAdvanced::selectPrevMenuItem() {
    const int n = static_cast<int>(items().size());
    if (n < 2) return;
    if (selectedItemIndex_ >= n) selectedItemIndex_ = -1;
    // No selection (-1) and the first item (0) both fall below zero here and wrap to the last
    // item.
    selectedItemIndex_ -= 1;
    if (selectedItemIndex_ < 0) selectedItemIndex_ = n - 1;
    highlightOnly(selectedItemIndex_);
}

void MFMenuAdvanced::activateSelectedItem() {
    if (selectedItemIndex_ < 0) return;
    const std::vector<MenuItem*> list = items();
    const auto index = static_cast<std::size_t>(selectedItemIndex_);
    // The selection is cleared before the item runs, so code started by activate sees none and may
    // make a new one.
    selectedItemIndex_ = -1;
    if (index >= list.size()) return;
    // Holds the item while its action runs, as that action may take it out of the menu.
    engine::RefPtr<MenuItem> item(list[index]);
    item->unselected();
    item->activate();
}

void MFMenuAdvanced::cancelSelectedItem() {
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_.reset();
    // The keyboard's highlight goes too, or the item would stay lit after the cancel.
    const std::vector<MenuItem*> list = items();
    if (selectedItemIndex_ >= 0 && selectedItemIndex_ < static_cast<int>(list.size())) {
        list[static_cast<std::size_t>(selectedItemIndex_)]->unselected();
    }
    selectedItemIndex_ = -1;
    state_ = State::Waiting;
}

void MFMenuAdvanced::alignItemsHorizontallyWithPadding(float padding, bool leftToRight, float margin) {
    const std::vector<MenuItem*> list = items();
    if (list.empty()) {
        setContentSize(Size());
        return;
    }
    // Starting at minus one padding cancels the extra one the loop adds. Widths 40 and 60 with
    // padding 10 and margin 5 give 0 + 50 + 70 = 120, which is 5 + 40 + 10 + 60 + 5.
    float width = -padding + 2 * margin;
    float height = 0;
    for (MenuItem* item : list) {
        const Size size = scaledSize(item);
        width += padding + size.width;
        height = std::max(height, size.height);
    }
    setContentSize(Size(width, height));
    // x is the near edge of the next item and each position is the middle of its slot. For the
    // widths 40 and 60 above, the centres are 25 and 85 from the left, or 95 and 35 when laid out
    // from the right.
    float x = leftToRight ? margin : width - margin;
    for (MenuItem* item : list) {
        const float itemWidth = scaledSize(item).width;
        if (leftToRight) {
            item->setPosition(Point(x + itemWidth / 2, height / 2));
            x += padding + itemWidth;
        } else {
            item->setPosition(Point(x - itemWidth / 2, height / 2));
            x -= padding + itemWidth;
        }
    }
    fixPosition();
}

void MFMenuAdvanced::alignItemsVerticallyWithPadding(float padding, bool bottomToTop) {
    const std::vector<MenuItem*> list = items();
    if (list.empty()) {
        setContentSize(Size());
        return;
    }
    // Same sum as for the width, without a margin: heights 20 and 30 with padding 5 give a height
    // of 55. The centres are then at 10 and 40 from the bottom up, or at 45 and 15 from the top
    // down.
    float height = -padding;
    float width = 0;
    for (MenuItem* item : list) {
        const Size size = scaledSize(item);
        height += padding + size.height;
        width = std::max(width, size.width);
    }
    setContentSize(Size(width, height));
    if (bottomToTop) {
        float y = 0;
        for (MenuItem* item : list) {
            const float itemHeight = scaledSize(item).height;
            y += itemHeight;
            item->setPosition(Point(width / 2, y - itemHeight / 2));
            y += padding;
        }
    } else {
        float y = height;
        for (MenuItem* item : list) {
            const float itemHeight = scaledSize(item).height;
            item->setPosition(Point(width / 2, y - itemHeight / 2));
            y -= padding + itemHeight;
        }
    }
    if (list.size() == 1) list.front()->setPosition(Point(width / 2, height / 2));
    fixPosition();
}

void MFMenuAdvanced::fixPosition() {
    // A zero rectangle means that no boundary is set, and the menu stays where it is.
    if (boundaryRect_.isZero()) return;
    const Rect box = boundingBox();
    const float w = box.size.width, h = box.size.height;
    const float bx = boundaryRect_.origin.x, by = boundaryRect_.origin.y;
    const float bw = boundaryRect_.size.width, bh = boundaryRect_.size.height;
    const Point corner(box.getMaxX(), box.getMaxY());
    // Clamps the top right corner. A menu larger than the boundary must keep covering it: with a
    // boundary from 0 to 100 and a width of 300, the right edge stays between 100 and 300, so one
    // at 320 moves back by 20. A smaller menu has both limits equal and is pinned to the
    // boundary's top right.
    const Point fixed(std::min(std::max(corner.x, bx + bw), bx + std::max(w, bw)),
                      std::min(std::max(corner.y, by + bh), by + std::max(h, bh)));
    setPosition(getPosition() + (fixed - corner));
    // This overrides the horizontal clamp: a menu narrower than the window does not slide
    // sideways.
    if (w < engine::Director::getInstance()->getWinSize().width) setPositionX(0);
}

bool MFMenuAdvanced::isTouchForMe(const engine::Touch* touch) const {
    const Rect area(0, 0, contentSize_.width, contentSize_.height);
    return area.containsPoint(convertToNodeSpace(touch->getLocation())) ||
           area.containsPoint(convertToNodeSpace(touch->getPreviousLocation()));
}

bool MFMenuAdvanced::onTouchBegan(engine::Touch* touch) {
    // A second touch is refused while one is tracked, so the travel and the pressed item belong to
    // a single touch.
    if (state_ != State::Waiting || !isShownOnScreen() || isDisabled_) return false;
    touchTravel_ = 0;
    selectedItem_ = itemForTouch(touch);
    if (selectedItem_) {
        selectedItem_->selected();
        state_ = State::TrackingTouch;
        return true;
    }
    // Empty space is claimed only when there is a boundary to drag in; otherwise the touch is left
    // to others.
    if (boundaryRect_.isZero() || !isTouchForMe(touch)) return false;
    state_ = State::TrackingTouch;
    return true;
}

void MFMenuAdvanced::dragBy(const Point& delta) {
    setPosition(getPosition() + delta);
    fixPosition();
    // Each drag step overwrites the speed, so the last one before release decides how fast the
    // menu glides on.
    velocity_ = delta.x * kMomentumShare;
}

void MFMenuAdvanced::onTouchMoved(engine::Touch* touch) {
    if (state_ != State::TrackingTouch) return;
    MenuItem* under = itemForTouch(touch);
    if (under && under != selectedItem_.get()) {
        if (selectedItem_) selectedItem_->unselected();
        selectedItem_ = under;
        selectedItem_->selected();
    }
    if (boundaryRect_.isZero()) return;
    const Point delta = touch->getLocation() - touch->getPreviousLocation();
    // Adds up the path, not the distance from the start: steps of 4, 4 and 3 make 11, so with a
    // minimum of 10 the third step is the first to drag. The menu moves by that step alone and
    // does not catch up on the earlier 8.
    touchTravel_ += std::hypot(delta.x, delta.y);
    if (touchTravel_ < minimumTouchLengthToSlide_) return;
    // A drag never activates an item.
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_.reset();
    dragBy(delta);
}

void MFMenuAdvanced::onTouchEnded(engine::Touch* touch) {
    if (state_ != State::TrackingTouch) return;
    // The state is reset before activate, so that code run by the item finds the menu ready for a
    // new touch. The local reference keeps the item even if that code clears selectedItem_.
    state_ = State::Waiting;
    engine::RefPtr<MenuItem> item = selectedItem_;
    if (!item) return;
    item->unselected();
    item->activate();
}

void MFMenuAdvanced::onTouchCancelled(engine::Touch* touch) {
    Menu::onTouchCancelled(touch);
}

void MFMenuAdvanced::update(float) {
    // While a touch is tracked the drag alone moves the menu, and the speed does not decay.
    if (state_ != State::Waiting) return;
    velocity_ *= kMomentumDecay;
    // Decay alone would never quite reach zero; a speed of 1.1 becomes 0.99 and is set to 0, which
    // ends the glide.
    if (std::fabs(velocity_) < kMomentumStop) velocity_ = 0;
    if (velocity_ == 0) return;
    setPositionX(getPositionX() + velocity_);
    fixPosition();
}

/*
 * Lays out menu items and turns one touch at a time into highlighting and activation. onTouchBegan
 * picks an item and moves the state from Waiting to TrackingTouch; the later touch calls do
 * nothing outside that state, and release or cancel brings back Waiting. The selected item is a
 * counted reference shared by the touch methods, removeChild and onExit, while itemForTouch
 * decides what lies under the finger.
 */
#include "engine/scene/Menu.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"

namespace engine {

Menu* Menu::create() {
    return createWithItems({});
}

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (!menu->initWithItems(items)) {
        menu->release();
        return nullptr;
    }
    return static_cast<Menu*>(menu->autorelease());
}

Menu* Menu::createWithArray(Array* array) {
    std::vector<MenuItem*> items;
    if (array) {
        for (Ref* object : *array) {
            if (auto* item = dynamic_cast<MenuItem*>(object)) items.push_back(item);
        }
    }
    return createWithItems(items);
}

bool Menu::init() {
    return initWithItems({});
}

bool Menu::initWithItems(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    touchEnabled_ = true;
    touchPriority_ = kHandlerPriority;
    swallowsTouches_ = true;
    const Size win = Director::getInstance()->getWinSize();
    setPosition(Point(win.width * 0.5f, win.height * 0.5f));
    int z = 0;
    // Rising z keeps the list order as the stacking order: the third item gets z 2 and lies over
    // the first two.
    for (MenuItem* item : items) addChild(item, z++);
    state_ = State::Waiting;
    selectedItem_.reset();
    return true;
}

std::string Menu::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<Menu | Tag = %d>", tag_);
    return text;
}

void Menu::addChild(Node* child, int zOrder, int tag) {
    if (!dynamic_cast<MenuItem*>(child)) {
        log(LogSeverity::Error, "Menu takes only menu items");
        return;
    }
    Layer::addChild(child, zOrder, tag);
}

void Menu::removeChild(Node* child, bool cleanup) {
    if (child && child == selectedItem_.get()) selectedItem_.reset();
    Layer::removeChild(child, cleanup);
}

void Menu::onExit() {
    // Leaving the stage in mid-touch must end the tracking here; a state left at TrackingTouch
    // would make onTouchBegan refuse later touches.
    if (state_ == State::TrackingTouch) {
        if (selectedItem_) selectedItem_->unselected();
        selectedItem_.reset();
        state_ = State::Waiting;
    }
    Layer::onExit();
}

std::vector<MenuItem*> Menu::items() const {
    std::vector<MenuItem*> list;
    for (const auto& child : children()) {
        if (auto* item = dynamic_cast<MenuItem*>(child.get())) list.push_back(item);
    }
    return list;
}

// Stacks the items from top to bottom around the menu's origin, relying on their centred anchor.
// Starting at -padding cancels the one gap too many: heights 20 and 30 with padding 5 give 55, so
// y starts at 27.5 and the centres land at 17.5 and -12.5.
void Menu::alignItemsVerticallyWithPadding(float padding) {
    const std::vector<MenuItem*> list = items();
    float height = -padding;
    for (MenuItem* item : list) height += item->getContentSize().height * item->getScaleY() + padding;
    float y = height * 0.5f;
    for (MenuItem* item : list) {
        const float h = item->getContentSize().height * item->getScaleY();
        item->setPosition(Point(0, y - h * 0.5f));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    const std::vector<MenuItem*> list = items();
    float width = -padding;
    for (MenuItem* item : list) width += item->getContentSize().width * item->getScaleX() + padding;
    // Widths 40 and 60 with padding 10 total 110, so x starts at -55 and the centres are -35 and
    // 25.
    float x = -width * 0.5f;
    for (MenuItem* item : list) {
        const float w = item->getContentSize().width * item->getScaleX();
        item->setPosition(Point(x + w * 0.5f, 0));
        x += w + padding;
    }
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
    if (!touch) return nullptr;
    const Point location = touch->getLocation();
    const auto& list = children();
    // Going backwards lets the later of two overlapping items win. Hidden and disabled items are
    // passed over, so one beneath them can be hit, and testing in the item's own space takes in
    // its scale and rotation.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const Point local = item->convertToNodeSpace(location);
        const Size& size = item->getContentSize();
        if (Rect(0, 0, size.width, size.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::isShownOnScreen() const {
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

bool Menu::onTouchBegan(Touch* touch) {
    if (state_ != State::Waiting || !enabled_ || !isShownOnScreen()) return false;
    selectedItem_ = itemForTouch(touch);
    if (!selectedItem_) return false;
    selectedItem_->selected();
    state_ = State::TrackingTouch;
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (state_ != State::TrackingTouch) return;
    MenuItem* current = itemForTouch(touch);
    // The finger may be off every item: current is then null, the highlight goes, and tracking
    // continues so that it can return.
    if (current == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = current;
    if (selectedItem_) selectedItem_->selected();
}

void Menu::onTouchEnded(Touch* touch) {
    if (state_ != State::TrackingTouch) return;
    // The state is reset and the item held locally before activation, because the handler may
    // remove items or the menu; the menu's members are not used afterwards.
    state_ = State::Waiting;
    RefPtr<MenuItem> item = selectedItem_;
    if (item) {
        item->unselected();
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch* touch) {
    if (state_ != State::TrackingTouch) return;
    state_ = State::Waiting;
    if (selectedItem_) selectedItem_->unselected();
}

}  // namespace engine

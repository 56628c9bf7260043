/*
 * Shows a page by moving the whole layer the opposite way to that page's offset, so the layer's
 * own position says which page is nearest. The step between pages is the content size less the
 * width offset, and it turns page numbers into positions and back. A drag is measured from
 * swipeStart_ and added to the resting place of currentScreen_; the release then picks a page and
 * hands it to moveToPage. Page positions come from list indexes, so a change to the list needs
 * updatePages before the layer is moved.
 */
#include "mflib/MFScrollLayer.h"

#include <cmath>
#include <cstdio>

#include "engine/actions/CallFunc.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Sequence.h"
#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/ShaderCache.h"
#include "mflib/MFLog.h"

using engine::Array;
using engine::Director;
using engine::Node;
using engine::Point;
using engine::Size;
using engine::Touch;

namespace {

// Byte channels become floats from 0 to 1: 150 turns into about 0.588 and 255 into exactly 1.
engine::Color4F toColor4F(const engine::Color4B& color) {
    return engine::Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

// Null for a missing list or an entry that is not a Node. The index is not checked here, so the
// caller has to keep it below count().
Node* pageAt(Array* layers, std::size_t index) {
    return layers ? dynamic_cast<Node*>(layers->objectAtIndex(index)) : nullptr;
}

}  // namespace

MFScrollLayer* MFScrollLayer::nodeWithLayers(Array* layers, int widthOffset) {
    auto* layer = new MFScrollLayer();
    if (!layer->initWithLayers(layers, widthOffset)) {
        // The reference from new belongs to this function: a failed layer is dropped through it, a
        // good one passes it to the autorelease pool, so a caller that keeps the layer must retain
        // it or give it a parent.
        layer->release();
        return nullptr;
    }
    return static_cast<MFScrollLayer*>(layer->autorelease());
}

MFScrollLayer::MFScrollLayer() = default;

MFScrollLayer::~MFScrollLayer() = default;

bool MFScrollLayer::initWithLayers(Array* layers, int widthOffset) {
    if (!Layer::init()) return false;
    pagesWidthOffset_ = static_cast<float>(widthOffset);
    if (pageStep() <= 0) {
        // Every page would sit on the same spot and page numbers would divide by zero.
        MFLog(kLogError, __FILE__, __LINE__, "MFScrollLayer#initWithLayers: %d - width offset leaves no page step.",
              widthOffset);
        return false;
    }
    setShaderProgram(
        engine::ShaderCache::getInstance()->programForKey(engine::ShaderCache::kPositionLengthTextureColor));
    setTouchEnabled(true);
    stealTouches_ = true;
    minimumTouchLengthToSlide_ = 30;
    minimumTouchLengthToChangePage_ = 100;
    // With a margin equal to the window width, rubberBand takes nothing back in a horizontal row;
    // a smaller margin makes the layer resist.
    marginOffset_ = Director::getInstance()->getWinSize().width;
    showPagesIndicator_ = true;
    const Size& size = getContentSize();
    pagesIndicatorPosition_ = Point(size.width * 0.5f, std::ceil(size.height * 0.125f));
    pagesIndicatorNormalColor_ = engine::Color4B(150, 150, 150, 255);
    pagesIndicatorSelectedColor_ = engine::Color4B(255, 255, 255, 255);
    currentScreen_ = 0;
    layers_ = Array::create();
    if (layers) {
        for (engine::Ref* object : *layers) {
            // Entries that are not nodes are left out, so they take up no page number.
            if (dynamic_cast<Node*>(object)) layers_->addObject(object);
        }
    }
    updatePages();
    return true;
}

std::string MFScrollLayer::description() const {
    // The fixed text, the longest 32-bit int and the terminator need 36 characters, so nothing is
    // cut off.
    char text[48];
    std::snprintf(text, sizeof text, "<MFScrollLayer | Tag = %d>", tag_);
    return text;
}

// A width of 480 with an offset of 80 gives a step of 400; a negative offset leaves gaps between
// the pages. The direction is a parameter so that setIsHorizontal can test the other axis before
// switching to it.
float MFScrollLayer::pageStepFor(bool horizontal) const {
    const Size& size = getContentSize();
    return (horizontal ? size.width : size.height) - pagesWidthOffset_;
}

float MFScrollLayer::pageStep() const {
    return pageStepFor(isHorizontal_);
}

void MFScrollLayer::setIsHorizontal(bool isHorizontal) {
    // A layer without a content size accepts either direction, as there is no step to judge yet;
    // initWithLayers checks it later. Only the flag changes here, and the pages get their new
    // places at the next updatePages.
    if (isHorizontal != isHorizontal_ && getContentSize().width > 0 && pageStepFor(isHorizontal) <= 0) {
        MFLog(kLogError, __FILE__, __LINE__, "MFScrollLayer#setIsHorizontal: %d - width offset leaves no page step.",
              isHorizontal ? 1 : 0);
        return;
    }
    isHorizontal_ = isHorizontal;
}

unsigned int MFScrollLayer::numPages() const {
    return layers_ ? static_cast<unsigned int>(layers_->count()) : 0u;
}

void MFScrollLayer::updatePages() {
    if (!layers_) return;
    const float step = pageStep();
    const Size window = Director::getInstance()->getWinSize();
    for (std::size_t b = 0; b < layers_->count(); ++b) {
        Node* page = pageAt(layers_.get(), b);
        if (!page) continue;
        page->setAnchorPoint(Point(0, 0));
        page->setContentSize(window);
        const float offset = static_cast<float>(b) * step;
        // Y grows upward, so a column runs to negative y and page 1 lies below page 0. Pages are
        // window-sized whatever the step: with a window and layer 480 wide and a step of 400, the
        // next page shows 80 at the edge.
        page->setPosition(isHorizontal_ ? Point(offset, 0) : Point(0, -offset));
        // Running the layout again must not add a page twice, so only a page without a parent
        // becomes a child.
        if (!page->getParent()) addChild(page);
    }
}

// The inverse of the layout in updatePages: with a step of 400, page 2 sits at x = 800 and is
// shown by a layer at x = -800. In a column the signs are reversed.
Point MFScrollLayer::positionForPageWithNumber(int page) const {
    const float offset = static_cast<float>(page) * pageStep();
    return isHorizontal_ ? Point(-offset, 0) : Point(0, offset);
}

int MFScrollLayer::pageNumberForPosition(const Point&) const {
    const float step = pageStep();
    if (step <= 0) return 0;  // a layer never initialised has nowhere else to be
    const float f = isHorizontal_ ? -getPositionX() / step : getPositionY() / step;
    // Rounds to the nearest page, with a half going to the lower one: 1.5 gives 2, then 1, while
    // 1.6 stays at 2.
    int p = static_cast<int>(std::ceil(f));
    if (static_cast<float>(p) - f >= 0.5f) p -= 1;
    p = std::max(p, 0);
    // The upper limit is applied last, so an empty list gives -1, which moveToPage and selectPage
    // refuse.
    p = std::min(p, static_cast<int>(numPages()) - 1);
    return p;
}

void MFScrollLayer::moveToPage(int page) {
    if (page < 0 || page >= static_cast<int>(numPages())) {
        MFLog(kLogWarning, __FILE__, __LINE__, "MFScrollLayer#moveToPage: %d - wrong page number, out of bounds.",
              page);
        return;
    }
    runAction(
        engine::Sequence::create({engine::MoveTo::create(kMoveToPageDuration, positionForPageWithNumber(page)),
                                  engine::CallFunc::create(this, callfunc_selector(MFScrollLayer::moveToPageEnded))}));
    // Set at once, not when the slide ends, so the indicator marks the target page while the layer
    // is still moving.
    currentScreen_ = page;
}

// Runs as the last step of moveToPage's sequence and reads the page back from the position
// reached. previousScreen_ is brought level too, so it keeps the older page only until the slide
// ends.
void MFScrollLayer::moveToPageEnded() {
    const int page = pageNumberForPosition();
    currentScreen_ = page;
    previousScreen_ = page;
}

void MFScrollLayer::selectPage(int page) {
    if (page < 0 || page >= static_cast<int>(numPages())) {
        MFLog(kLogWarning, __FILE__, __LINE__, "MFScrollLayer#selectPage: %d - wrong page number, out of bounds.",
              page);
        return;
    }
    // Jumps without an action, so moveToPageEnded is not called and the two page fields are
    // updated here.
    setPosition(positionForPageWithNumber(page));
    previousScreen_ = currentScreen_;
    currentScreen_ = page;
}

void MFScrollLayer::addPage(engine::Layer* layer) {
    addPage(layer, static_cast<int>(numPages()));
}

void MFScrollLayer::addPage(engine::Layer* layer, int index) {
    if (!layer) return;
    if (!layers_) layers_ = Array::create();
    const int n = static_cast<int>(numPages());
    // An index outside the list is pulled to its nearest end: with three pages, 9 appends and -1
    // inserts at the front.
    index = std::max(0, std::min(index, n));
    layers_->insertObject(layer, static_cast<std::size_t>(index));
    updatePages();
    moveToPage(currentScreen_);
}

void MFScrollLayer::removePage(engine::Layer* layer) {
    if (!layer || !layers_ || !layers_->containsObject(layer)) return;
    // Keeps the page alive until this method returns, since the list and the parent both let go of
    // it below.
    engine::RefPtr<engine::Layer> keep(layer);
    layers_->removeObject(layer);
    removeChild(layer, true);
    updatePages();
    previousScreen_ = currentScreen_;
    const int n = static_cast<int>(numPages());
    // With three pages and the last one current, removing a page leaves n = 2 and page 1 becomes
    // current.
    if (currentScreen_ > n - 1) currentScreen_ = n - 1;
    if (n == 0) {
        // No page to move to; page 0 is where the next added page will show.
        currentScreen_ = 0;
        return;
    }
    moveToPage(currentScreen_);
}

void MFScrollLayer::removePageWithNumber(int page) {
    if (page < 0 || page >= static_cast<int>(numPages())) return;
    removePage(dynamic_cast<engine::Layer*>(layers_->objectAtIndex(static_cast<std::size_t>(page))));
}

void MFScrollLayer::removeAllPages() {
    // Goes from the highest number down, so a removal does not shift the pages still to be
    // removed.
    for (int page = static_cast<int>(numPages()) - 1; page >= 0; --page) removePageWithNumber(page);
}

void MFScrollLayer::claimTouch(Touch* touch) {
    engine::TouchDispatcher::getInstance()->claimTouch(this, touch);
}

void MFScrollLayer::onExit() {
    // Off stage the dispatcher forgets the touch, so its end would never come.
    scrollTouch_.reset();
    Layer::onExit();
}

void MFScrollLayer::registerWithTouchDispatcher() {
    // Not swallowing: the pages' buttons still get the touch until a slide steals it.
    engine::TouchDispatcher::getInstance()->addTargetedDelegate(this, kTouchPriority, false);
}

float MFScrollLayer::axisCoordinate(const Touch* touch) const {
    const Point location = touch->getLocation();
    return isHorizontal_ ? location.x : location.y;
}

bool MFScrollLayer::onTouchBegan(Touch* touch) {
    // One finger at a time: a second touch is refused until the first has ended, been cancelled or
    // been dropped by onExit.
    if (scrollTouch_) return false;
    scrollTouch_ = touch;
    swipeStart_ = axisCoordinate(touch);
    touchState_ = kTouchStateIdle;
    return true;
}

void MFScrollLayer::onTouchMoved(Touch* touch) {
    if (touch != scrollTouch_.get()) return;
    const float c = axisCoordinate(touch);
    if (touchState_ == kTouchStateIdle) {
        if (std::fabs(c - swipeStart_) < minimumTouchLengthToSlide_) return;
        touchState_ = kTouchStateSliding;
        // The slide is measured from here, so the layer does not jump by the distance already
        // dragged. That distance does not count towards a page change either: begun at 300 and
        // sliding from 265, the drag must reach 165 to travel 100.
        swipeStart_ = c;
        if (stealTouches_) claimTouch(touch);
    }
    followTouch(c);
}

float MFScrollLayer::rubberBand(float overshoot, int nearestPage, float windowLength) const {
    const int lastPage = static_cast<int>(numPages()) - 1;
    // Across, the first page is passed by moving right; stacked downward, the layer passes the
    // first page by moving down and the last one by moving up.
    const float outward = isHorizontal_ ? overshoot : -overshoot;
    const bool pastFirst = nearestPage == 0 && outward > 0;
    const bool pastLast = nearestPage == lastPage && outward < 0;
    if (!(pastFirst || pastLast) || windowLength <= 0) return 0;
    // The result is what followTouch takes back, not what remains. An overshoot of 100 with a
    // margin of 120 and a window of 480 returns 75, so the layer passes the outer page by 25.
    return overshoot - overshoot * marginOffset_ / windowLength;
}

void MFScrollLayer::followTouch(float c) {
    const Size window = Director::getInstance()->getWinSize();
    const float travelled = static_cast<float>(currentScreen_) * pageStep();
    // Taken from the position before this move; it decides whether an outer page is being passed
    // and where the overshoot starts.
    const int nearest = pageNumberForPosition();
    if (isHorizontal_) {
        const float x = c - travelled - swipeStart_;
        const float d = rubberBand(x - positionForPageWithNumber(nearest).x, nearest, window.width);
        setPosition(Point(x - d, 0));
    } else {
        const float y = c + travelled - swipeStart_;
        const float d = rubberBand(y - positionForPageWithNumber(nearest).y, nearest, window.height);
        setPosition(Point(0, y - d));
    }
}

// A negative delta heads for the next page. With a step of 400 on page 1 of three, -60 stays; -120
// is still nearest to page 1 but long enough, so it gives page 2; -250 is already nearest to page
// 2 and gets no further step.
int MFScrollLayer::pageForRelease(float delta) const {
    int page = currentScreen_;
    if (std::fabs(delta) < minimumTouchLengthToChangePage_) return page;
    page = pageNumberForPosition();
    if (page != currentScreen_) return page;
    const int lastPage = static_cast<int>(numPages()) - 1;
    if (delta < 0 && page < lastPage) return page + 1;
    if (delta > 0 && page > 0) return page - 1;
    return page;
}

void MFScrollLayer::onTouchEnded(Touch* touch) {
    if (touch != scrollTouch_.get()) return;
    scrollTouch_.reset();
    const float travel = axisCoordinate(touch) - swipeStart_;
    // Dragging left in a row or up in a column leads to the next page, so the vertical travel is
    // negated to share one sign.
    moveToPage(pageForRelease(isHorizontal_ ? travel : -travel));
}

void MFScrollLayer::onTouchCancelled(Touch* touch) {
    if (touch != scrollTouch_.get()) return;
    scrollTouch_.reset();
    // A cancelled drag changes no page: the layer goes straight back to the current one, without
    // animation.
    selectPage(currentScreen_);
}

void MFScrollLayer::visit() {
    if (!isVisible()) return;
    // Every page is visited, also one beside the screen: its children may reach over it, and
    // what lies off the target is left out by what draws it.
    Layer::visit();
    // Drawn after the children, so the dots lie over the pages.
    if (showPagesIndicator_ && numPages() > 0) drawPagesIndicator();
}

Point MFScrollLayer::indicatorDotPosition(int dot) const {
    const float n = static_cast<float>(numPages());
    // Centres the dots around zero: three pages give -32, 0 and 32, four give -48, -16, 16 and 48.
    const float offset = (static_cast<float>(dot) - (n - 1) * 0.5f) * kIndicatorDotSpacing;
    if (isHorizontal_) return Point(pagesIndicatorPosition_.x + offset, pagesIndicatorPosition_.y);
    const Size& size = getContentSize();
    // A column ignores pagesIndicatorPosition_ and puts its dots near the right edge, at x = 420
    // for a width of 480. The offset is subtracted so that page 0 has the top dot.
    return Point(size.width - std::ceil(size.width * 0.125f), size.height * 0.5f - offset);
}

void MFScrollLayer::drawPagesIndicator() {
    // Drawn in the parent's space (the renderer's matrix after this node's visit), so the dots
    // stay put while the pages move.
    if (!indicator_) indicator_ = engine::DrawNode::create();
    // The node is reused, so last frame's dots must go before new ones are added.
    indicator_->clear();
    const engine::Color4F normal = toColor4F(pagesIndicatorNormalColor_);
    for (int dot = 0; dot < static_cast<int>(numPages()); ++dot) {
        indicator_->drawDot(indicatorDotPosition(dot), kIndicatorDotRadius, normal);
    }
    if (currentScreen_ >= 0 && currentScreen_ < static_cast<int>(numPages())) {
        // Comes after the normal dots, because it covers the one already drawn at the same place.
        indicator_->drawDot(indicatorDotPosition(currentScreen_), kIndicatorDotRadius,
                            toColor4F(pagesIndicatorSelectedColor_));
    }
    indicator_->draw();
}

#pragma once

#include <string>

#include "engine/base/Array.h"
#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"
#include "engine/render/Color.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Layer.h"

// A row (or a column) of window-sized pages the player swipes between. A drag has to travel
// minimumTouchLengthToSlide before the layer follows it; from then on the layer takes the touch
// from the pages' buttons, gives way with a rubber band beyond the outer pages, and on release
// snaps to the nearest page, or to the neighbour when the drag was long enough. A row of dots
// shows the current page.
class MFScrollLayer : public engine::Layer {
public:
    static constexpr int kTouchPriority = -129;
    static constexpr float kMoveToPageDuration = 0.3f;
    static constexpr float kIndicatorDotRadius = 6.0f;
    static constexpr float kIndicatorDotSpacing = 32.0f;

    enum TouchState { kTouchStateIdle = 0, kTouchStateSliding = 1 };

    // Null when the layer cannot initialise (also when the page step would not be positive).
    static MFScrollLayer* nodeWithLayers(engine::Array* layers, int widthOffset);
    MFScrollLayer();
    ~MFScrollLayer() override;
    virtual bool initWithLayers(engine::Array* layers, int widthOffset);

    std::string description() const override;

    void updatePages();
    unsigned int numPages() const;
    void moveToPage(int page);
    void selectPage(int page);
    void addPage(engine::Layer* layer);
    void addPage(engine::Layer* layer, int index);
    void removePage(engine::Layer* layer);
    void removePageWithNumber(int page);
    void removeAllPages();
    // The page nearest to the layer's current position; the argument is not used.
    int pageNumberForPosition(const engine::Point& position = engine::Point()) const;
    engine::Point positionForPageWithNumber(int page) const;
    void moveToPageEnded();
    void claimTouch(engine::Touch* touch);

    virtual bool getIsHorizontal() const { return isHorizontal_; }
    virtual void setIsHorizontal(bool isHorizontal);
    virtual bool getStealTouches() const { return stealTouches_; }
    virtual void setStealTouches(bool steal) { stealTouches_ = steal; }
    virtual float getMinimumTouchLengthToSlide() const { return minimumTouchLengthToSlide_; }
    virtual void setMinimumTouchLengthToSlide(float length) { minimumTouchLengthToSlide_ = length; }
    virtual float getMinimumTouchLengthToChangePage() const { return minimumTouchLengthToChangePage_; }
    virtual void setMinimumTouchLengthToChangePage(float length) { minimumTouchLengthToChangePage_ = length; }
    virtual float getMarginOffset() const { return marginOffset_; }
    virtual void setMarginOffset(float offset) { marginOffset_ = offset; }
    virtual bool getShowPagesIndicator() const { return showPagesIndicator_; }
    virtual void setShowPagesIndicator(bool show) { showPagesIndicator_ = show; }
    virtual engine::Point getPagesIndicatorPosition() const { return pagesIndicatorPosition_; }
    virtual void setPagesIndicatorPosition(const engine::Point& position) { pagesIndicatorPosition_ = position; }
    virtual engine::Color4B getPagesIndicatorSelectedColor() const { return pagesIndicatorSelectedColor_; }
    virtual void setPagesIndicatorSelectedColor(const engine::Color4B& color) { pagesIndicatorSelectedColor_ = color; }
    virtual engine::Color4B getPagesIndicatorNormalColor() const { return pagesIndicatorNormalColor_; }
    virtual void setPagesIndicatorNormalColor(const engine::Color4B& color) { pagesIndicatorNormalColor_ = color; }
    virtual int getCurrentScreen() const { return currentScreen_; }
    virtual int getPreviousScreen() const { return previousScreen_; }
    virtual float getPagesWidthOffset() const { return pagesWidthOffset_; }
    virtual engine::Array* getLayers() const { return layers_.get(); }
    virtual void setLayers(engine::Array* layers) { layers_ = layers; }
    virtual engine::Touch* getScrollTouch() const { return scrollTouch_.get(); }
    virtual void setScrollTouch(engine::Touch* touch) { scrollTouch_ = touch; }
    int getTouchState() const { return touchState_; }

    void visit() override;
    void onExit() override;
    void registerWithTouchDispatcher() override;
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;

private:
    // The distance from one page to the next along the axis.
    float pageStep() const;
    float pageStepFor(bool horizontal) const;
    float axisCoordinate(const engine::Touch* touch) const;
    // How far the layer gives way beyond an outer page: d reduced by marginOffset / window.
    float rubberBand(float overshoot, int nearestPage, float windowLength) const;
    void followTouch(float c);
    int pageForRelease(float delta) const;
    void drawPagesIndicator();
    engine::Point indicatorDotPosition(int dot) const;

    bool isHorizontal_ = true;
    bool stealTouches_ = false;
    float minimumTouchLengthToSlide_ = 0;
    float minimumTouchLengthToChangePage_ = 0;
    float marginOffset_ = 0;
    bool showPagesIndicator_ = false;
    engine::Point pagesIndicatorPosition_;
    engine::Color4B pagesIndicatorSelectedColor_{0, 0, 0, 0};
    engine::Color4B pagesIndicatorNormalColor_{0, 0, 0, 0};
    int currentScreen_ = 0;
    int previousScreen_ = 0;
    float pagesWidthOffset_ = 0;
    engine::RefPtr<engine::Array> layers_;
    engine::RefPtr<engine::Touch> scrollTouch_;
    float swipeStart_ = 0;
    int touchState_ = kTouchStateIdle;
    // Refilled every frame; kept so a frame does not allocate a node for the dots.
    engine::RefPtr<engine::DrawNode> indicator_;
};

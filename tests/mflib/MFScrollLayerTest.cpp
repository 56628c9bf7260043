/*
 * Drives a paged scroll layer with simulated fingers on a stage of 480 x 320 points and compares
 * its position, current page and log lines with expected values. The layer's resting position is
 * the negative of its current page's place, so page 1 across is shown at x -480. A drag shifts the
 * layer at once; lifting starts a 0.3 s move to a page, which settle() or step() must run before
 * the resting place is read. selectPage() and a cancelled touch jump without that move. Page
 * numbers count from 0.
 */
#include "mflib/MFScrollLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "android_platform/LogCapture.h"
#include "engine/base/Array.h"
#include "engine/input/TargetedTouchDelegate.h"
#include "engine/scene/Layer.h"
#include "tests/mflib/WidgetStage.h"

namespace {

using engine::Point;

// Stands for a button on a page: claims every touch at priority 0 and writes what it hears.
class PageButton : public engine::TargetedTouchDelegate {
public:
    // Priority 0 puts it after the scroll layer's -129, and the layer does not swallow, so both
    // hear the press. The object lives on the test's stack and has to leave the dispatcher before
    // it goes.
    PageButton() { engine::TouchDispatcher::getInstance()->addTargetedDelegate(this, 0, true); }
    ~PageButton() override { engine::TouchDispatcher::getInstance()->removeDelegate(this); }
    // The comma operator yields true after noting the event; true claims the touch, so that its
    // end or cancel is delivered here.
    bool onTouchBegan(engine::Touch*) override { return journal.push_back("began"), true; }
    void onTouchEnded(engine::Touch*) override { journal.push_back("ended"); }
    void onTouchCancelled(engine::Touch*) override { journal.push_back("cancelled"); }
    std::vector<std::string> journal;
};

class MFScrollLayerTest : public WidgetStage {
protected:
    // The page step is the window's length less widthOffset: with 40 the pages lie 440 apart
    // across and 280 down.
    MFScrollLayer* addScrollLayer(int pages, int widthOffset = 0) {
        engine::Array* layers = engine::Array::create();
        for (int i = 0; i < pages; ++i) layers->addObject(engine::Layer::create());
        MFScrollLayer* layer = MFScrollLayer::nodeWithLayers(layers, widthOffset);
        scene_->addChild(layer);
        return layer;
    }
    // Lets the 0.3 s move to a page run to its end.
    static void settle() { step(30); }
};

TEST_F(MFScrollLayerTest, InitialisationSetsTheDefaults) {
    MFScrollLayer* layer = addScrollLayer(2);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_TRUE(layer->getStealTouches());
    EXPECT_EQ(layer->getMinimumTouchLengthToSlide(), 30);
    EXPECT_EQ(layer->getMinimumTouchLengthToChangePage(), 100);
    // A margin of the full window width makes the band factor 1, so by default a layer scrolling
    // across follows the finger beyond the ends at full pace.
    EXPECT_EQ(layer->getMarginOffset(), kWidth);
    EXPECT_TRUE(layer->getShowPagesIndicator());
    EXPECT_EQ(layer->getPagesIndicatorPosition(), Point(240, 40));
    EXPECT_EQ(layer->getPagesIndicatorNormalColor(), engine::Color4B(150, 150, 150, 255));
    EXPECT_EQ(layer->getPagesIndicatorSelectedColor(), engine::Color4B(255, 255, 255, 255));
    EXPECT_EQ(layer->getCurrentScreen(), 0);
    EXPECT_EQ(layer->description(), "<MFScrollLayer | Tag = -1>");
    ASSERT_NE(engine::TouchDispatcher::getInstance()->findHandler(layer), nullptr);
    EXPECT_EQ(engine::TouchDispatcher::getInstance()->findHandler(layer)->getPriority(), -129);
    EXPECT_FALSE(engine::TouchDispatcher::getInstance()->findHandler(layer)->isSwallowsTouches());
}

TEST_F(MFScrollLayerTest, PagesAndPagePositionsFollowTheStepInBothDirections) {
    MFScrollLayer* layer = addScrollLayer(3, 40);
    const std::vector<Point> horizontal = {Point(0, 0), Point(440, 0), Point(880, 0)};
    const std::vector<Point> vertical = {Point(0, 0), Point(0, -280), Point(0, -560)};
    for (bool isHorizontal : {true, false}) {
        layer->setIsHorizontal(isHorizontal);
        layer->updatePages();
        for (int page = 0; page < 3; ++page) {
            auto* node = static_cast<engine::Node*>(layer->getLayers()->objectAtIndex(page));
            const Point expected = (isHorizontal ? horizontal : vertical)[static_cast<std::size_t>(page)];
            EXPECT_EQ(node->getPosition(), expected) << "page " << page << (isHorizontal ? " across" : " down");
            EXPECT_EQ(node->getParent(), layer);
            // Pages stack downwards, so page 1 lies at y -280 and the layer rises to 280 to show
            // it.
            EXPECT_EQ(layer->positionForPageWithNumber(page), Point(-expected.x, -expected.y));
        }
    }
}

TEST_F(MFScrollLayerTest, NearestPageRoundsHalvesDownAndStaysInRange) {
    // With a step of 480 the halves fall at -240 and -720: -240 still belongs to page 0 and -241
    // to page 1. Positions beyond either end, 300 and -2000, give the first and last page.
    MFScrollLayer* layer = addScrollLayer(3);
    const struct {
        float x;
        int page;
    } cases[] = {
        {0, 0}, {-239, 0}, {-240, 0}, {-241, 1}, {-720, 1}, {-721, 2}, {-2000, 2}, {300, 0},
    };
    for (const auto& c : cases) {
        layer->setPosition(Point(c.x, 0));
        EXPECT_EQ(layer->pageNumberForPosition(), c.page) << "at x " << c.x;
    }
}

// A finger dragged across the first of three pages, then lifted: where the layer follows,
// whether the page's button loses the touch, and where the layer comes to rest.
TEST_F(MFScrollLayerTest, DragsFollowAfterTheSlideThresholdAndSnapOnRelease) {
    // The first 30 points start the slide and do not move the layer, so 40 points give -10 and 150
    // give -120. On the lift, 40 is short of the 100 needed to change page and 150 is past it. On
    // the last page there is no next one, and the layer returns from -1080 to -960. Once the slide
    // starts the button hears a cancel; the tap of 20 points leaves it alone.
    const struct Case {
        const char* name;
        int startPage;
        float from, to;
        float positionWhileDragging;
        int restingPage;
        std::vector<std::string> button;
    } cases[] = {
        {"a tap", 0, 300, 280, 0, 0, {"began", "ended"}},
        {"40 points left", 0, 300, 260, -10, 0, {"began", "cancelled"}},
        {"150 points left", 0, 400, 250, -120, 1, {"began", "cancelled"}},
        {"150 points left on the last page", 2, 400, 250, -960 - 120, 2, {"began", "cancelled"}},
        {"150 points right on the middle page", 1, 100, 250, -480 + 120, 0, {"began", "cancelled"}},
    };
    for (const Case& c : cases) {
        MFScrollLayer* layer = addScrollLayer(3);
        layer->selectPage(c.startPage);
        PageButton button;
        drag(c.from, 100, c.to, 100);
        EXPECT_FLOAT_EQ(layer->getPositionX(), c.positionWhileDragging) << c.name;
        lift(c.to, 100);
        settle();
        EXPECT_EQ(layer->getCurrentScreen(), c.restingPage) << c.name;
        EXPECT_EQ(layer->getPreviousScreen(), c.restingPage) << c.name;
        EXPECT_EQ(layer->getPosition(), layer->positionForPageWithNumber(c.restingPage)) << c.name;
        EXPECT_EQ(button.journal, c.button) << c.name;
        layer->removeFromParent();
    }
}

TEST_F(MFScrollLayerTest, AChangeOfPageStartsAtOnceAndTakesThreeTenthsOfASecond) {
    MFScrollLayer* layer = addScrollLayer(3);
    drag(400, 100, 250, 100);
    lift(250, 100);
    EXPECT_EQ(layer->getCurrentScreen(), 1) << "the current page changes as the move starts";
    EXPECT_EQ(layer->getPreviousScreen(), 0);
    // A step is a sixtieth of a second: 9 make 0.15 s, and the 10 that follow carry the move past
    // its 18th step.
    step(9);
    EXPECT_GT(layer->getPositionX(), -480) << "still moving after 0.15 s";
    step(10);
    EXPECT_FLOAT_EQ(layer->getPositionX(), -480);
    EXPECT_EQ(layer->getPreviousScreen(), 1);
}

// Beyond the outer pages the layer moves by marginOffset / window length of the finger's travel.
TEST_F(MFScrollLayerTest, TheRubberBandBeyondBothEndsInBothDirections) {
    // At page 0 with margin 240 the factor is 240 / 480, so 100 points of travel move the layer
    // 50; down, 160 / 320 gives the same half, and page 2 goes from 640 to 690. The band applies
    // outwards from an end page, not towards its neighbour.
    const struct Case {
        bool horizontal;
        int page;
        float margin;
        float travel;  // finger travel after the slide started (right or up is positive)
        float expected;
    } cases[] = {
        {true, 0, 0, 100, 0},        {true, 0, 240, 100, 50},    {true, 0, 480, 100, 100}, {true, 2, 0, -100, -960},
        {true, 2, 240, -100, -1010}, {true, 1, 0, 100, -380},  // inner pages follow freely whatever the margin
        {false, 0, 0, -100, 0},      {false, 0, 160, -100, -50}, {false, 2, 0, 100, 640},  {false, 2, 160, 100, 690},
        {false, 0, 0, 100, 100},  // towards the next page: no band
    };
    for (const Case& c : cases) {
        MFScrollLayer* layer = addScrollLayer(3);
        layer->setIsHorizontal(c.horizontal);
        layer->updatePages();
        layer->selectPage(c.page);
        layer->setMarginOffset(c.margin);
        const float start = c.horizontal ? 240 : 160;
        // The slide uses up 30 points in the direction of travel before the layer moves. A travel
        // of 100 across thus runs from 240 to 370, and one of -100 to 110.
        const float slideStart = start + (c.travel > 0 ? 30 : -30);
        const float end = slideStart + c.travel;
        if (c.horizontal) {
            drag(start, 100, end, 100);
            EXPECT_FLOAT_EQ(layer->getPositionX(), c.expected) << "page " << c.page << " margin " << c.margin;
        } else {
            drag(100, start, 100, end);
            EXPECT_FLOAT_EQ(layer->getPositionY(), c.expected) << "page " << c.page << " margin " << c.margin;
        }
        cancel(100, 100);
        EXPECT_EQ(layer->getPosition(), layer->positionForPageWithNumber(c.page)) << "a cancel jumps back at once";
        layer->removeFromParent();
    }
}

TEST_F(MFScrollLayerTest, VerticalPagesSlideUpToTheNextPage) {
    MFScrollLayer* layer = addScrollLayer(2);
    layer->setIsHorizontal(false);
    layer->updatePages();
    layer->setMarginOffset(0);  // no give beyond the ends, none towards the next page either
    drag(100, 50, 100, 200);    // up by 150
    EXPECT_FLOAT_EQ(layer->getPositionY(), 120);
    lift(100, 200);
    settle();
    EXPECT_EQ(layer->getCurrentScreen(), 1);
    EXPECT_EQ(layer->getPosition(), Point(0, 320));
}

TEST_F(MFScrollLayerTest, OneFingerAtATime) {
    MFScrollLayer* layer = addScrollLayer(2);
    press(300, 100);
    // Touch 7 is a second finger, put down while the first is held. Its 100 points to the left
    // would have moved the layer by -70.
    touch(&engine::TouchDispatcher::handleTouchesBegin, 200, 100, 7);
    touch(&engine::TouchDispatcher::handleTouchesMove, 100, 100, 7);
    EXPECT_EQ(layer->getPositionX(), 0) << "the second finger is refused";
    lift(300, 100);
    touch(&engine::TouchDispatcher::handleTouchesEnd, 100, 100, 7);
    EXPECT_EQ(layer->getScrollTouch(), nullptr);
}

TEST_F(MFScrollLayerTest, PageNumbersOutOfRangeAreRefusedWithALogLine) {
    MFScrollLayer* layer = addScrollLayer(3);
    layer->selectPage(1);
    LogCapture log;
    layer->moveToPage(3);
    layer->selectPage(-1);
    layer->removePageWithNumber(5);
    // Gives a move wrongly started by moveToPage() time to show in the position.
    settle();
    EXPECT_EQ(log.countEndingWith("MFScrollLayer#moveToPage: 3 - wrong page number, out of bounds."), 1u);
    EXPECT_EQ(log.countEndingWith("MFScrollLayer#selectPage: -1 - wrong page number, out of bounds."), 1u);
    EXPECT_EQ(layer->getCurrentScreen(), 1);
    EXPECT_EQ(layer->getPositionX(), -480);
    EXPECT_EQ(layer->numPages(), 3u);
}

TEST_F(MFScrollLayerTest, AWidthOffsetThatLeavesNoPageStepIsRefused) {
    engine::Array* layers = engine::Array::create();
    layers->addObject(engine::Layer::create());
    LogCapture log;
    EXPECT_EQ(MFScrollLayer::nodeWithLayers(layers, 480), nullptr);
    EXPECT_EQ(MFScrollLayer::nodeWithLayers(layers, 600), nullptr);
    EXPECT_EQ(log.countEndingWith("MFScrollLayer#initWithLayers: 480 - width offset leaves no page step."), 1u);
    MFScrollLayer* layer = addScrollLayer(1, 200);
    layer->setIsHorizontal(false);  // 320 - 200 is still a step
    EXPECT_FALSE(layer->getIsHorizontal());
    // Across, the step is 480 - 400 = 80; down it would be -80, so the switch is refused and the
    // layer keeps its direction.
    MFScrollLayer* wide = addScrollLayer(1, 400);
    wide->setIsHorizontal(false);  // 320 - 400 is not
    EXPECT_TRUE(wide->getIsHorizontal());
    EXPECT_EQ(log.countEndingWith("MFScrollLayer#setIsHorizontal: 0 - width offset leaves no page step."), 1u);
}

TEST_F(MFScrollLayerTest, AddingAndRemovingPages) {
    MFScrollLayer* layer = addScrollLayer(3);
    layer->selectPage(2);
    // Holds a reference of its own, so the page can still be asked for its parent after the layer
    // lets it go.
    engine::RefPtr<engine::Layer> last(static_cast<engine::Layer*>(layer->getLayers()->objectAtIndex(2)));
    layer->removePage(last.get());
    settle();
    EXPECT_EQ(last->getParent(), nullptr);
    EXPECT_EQ(layer->getCurrentScreen(), 1) << "removing the current last page shows the new last one";
    EXPECT_EQ(layer->getPositionX(), -480);

    engine::Layer* first = engine::Layer::create();
    layer->addPage(first, -5);  // clamped to the front
    // A number past the end is accepted too; with two pages left from before, the two additions
    // make four.
    layer->addPage(engine::Layer::create(), 99);
    EXPECT_EQ(layer->getLayers()->objectAtIndex(0), first);
    EXPECT_EQ(layer->numPages(), 4u);

    LogCapture log;
    // With no pages no number is valid, so the layer must not select or move to one until a page
    // is added; the log checked below would show it.
    layer->removeAllPages();
    EXPECT_EQ(layer->numPages(), 0u);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    engine::Layer* again = engine::Layer::create();
    layer->addPage(again);
    settle();
    EXPECT_TRUE(log.texts().empty()) << "no page number goes out of range on the way";
    EXPECT_EQ(layer->getCurrentScreen(), 0);
    EXPECT_EQ(layer->getPosition(), Point(0, 0));
    EXPECT_EQ(again->getParent(), layer);
}

}  // namespace

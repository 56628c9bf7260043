/*
 * Checks how each resolution policy scales a 1136 x 640 design onto a frame, which part of the
 * design stays visible and where the frame's top left corner falls in design points. Every case
 * sets the frame and then the design on the one shared GLView, and the previous values are put
 * back at the end.
 */
#include "engine/render/GLView.h"

#include <gtest/gtest.h>

namespace {

using engine::Point;
using engine::ResolutionPolicy;
using engine::Size;

TEST(GLViewTest, PoliciesMapTheDesignOntoTheFrame) {
    struct Case {
        const char* name;
        Size frame;
        ResolutionPolicy policy;
        float scaleX, scaleY;
        Size visible;
        Point visibleOrigin;
        Point frameTopLeftInDesign;
    };
    // On the 2048 x 1536 frame the axis scales are 2048 / 1136 = 1.803 and 1536 / 640 = 2.4.
    // NoBorder takes the larger: 2048 / 2.4 = 853.3 points are visible, and half the remaining
    // 282.7 gives the origin 141.3. ShowAll takes the smaller, so the frame is 852 points high and
    // the extra 212 are split into bands of 106 above and below. ExactFit uses each axis's own
    // scale.
    const Case cases[] = {
        {"no border, wider design", Size(2048, 1536), ResolutionPolicy::NoBorder, 2.4f, 2.4f, Size(2048 / 2.4f, 640),
         Point((1136 - 2048 / 2.4f) / 2, 0), Point((1136 - 2048 / 2.4f) / 2, 0)},
        {"no border, same shape", Size(2272, 1280), ResolutionPolicy::NoBorder, 2, 2, Size(1136, 640), Point(0, 0),
         Point(0, 0)},
        {"exact fit", Size(2048, 1536), ResolutionPolicy::ExactFit, 2048 / 1136.0f, 2.4f, Size(1136, 640), Point(0, 0),
         Point(0, 0)},
        {"show all", Size(2048, 1536), ResolutionPolicy::ShowAll, 2048 / 1136.0f, 2048 / 1136.0f, Size(1136, 640),
         Point(0, 0), Point(0, -(1536 - 640 * 2048 / 1136.0f) / 2 / (2048 / 1136.0f))},
    };
    engine::GLView* view = engine::GLView::getInstance();
    const Size savedFrame = view->getFrameSize();
    const Size savedDesign = view->getDesignResolutionSize();
    const ResolutionPolicy savedPolicy = view->getResolutionPolicy();
    for (const Case& c : cases) {
        view->setFrameSize(c.frame.width, c.frame.height);
        view->setDesignResolutionSize(1136, 640, c.policy);
        EXPECT_FLOAT_EQ(view->getScaleX(), c.scaleX) << c.name;
        EXPECT_FLOAT_EQ(view->getScaleY(), c.scaleY) << c.name;
        EXPECT_NEAR(view->getVisibleSize().width, c.visible.width, 1e-3) << c.name;
        EXPECT_NEAR(view->getVisibleSize().height, c.visible.height, 1e-3) << c.name;
        EXPECT_NEAR(view->getVisibleOrigin().x, c.visibleOrigin.x, 1e-3) << c.name;
        EXPECT_NEAR(view->getVisibleOrigin().y, c.visibleOrigin.y, 1e-3) << c.name;
        // Frame coordinates start at the top left with y growing downwards, so a corner inside the
        // upper ShowAll band has a negative y, here -106.
        const Point topLeft = view->convertFrameToDesign(0, 0);
        EXPECT_NEAR(topLeft.x, c.frameTopLeftInDesign.x, 1e-3) << c.name;
        EXPECT_NEAR(topLeft.y, c.frameTopLeftInDesign.y, 1e-3) << c.name;
    }
    view->setFrameSize(savedFrame.width, savedFrame.height);
    // A saved width of zero means no design size was in place, so there is none to put back.
    if (savedDesign.width > 0) view->setDesignResolutionSize(savedDesign.width, savedDesign.height, savedPolicy);
}

}  // namespace

// The keyboard's native entry points, called as the Java side calls them (they need no JVM).

#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/render/GLView.h"
#include "engine/text/IMEDispatcher.h"

extern "C" {
// Calls the keyboard entry points directly, with null for the JNI arguments, and checks what an
// IME delegate receives. A rectangle in frame pixels measured from the top goes in, and the
// delegate gets it in design points measured from the bottom. The view and the director are
// singletons, so the test saves their sizes and view first and puts them back at the end. Show and
// hide reach the watcher before it attaches, while a delete needs attachWithIME first.
void Java_com_moorfield_tamarack_TamarackRenderer_nativeKeyboardDidShow(JNIEnv*, jclass, jfloat, jfloat, jfloat,
                                                                        jfloat);
void Java_com_moorfield_tamarack_TamarackRenderer_nativeKeyboardDidHide(JNIEnv*, jclass, jfloat, jfloat, jfloat,
                                                                        jfloat);
void Java_com_moorfield_tamarack_TamarackRenderer_nativeDeleteBackward(JNIEnv*, jclass);
}

namespace {

// Records each notification's name with its end rectangle in arrival order, so one list shows both
// the sequence and the converted geometry. Attaching and detaching are allowed, which lets the
// test move the keyboard focus at will.
struct KeyboardWatcher : engine::IMEDelegate {
    void keyboardWillShow(engine::IMEKeyboardNotificationInfo& info) override {
        seen.push_back({"willShow", info.end});
    }
    void keyboardDidShow(engine::IMEKeyboardNotificationInfo& info) override { seen.push_back({"didShow", info.end}); }
    void keyboardWillHide(engine::IMEKeyboardNotificationInfo& info) override {
        seen.push_back({"willHide", info.end});
    }
    void keyboardDidHide(engine::IMEKeyboardNotificationInfo& info) override { seen.push_back({"didHide", info.end}); }
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    void deleteBackward() override { ++deletes; }
    std::vector<std::pair<std::string, engine::Rect>> seen;
    int deletes = 0;
};

TEST(KeyboardEntryPointsTest, TheKeyboardRectangleArrivesInDesignPointsFromTheBottomLeft) {
    engine::GLView* view = engine::GLView::getInstance();
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* savedView = director->getOpenGLView();
    const engine::Size savedFrame = view->getFrameSize();
    const engine::Size savedDesign = view->getDesignResolutionSize();
    // A frame twice the design size: pixels halve into points.
    view->setFrameSize(2272, 1280);
    // Both axes scale by 2272 / 1136 = 1280 / 640 = 2, so NoBorder crops nothing and adds no
    // offset to the expected rectangle.
    view->setDesignResolutionSize(1136, 640, engine::ResolutionPolicy::NoBorder);
    director->setOpenGLView(view);

    KeyboardWatcher watcher;
    // The top edge is at 680 and the height is 600, so the bottom is at 1280, the frame's lower
    // edge. That gives y = 0 from the bottom, and 600 / 2 = 300 points of height.
    Java_com_moorfield_tamarack_TamarackRenderer_nativeKeyboardDidShow(nullptr, nullptr, 0, 680, 2272, 600);
    Java_com_moorfield_tamarack_TamarackRenderer_nativeKeyboardDidHide(nullptr, nullptr, 0, 1280, 2272, 0);
    // Stops here on a wrong count, since the lines below index four entries.
    ASSERT_EQ(watcher.seen.size(), 4u);
    const char* const order[] = {"willShow", "didShow", "willHide", "didHide"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(watcher.seen[i].first, order[i]);
    const engine::Rect shown = watcher.seen[0].second;
    EXPECT_FLOAT_EQ(shown.origin.x, 0);
    EXPECT_FLOAT_EQ(shown.origin.y, 0);
    EXPECT_FLOAT_EQ(shown.size.width, 1136);
    EXPECT_FLOAT_EQ(shown.size.height, 300);
    EXPECT_FLOAT_EQ(watcher.seen[2].second.size.height, 0);

    // Keys reach only the delegate that has the keyboard.
    Java_com_moorfield_tamarack_TamarackRenderer_nativeDeleteBackward(nullptr, nullptr);
    EXPECT_EQ(watcher.deletes, 0);
    ASSERT_TRUE(watcher.attachWithIME());
    Java_com_moorfield_tamarack_TamarackRenderer_nativeDeleteBackward(nullptr, nullptr);
    EXPECT_EQ(watcher.deletes, 1);
    watcher.detachWithIME();

    view->setFrameSize(savedFrame.width, savedFrame.height);
    view->setDesignResolutionSize(savedDesign.width, savedDesign.height, engine::ResolutionPolicy::NoBorder);
    director->setOpenGLView(savedView);
}

}  // namespace

/*
 * Saves the shared view's frame and design sizes and the director's current view, applies the
 * test's size, and writes the saved values back on destruction. Nested instances must end in
 * reverse order, or an inner size is restored last.
 */
#pragma once

#include "engine/core/Director.h"
#include "engine/render/GLView.h"

// The director's view at a frame and design size of the test's, put back as it was when the
// test ends.
class ScopedScreenSize {
public:
    ScopedScreenSize(float width, float height) {
        engine::GLView* view = engine::GLView::getInstance();
        // Read before setOpenGLView below replaces it; the director's view may differ from the
        // shared one.
        savedView_ = engine::Director::getInstance()->getOpenGLView();
        savedFrame_ = view->getFrameSize();
        savedDesign_ = view->getDesignResolutionSize();
        view->setFrameSize(width, height);
        // Frame and design are equal, so 800x600 gives a ratio of 1 on both axes.
        view->setDesignResolutionSize(width, height, engine::ResolutionPolicy::NoBorder);
        engine::Director::getInstance()->setOpenGLView(view);
    }
    ~ScopedScreenSize() {
        engine::GLView* view = engine::GLView::getInstance();
        view->setFrameSize(savedFrame_.width, savedFrame_.height);
        view->setDesignResolutionSize(savedDesign_.width, savedDesign_.height, engine::ResolutionPolicy::NoBorder);
        engine::Director::getInstance()->setOpenGLView(savedView_);
    }
    ScopedScreenSize(const ScopedScreenSize&) = delete;
    ScopedScreenSize& operator=(const ScopedScreenSize&) = delete;

private:
    engine::GLView* savedView_ = nullptr;
    engine::Size savedFrame_;
    engine::Size savedDesign_;
};

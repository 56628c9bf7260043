#pragma once

#include <functional>

// What the renderer's entry points do beyond their own steps; the application shell installs
// them. Without them the surface is only logged and pause and resume only drive the director.
struct RendererCallbacks {
    std::function<void(int width, int height)> surfaceCreated;
    std::function<void()> paused;
    std::function<void()> resumed;
};

void setRendererCallbacks(RendererCallbacks callbacks);

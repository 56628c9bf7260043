#pragma once

#include <memory>

namespace engine {
class GLContext;
}

// The drawing surface the Java renderer asks for. On a device the system makes the GL context
// before the surface entry point runs; on the desktop this does it: headless unless the Java
// side asked for a window. Engine thread only.
class DesktopSurface {
public:
    static DesktopSurface* shared();

    // Makes a context of the size current, replacing the one there was: a surface made again
    // comes with a fresh context, as after the app returns on a device. False without one.
    bool create(int width, int height);
    bool exists() const { return context_ != nullptr; }
    // Whether the frames go to a window on a display rather than off screen.
    bool isWindow() const;
    // Shows the frame just drawn; false once a window was closed.
    bool present();

private:
    DesktopSurface() = default;
    std::unique_ptr<engine::GLContext> context_;
};

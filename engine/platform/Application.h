#pragma once

namespace engine {

// The program's side of the engine's lifecycle: one instance, created by the platform layer
// when the drawing surface first exists. run() starts it; the platform forwards the moves to
// and from the background.
class Application {
public:
    static Application* getInstance();

    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Start-up; false stops the start.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // The director's frame interval.
    virtual void setAnimationInterval(double seconds);

    // Calls applicationDidFinishLaunching; 0 on success.
    int run();

protected:
    Application();
};

}  // namespace engine

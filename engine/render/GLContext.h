#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

// Owns one OpenGL ES 2 context and its surface through EGL, current on the creating thread
// until destroyed. Headless by default: a pbuffer on Mesa's surfaceless platform, which needs
// neither a display nor a GPU. A window (X11) only when asked for and a display answers.
class GLContext {
public:
    // A key pressed in the window, as a keyboard would type it.
    struct WindowKey {
        enum class Kind { Text, Backspace, Return, Escape };
        Kind kind;
        std::string text;  // UTF-8, for Text
    };
    using KeyListener = std::function<void(const WindowKey&)>;
    // The left mouse button in the window, as one finger: window pixels, origin top left.
    struct WindowTouch {
        enum class Phase { Began, Moved, Ended };
        Phase phase;
        float x;
        float y;
    };
    using TouchListener = std::function<void(const WindowTouch&)>;

    struct Options {
        int width = 1136;
        int height = 640;
        bool window = false;
        std::string title = "tamarack";
    };

    // Null (with the reason logged) when no context can be made.
    static std::unique_ptr<GLContext> create(const Options& options);
    // Whether an X server answers at the display name (":0"); a window can be asked for then.
    static bool displayAnswers(const std::string& displayName);
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    bool makeCurrent();
    void swapBuffers();
    // Handles window events (keys go to the key listener); false once the window was closed.
    // Always true when headless.
    bool pollEvents();
    void setKeyListener(KeyListener listener) { keyListener_ = std::move(listener); }
    void setTouchListener(TouchListener listener) { touchListener_ = std::move(listener); }

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    bool isHeadless() const { return nativeWindow_ == 0; }

private:
    GLContext() = default;
    bool initHeadless(const Options& options);
    bool initWindow(const Options& options);
    bool createContext(int surfaceType);
    void destroy();
    void handleKeyPress(void* keyEvent);
    void handlePointer(void* event);

    void* display_ = nullptr;   // EGLDisplay
    void* config_ = nullptr;    // EGLConfig
    void* context_ = nullptr;   // EGLContext
    void* surface_ = nullptr;   // EGLSurface
    void* xDisplay_ = nullptr;  // Display*
    unsigned long nativeWindow_ = 0;
    unsigned long deleteAtom_ = 0;
    int width_ = 0;
    int height_ = 0;
    KeyListener keyListener_;
    TouchListener touchListener_;
    bool buttonDown_ = false;
};

}  // namespace engine

/*
 * Brings up an OpenGL ES 2 context through EGL, on an X11 window or an offscreen pbuffer, and
 * turns X events into key and touch callbacks. create tries the window when asked and falls back
 * to headless; both paths find a display, share createContext, make their own surface and finish
 * in makeCurrent, which tells the Renderer that GL may be used. A step that fails returns false
 * and leaves its handles in the members, so destroy must cope with a half-built object. Afterwards
 * the caller pumps pollEvents, which feeds the key and pointer handlers.
 */
#include "engine/render/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/PerformanceOverlay.h"

namespace engine {

namespace {

// The entry point belongs to an EGL extension, so it is looked up at run time. A missing function
// gives EGL_NO_DISPLAY, the same as a refused platform, and callers need one check for both.
EGLDisplay platformDisplay(EGLenum platform, void* nativeDisplay) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return EGL_NO_DISPLAY;
    return getPlatformDisplay(platform, nativeDisplay, nullptr);
}

// X11's plain key lookup gives Latin-1 bytes.
std::string latin1ToUtf8(const char* bytes, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        // Plain char may be signed: 0xe9 would then be negative and fall under the control
        // character test below.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x20 || byte == 0x7f) continue;  // control characters type nothing
        if (byte < 0x80) {
            text += static_cast<char>(byte);
        } else {
            // Latin-1 values equal their Unicode code points, so two UTF-8 bytes are enough. 0xe9
            // gives 0xc0 | 3 = 0xc3 and 0x80 | 0x29 = 0xa9.
            text += static_cast<char>(0xc0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3f));
        }
    }
    return text;
}

}  // namespace

std::unique_ptr<GLContext> GLContext::create(const Options& options) {
    std::unique_ptr<GLContext> context(new GLContext());
    context->width_ = options.width;
    context->height_ = options.height;
    if (options.window) {
        if (context->initWindow(options)) return context;
        log(LogSeverity::Warning, "No window available (display %s); drawing headless",
            std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "unset");
        // Clears what the failed window attempt left behind. A leftover nativeWindow_ would make
        // isHeadless false, and display_ is about to be overwritten.
        context->destroy();
    }
    if (context->initHeadless(options)) return context;
    context->destroy();
    return nullptr;
}

// Opens a throwaway connection and closes it again; no window is made and no context is needed.
bool GLContext::displayAnswers(const std::string& displayName) {
    if (displayName.empty()) return false;
    Display* x = XOpenDisplay(displayName.c_str());
    if (!x) return false;
    XCloseDisplay(x);
    return true;
}

GLContext::~GLContext() {
    destroy();
}

// Needs display_ set by the caller, and fills config_ and context_. surfaceType has to match the
// kind of surface the caller then creates from config_.
bool GLContext::createContext(int surfaceType) {
    if (!eglInitialize(display_, nullptr, nullptr)) {
        log(LogSeverity::Error, "eglInitialize failed: 0x%x", eglGetError());
        return false;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, surfaceType, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE,     8,           EGL_GREEN_SIZE,      8,
                                       EGL_BLUE_SIZE,    8,           EGL_ALPHA_SIZE,      8,
                                       EGL_DEPTH_SIZE,   24,          EGL_STENCIL_SIZE,    8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, with a count of 0, so both results are
    // tested. The sizes asked for are minimums.
    if (!eglChooseConfig(display_, configAttributes, &config, 1, &count) || count == 0) {
        log(LogSeverity::Error, "No EGL configuration for OpenGL ES 2");
        return false;
    }
    config_ = config;
    // Without this attribute EGL defaults to an ES 1 context, which has no shaders.
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttributes);
    if (context_ == EGL_NO_CONTEXT) {
        log(LogSeverity::Error, "eglCreateContext failed: 0x%x", eglGetError());
        // Failed handles are stored as nullptr so that makeCurrent and destroy can use plain null
        // tests.
        context_ = nullptr;
        return false;
    }
    return true;
}

bool GLContext::initHeadless(const Options& options) {
    display_ = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY);
    if (display_ == EGL_NO_DISPLAY) {
        log(LogSeverity::Error, "No surfaceless EGL display");
        display_ = nullptr;
        return false;
    }
    if (!createContext(EGL_PBUFFER_BIT)) return false;
    // No window gives a pbuffer its size, so it has to be stated here.
    const EGLint surfaceAttributes[] = {EGL_WIDTH, options.width, EGL_HEIGHT, options.height, EGL_NONE};
    surface_ = eglCreatePbufferSurface(display_, config_, surfaceAttributes);
    if (surface_ == EGL_NO_SURFACE) {
        log(LogSeverity::Error, "eglCreatePbufferSurface failed: 0x%x", eglGetError());
        surface_ = nullptr;
        return false;
    }
    return makeCurrent();
}

// Each X handle goes into its member as soon as it exists, so that after a later failure destroy
// can release it.
bool GLContext::initWindow(const Options& options) {
    if (!std::getenv("DISPLAY")) return false;
    Display* x = XOpenDisplay(nullptr);
    if (!x) return false;
    xDisplay_ = x;
    const int screen = DefaultScreen(x);
    Window window = XCreateSimpleWindow(x, RootWindow(x, screen), 0, 0, static_cast<unsigned>(options.width),
                                        static_cast<unsigned>(options.height), 0, BlackPixel(x, screen),
                                        BlackPixel(x, screen));
    nativeWindow_ = window;
    XStoreName(x, window, options.title.c_str());
    // The window is the surface: one frame pixel to one screen pixel, so a window manager may
    // not resize it.
    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
        hints->flags = PMinSize | PMaxSize;
        hints->min_width = hints->max_width = options.width;
        hints->min_height = hints->max_height = options.height;
        XSetWMNormalHints(x, window, hints);
        XFree(hints);
    }
    // Asks the window manager to send a message when the user closes the window instead of cutting
    // the connection. pollEvents recognises the message by deleteAtom_.
    Atom deleteAtom = XInternAtom(x, "WM_DELETE_WINDOW", False);
    deleteAtom_ = deleteAtom;
    XSetWMProtocols(x, window, &deleteAtom, 1);
    // Button1MotionMask reports motion only while the left button is held, which is all a touch
    // needs.
    XSelectInput(x, window,
                 StructureNotifyMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask);
    XMapWindow(x, window);
    XFlush(x);

    // EGL gets the same connection that created the window, as the surface is made from that
    // window.
    display_ = platformDisplay(EGL_PLATFORM_X11_KHR, x);
    if (display_ == EGL_NO_DISPLAY) {
        display_ = nullptr;
        return false;
    }
    if (!createContext(EGL_WINDOW_BIT)) return false;
    surface_ = eglCreateWindowSurface(display_, config_, static_cast<EGLNativeWindowType>(window), nullptr);
    if (surface_ == EGL_NO_SURFACE) {
        surface_ = nullptr;
        return false;
    }
    return makeCurrent();
}

// Needs display, context and surface together. The Renderer is enabled only after the bind
// succeeded, since from then on its flushes issue GL calls.
bool GLContext::makeCurrent() {
    if (!display_ || !context_ || !surface_) return false;
    if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
        log(LogSeverity::Error, "eglMakeCurrent failed: 0x%x", eglGetError());
        return false;
    }
    Renderer::getInstance()->setGlEnabled(true);
    return true;
}

// On a pbuffer eglSwapBuffers has no effect, so headless callers may run the same frame loop.
void GLContext::swapBuffers() {
    if (display_ && surface_) eglSwapBuffers(display_, surface_);
}

// Drains the whole queue without waiting: XNextEvent blocks on an empty queue, hence the XPending
// test before each read. A close message does not stop the loop, and it is not remembered, so the
// caller has to act on the false it gets from that call.
bool GLContext::pollEvents() {
    if (!xDisplay_) return true;
    auto* x = static_cast<Display*>(xDisplay_);
    bool open = true;
    while (XPending(x) > 0) {
        XEvent event;
        XNextEvent(x, &event);
        if (event.type == ClientMessage && static_cast<unsigned long>(event.xclient.data.l[0]) == deleteAtom_) {
            open = false;
        }
        if (event.type == KeyPress) handleKeyPress(&event.xkey);
        if (event.type == ButtonPress || event.type == ButtonRelease || event.type == MotionNotify) {
            handlePointer(&event);
        }
    }
    return open;
}

// Turns mouse events into touches that run Began, any number of Moved, then Ended, with
// buttonDown_ holding the state between events. Without a listener the state is left alone, so a
// first listener set in mid-press hears nothing until the next press.
void GLContext::handlePointer(void* pointerEvent) {
    if (!touchListener_) return;
    const auto& event = *static_cast<XEvent*>(pointerEvent);
    switch (event.type) {
        case ButtonPress:
            // Other buttons, including the wheel, which X reports as button presses, neither start
            // nor end a touch.
            if (event.xbutton.button != Button1 || buttonDown_) return;
            buttonDown_ = true;
            touchListener_(
                {WindowTouch::Phase::Began, static_cast<float>(event.xbutton.x), static_cast<float>(event.xbutton.y)});
            return;
        case MotionNotify:
            if (!buttonDown_) return;
            touchListener_(
                {WindowTouch::Phase::Moved, static_cast<float>(event.xmotion.x), static_cast<float>(event.xmotion.y)});
            return;
        case ButtonRelease:
            if (event.xbutton.button != Button1 || !buttonDown_) return;
            buttonDown_ = false;
            touchListener_(
                {WindowTouch::Phase::Ended, static_cast<float>(event.xbutton.x), static_cast<float>(event.xbutton.y)});
            return;
        default: return;
    }
}

void GLContext::handleKeyPress(void* keyEvent) {
    char bytes[32];
    KeySym symbol = NoSymbol;
    // XLookupString does not terminate the bytes, so count has to travel with them.
    const int count = XLookupString(static_cast<XKeyEvent*>(keyEvent), bytes, sizeof bytes, &symbol, nullptr);
    // The engine's own key, not the game's: it reaches no listener and no recording.
    if (symbol == XK_F1) {
        PerformanceOverlay::getInstance()->toggle();
        return;
    }
    if (!keyListener_) return;
    // These keys are picked out by symbol first because as text they are control characters, which
    // latin1ToUtf8 drops.
    switch (symbol) {
        case XK_BackSpace: keyListener_({WindowKey::Kind::Backspace, std::string()}); return;
        case XK_Return:
        case XK_KP_Enter: keyListener_({WindowKey::Kind::Return, std::string()}); return;
        case XK_Escape: keyListener_({WindowKey::Kind::Escape, std::string()}); return;
        default: break;
    }
    const std::string text = latin1ToUtf8(bytes, count);
    // Keys that type nothing, such as arrows or Ctrl with a letter, end up with empty text and are
    // not reported.
    if (!text.empty()) keyListener_({WindowKey::Kind::Text, text});
}

// Releases whatever exists, so it may follow a failed init and may run twice: create calls it on
// failure and the destructor calls it again, finding only nulls.
void GLContext::destroy() {
    if (display_) {
        // The current context is per thread. When this one was never made current, the Renderer's
        // state is not about it and stays untouched.
        if (context_ && eglGetCurrentContext() == context_) {
            // Nothing may issue GL calls into a context that is going away, and every GL
            // name made in it dies with it: textures and programs upload again when next used.
            Renderer::getInstance()->setGlEnabled(false);
            Texture2D::reloadAll();
            GLProgram::reloadAll();
            Renderer::getInstance()->onContextRecreated();
            // EGL puts off destroying a context or surface that is still current, so it is
            // released first.
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        if (surface_) eglDestroySurface(display_, surface_);
        if (context_) eglDestroyContext(display_, context_);
        // The display stays initialised for the process: a new context initialises the same
        // display again at no cost, and terminating it unloads the driver with state it leaks.
    }
    display_ = config_ = context_ = surface_ = nullptr;
    if (xDisplay_) {
        auto* x = static_cast<Display*>(xDisplay_);
        // The EGL surface that draws into this window is already gone; the connection closes last
        // because the window belongs to it.
        if (nativeWindow_) XDestroyWindow(x, nativeWindow_);
        XCloseDisplay(x);
    }
    xDisplay_ = nullptr;
    nativeWindow_ = 0;
}

}  // namespace engine

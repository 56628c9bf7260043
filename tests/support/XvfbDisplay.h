#pragma once

// A virtual X server of the test's own, for the tests that open the desktop host's window:
// Xvfb on a display number it picks itself, stopped with the object. xdotool types and clicks
// into it as a person at the machine would, through the server's test extension.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace hosttest {

class XvfbDisplay {
public:
    // The screen is larger than the host's default surface, so its window fits whole.
    XvfbDisplay() {
        int numberPipe[2];
        if (::pipe(numberPipe) != 0) {
            failure_ = "no pipe for the display number";
            return;
        }
        const std::string fd = std::to_string(numberPipe[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1280x720x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, numberPipe[0]);
        const int spawned = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), ::environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(numberPipe[1]);
        if (spawned != 0) {
            pid_ = -1;
            failure_ = "Xvfb is not installed (tools/install-deps installs it)";
        } else {
            readDisplayNumber(numberPipe[0]);
        }
        ::close(numberPipe[0]);
    }

    ~XvfbDisplay() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }

    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool ready() const { return !name_.empty(); }
    const std::string& failure() const { return failure_; }
    // ":N", for DISPLAY.
    const std::string& name() const { return name_; }

    // Runs xdotool with the arguments (the test's own fixed words) on this display; its
    // standard output, and whether it succeeded.
    bool xdotool(const std::string& arguments, std::string* output = nullptr) const {
        const std::string command = "DISPLAY=" + name_ + " xdotool " + arguments + " 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return false;
        std::string text;
        std::array<char, 256> chunk;
        size_t count = 0;
        while ((count = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) text.append(chunk.data(), count);
        const int status = ::pclose(pipe);
        if (output) *output = text;
        return status == 0;
    }

    // What a window manager sends when a person closes the window: WM_DELETE_WINDOW.
    bool askToClose(unsigned long window) const {
        Display* x = XOpenDisplay(name_.c_str());
        if (!x) return false;
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        const Status sent = XSendEvent(x, window, False, NoEventMask, &event);
        XSync(x, False);
        XCloseDisplay(x);
        return sent != 0;
    }

private:
    void readDisplayNumber(int fd) {
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd wanted = {fd, POLLIN, 0};
            if (::poll(&wanted, 1, 100) <= 0) continue;
            char c = 0;
            if (::read(fd, &c, 1) != 1) break;
            if (c == '\n') {
                name_ = ":" + number;
                return;
            }
            number += c;
        }
        failure_ = "Xvfb did not report a display within 10 s";
    }

    pid_t pid_ = -1;
    std::string name_;
    std::string failure_;
};

}  // namespace hosttest

// Private virtual X servers for the test programs, and the X-side helpers of the end-to-end tests.
// Xlib stays in xserver.cpp (its macros clash with gtest).
#pragma once
#include <sys/types.h>

#include <string>

// A private Xvfb at the given depth (1024x768). It is used once it answers with a screen of that
// depth (so it is ours) and, from 16 bits on, offers its OpenGL extension; a server that does not
// get there (a display number already taken, no OpenGL extension) is replaced, up to three times.
// `display` stays empty when none came up.
struct XServer {
    pid_t pid = -1;
    std::string display;
    explicit XServer(int depth);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    void stop();
};

// Asks the viewable window titled `title` on `display` to close through the window manager's
// protocol (WM_DELETE_WINDOW), as its close button does. 1 when such a window was found and asked.
int x_close_window(const std::string& display, const char* title);

// Waits until `display` accepts a connection, has a screen of the given depth (so it is the server
// we started, not another one) and, with need_glx, offers its OpenGL extension. 1 when ready.
int x_wait_ready(const std::string& display, int depth, bool need_glx, int timeout_ms);

// X-side helpers of the end-to-end tests; Xlib stays in xhelper.cpp (its macros clash with gtest).
#pragma once
#include <string>

// Asks the viewable window titled `title` on `display` to close through the window manager's
// protocol (WM_DELETE_WINDOW), as its close button does. 1 when such a window was found and asked.
int x_close_window(const std::string& display, const char* title);

// 1 when a viewable window titled `title` is on `display`.
int x_window_shown(const std::string& display, const char* title);

// Waits until `display` accepts a connection, has a screen of the given depth (so it is the server
// we started, not another one) and, with need_glx, offers its OpenGL extension. 1 when ready.
int x_wait_ready(const std::string& display, int depth, bool need_glx, int timeout_ms);

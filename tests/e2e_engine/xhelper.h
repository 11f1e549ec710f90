// X-side helpers of the end-to-end tests; Xlib stays in xhelper.cpp (its macros clash with gtest).
#pragma once
#include <string>

// Waits up to timeout_ms for a viewable window titled `title` on `display`, then asks it to close
// through the window manager's protocol (WM_DELETE_WINDOW), as a close button does. 1 when sent.
int x_close_window(const std::string& display, const char* title, int timeout_ms);

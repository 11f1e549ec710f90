// X-side helpers of the end-to-end tests; Xlib stays in xhelper.cpp (its macros clash with gtest).
#pragma once
#include <string>

// Asks the viewable window titled `title` on `display` to close through the window manager's
// protocol (WM_DELETE_WINDOW), as its close button does. 1 when such a window was found and asked.
int x_close_window(const std::string& display, const char* title);

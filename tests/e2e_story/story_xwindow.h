// X-side helpers of the story end-to-end test; Xlib stays in story_xwindow.cpp (its macros
// clash with gtest).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Waits until `display` answers with a screen of the given depth and the OpenGL extension.
bool story_x_ready(const std::string& display, int depth, int timeout_ms);
// The viewable window titled `title` on `display`, 0 when there is none.
unsigned long story_x_find(const std::string& display, const char* title);
// The window's pixels, RGBA top row first; empty when it cannot be read.
bool story_x_capture(const std::string& display, unsigned long window, int* w, int* h, std::vector<uint8_t>* rgba);
// Asks the window to close as its close button does (WM_DELETE_WINDOW). 1 when sent.
int story_x_close(const std::string& display, unsigned long window);

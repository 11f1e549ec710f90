// Real X input for the end-to-end tests: the window focused, keys pressed through the XTest
// extension (as a keyboard would); Xlib stays in xinput.cpp (its macros clash with gtest).
#pragma once
#include <string>

// Waits until `display` accepts a connection and offers OpenGL, and turns its key repeat off.
// 1 when ready.
int xi_wait_server(const std::string& display, int timeout_ms);
// Gives the keyboard focus to the viewable window titled `title`. 1 when it was found.
int xi_focus(const std::string& display, const char* title);
// Presses and releases the key with the X keysym name (e.g. "Down", "Return", "s"), holding it
// down for hold_ms. 1 when the events were sent.
int xi_key(const std::string& display, const char* keysym, int hold_ms = 60);

struct Image;
// The window titled `title` as it shows now, top row first. 1 when it was found.
int xi_grab(const std::string& display, const char* title, Image* out);

// Reading what the game's window shows and giving it the keyboard focus.
#pragma once
#include <string>

struct WindowPixels {
    bool ok = false;
    int ox = 0, oy = 0, w = 0, h = 0;  // the part of the window read
    std::string rgb;  // 3 bytes a pixel, top row first
    int brightness(int x, int y) const {
        x -= ox;
        y -= oy;
        if (!ok || x < 0 || y < 0 || x >= w || y >= h) return 0;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(rgb.data()) + (static_cast<size_t>(y) * w + x) * 3;
        return p[0] + p[1] + p[2];
    }
    int blue(int x, int y) const {
        x -= ox;
        y -= oy;
        if (!ok || x < 0 || y < 0 || x >= w || y >= h) return 0;
        return static_cast<unsigned char>(rgb[(static_cast<size_t>(y) * w + x) * 3 + 2]);
    }
};

// The contents of the viewable window titled `title` (the rectangle given, or all of it), or ok = false.
WindowPixels x_window_pixels(const std::string& display, const char* title, int x = 0, int y = 0, int w = -1,
                             int h = -1);
// Gives that window the input focus, so that XTest key events reach it. 1 when found.
int x_focus_window(const std::string& display, const char* title);
// Switches the server's key autorepeat off: a key held through a slow frame stays one press.
int x_autorepeat_off(const std::string& display);

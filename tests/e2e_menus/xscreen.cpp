/*
 * Reads the pixels of, or gives the focus to, the window found by title with the same tree walk as
 * xhelper. Each function opens and closes its own connection. x_window_pixels copies an XImage
 * into the packed RGB string of WindowPixels and records the rectangle's origin, so that its
 * readers take window coordinates. x_autorepeat_off changes a server-wide keyboard setting, which
 * stays after the connection is closed.
 */
#include "xscreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

static Window find_viewable(Display* d, Window w, const char* title) {
    char* name = nullptr;
    XWindowAttributes attr;
    if (XGetWindowAttributes(d, w, &attr) && attr.map_state == IsViewable && XFetchName(d, w, &name) && name) {
        bool match = strcmp(name, title) == 0;
        XFree(name);
        if (match) return w;
    }
    Window root, parent, *kids = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &kids, &n)) {
        for (unsigned int i = 0; i < n && !found; i++) found = find_viewable(d, kids[i], title);
        if (kids) XFree(kids);
    }
    return found;
}

WindowPixels x_window_pixels(const std::string& display, const char* title, int x0, int y0, int w0, int h0) {
    WindowPixels out;
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return out;
    Window w = find_viewable(d, DefaultRootWindow(d), title);
    XWindowAttributes attr;
    if (w && XGetWindowAttributes(d, w, &attr)) {
        // A negative width or height means the window's own size, so w0 = -1 on a 640-wide window
        // with x0 = 0 reads 640 columns.
        int rw = w0 < 0 ? attr.width : w0, rh = h0 < 0 ? attr.height : h0;
        // A null image leaves out.ok false and returns the empty result.
        XImage* img = XGetImage(d, w, x0, y0, rw, rh, AllPlanes, ZPixmap);
        if (img) {
            out.ox = x0;
            out.oy = y0;
            out.w = rw;
            out.h = rh;
            out.rgb.resize(static_cast<size_t>(out.w) * out.h * 3);
            for (int y = 0; y < out.h; ++y)
                for (int x = 0; x < out.w; ++x) {
                    unsigned long p = XGetPixel(img, x, y);
                    // Row-major with three bytes a pixel: x = 2, y = 1 and w = 640 give (640 + 2)
                    // * 3 = 1926.
                    size_t i = (static_cast<size_t>(y) * out.w + x) * 3;
                    // The shifts take red from bits 16–23 and green from bits 8–15, as with the
                    // 0xff0000/0xff00/0xff masks of a 24-bit TrueColor visual. Blue needs no
                    // shift.
                    out.rgb[i] = static_cast<char>((p & img->red_mask) >> 16);
                    out.rgb[i + 1] = static_cast<char>((p & img->green_mask) >> 8);
                    out.rgb[i + 2] = static_cast<char>(p & img->blue_mask);
                }
            out.ok = true;
            XDestroyImage(img);
        }
    }
    XCloseDisplay(d);
    return out;
}

int x_focus_window(const std::string& display, const char* title) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return 0;
    Window w = find_viewable(d, DefaultRootWindow(d), title);
    if (w) {
        XRaiseWindow(d, w);
        // XSync waits until the server has handled the raise and the focus change, so key events
        // sent after this call reach the window.
        XSetInputFocus(d, w, RevertToParent, CurrentTime);
        XSync(d, False);
    }
    XCloseDisplay(d);
    return w ? 1 : 0;
}

int x_autorepeat_off(const std::string& display) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return 0;
    XKeyboardControl kc;
    kc.auto_repeat_mode = AutoRepeatModeOff;
    // Returns 1 whenever the display opens, because the result of this request is not checked.
    XChangeKeyboardControl(d, KBAutoRepeatMode, &kc);
    XSync(d, False);
    XCloseDisplay(d);
    return 1;
}

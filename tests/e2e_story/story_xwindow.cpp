/*
 * Each helper opens its own connection to the named X display, does one job and closes it again,
 * so no connection or other state is kept between calls. story_x_ready polls until the server
 * answers, story_x_find searches the window tree for a title, story_x_capture copies a window's
 * pixels into an RGBA buffer, and story_x_close asks a window to close the way a window manager's
 * close button does. Window ids pass between the calls as plain unsigned longs.
 */
#include "story_xwindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <cstring>

namespace {

// Depth-first search: w itself matches only when it is viewable and its name equals title exactly;
// otherwise its children are searched in stacking order and the first hit is returned, or 0 when
// none matches. Children of an unviewable window are still searched.
Window find(Display* d, Window w, const char* title) {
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
        for (unsigned int i = 0; i < n && !found; i++) found = find(d, kids[i], title);
        if (kids) XFree(kids);
    }
    return found;
}

}  // namespace

bool story_x_ready(const std::string& display, int depth, int timeout_ms) {
    // Polls every 50 ms, so a timeout of 1000 ms gives at most 20 tries.
    for (int waited = 0; waited < timeout_ms; waited += 50) {
        if (Display* d = XOpenDisplay(display.c_str())) {
            int op, ev, err;
            bool glx = XQueryExtension(d, "GLX", &op, &ev, &err);
            bool ours = DefaultDepth(d, DefaultScreen(d)) == depth;
            XCloseDisplay(d);
            // A server of the wrong depth fails at once instead of waiting; a server without GLX
            // yet is tried again.
            if (!ours) return false;
            if (glx) return true;
        }
        usleep(50000);
    }
    return false;
}

unsigned long story_x_find(const std::string& display, const char* title) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return 0;
    Window w = find(d, DefaultRootWindow(d), title);
    XCloseDisplay(d);
    return w;
}

bool story_x_capture(const std::string& display, unsigned long window, int* w, int* h, std::vector<uint8_t>* rgba) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    XWindowAttributes attr;
    bool ok = false;
    if (XGetWindowAttributes(d, window, &attr)) {
        XImage* img = XGetImage(d, window, 0, 0, attr.width, attr.height, AllPlanes, ZPixmap);
        if (img) {
            *w = attr.width;
            *h = attr.height;
            // The buffer starts all 255, so alpha stays opaque and only R, G and B are written
            // below.
            rgba->assign(static_cast<size_t>(*w) * *h * 4, 255);
            for (int y = 0; y < *h; ++y)
                for (int x = 0; x < *w; ++x) {
                    unsigned long p = XGetPixel(img, x, y);
                    uint8_t* o = &(*rgba)[(static_cast<size_t>(y) * *w + x) * 4];
                    // Each channel is masked and shifted down by its mask's lowest set bit, e.g.
                    // red_mask 0xFF0000 gives a shift of 16.
                    o[0] = static_cast<uint8_t>((p & img->red_mask) >> __builtin_ctzl(img->red_mask));
                    o[1] = static_cast<uint8_t>((p & img->green_mask) >> __builtin_ctzl(img->green_mask));
                    o[2] = static_cast<uint8_t>((p & img->blue_mask) >> __builtin_ctzl(img->blue_mask));
                }
            XDestroyImage(img);
            ok = true;
        }
    }
    XCloseDisplay(d);
    return ok;
}

int story_x_close(const std::string& display, unsigned long window) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return 0;
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // XSendEvent's status becomes 1 or 0; the flush pushes the event out before the connection
    // closes.
    int sent = XSendEvent(d, window, False, NoEventMask, &ev) != 0;
    XFlush(d);
    XCloseDisplay(d);
    return sent;
}

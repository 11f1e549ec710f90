/*
 * Finds a viewable window by its exact title with a depth-first walk of the X window tree, then
 * either reports that it is there or asks it to close with a WM_DELETE_WINDOW client message.
 * x_wait_ready polls a display until it answers with the expected default depth and, when asked,
 * GLX. Each call opens its own connection and closes it before returning.
 */
#include "xhelper.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <cstring>

// Checks the window itself before its children, and returns the first match in XQueryTree's child
// order, or 0 when none matches. A child of an unmapped window is never IsViewable, so such
// subtrees are walked but cannot match.
static Window find_window(Display* d, Window w, const char* title) {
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
        for (unsigned int i = 0; i < n && !found; i++) found = find_window(d, kids[i], title);
        if (kids) XFree(kids);
    }
    return found;
}

int x_close_window(const std::string& display, const char* title) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return 0;
    Window w = find_window(d, DefaultRootWindow(d), title);
    int sent = 0;
    if (w) {
        XEvent ev;
        memset(&ev, 0, sizeof ev);
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        // A nonzero XSendEvent result only means the event was sent, not that the window closed.
        sent = XSendEvent(d, w, False, NoEventMask, &ev) != 0;
        XFlush(d);
    }
    XCloseDisplay(d);
    return sent;
}

int x_window_shown(const std::string& display, const char* title) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return 0;
    int found = find_window(d, DefaultRootWindow(d), title) != 0;
    XCloseDisplay(d);
    return found;
}

int x_wait_ready(const std::string& display, int depth, bool need_glx, int timeout_ms) {
    // Tries every 50 ms; a timeout_ms of 120 tries at 0, 50 and 100 ms.
    for (int waited = 0; waited < timeout_ms; waited += 50) {
        Display* d = XOpenDisplay(display.c_str());
        if (d) {
            int op, ev, err;
            bool glx = XQueryExtension(d, "GLX", &op, &ev, &err);
            bool ours = DefaultDepth(d, DefaultScreen(d)) == depth;
            XCloseDisplay(d);
            // A display of another depth ends the wait at once with 0, rather than waiting for the
            // timeout.
            if (!ours) return 0;
            if (glx || !need_glx) return 1;
        }
        usleep(50 * 1000);
    }
    return 0;
}

/*
 * X client calls for the end-to-end tests: waiting for a server that offers GLX, focusing a window
 * found by its title, pressing keys through XTest, and grabbing a window's pixels into an RGBA
 * Image. Every call opens its own connection and closes it before returning, so no display state
 * is kept between calls. The only shared state is the XTest function pointer that is looked up
 * once. find_window's search of the window tree serves both focusing and grabbing.
 */
#include "xinput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

#include "support/support.h"

namespace {

// XTest from its shared library, so that no development package is needed for it.
typedef int (*FakeKeyFn)(Display*, unsigned int, Bool, unsigned long);
// The library is loaded once, by the static's initializer. If the library or its symbol is
// missing, the pointer is null, and xi_key then returns 0 without opening a display.
FakeKeyFn fake_key() {
    static FakeKeyFn fn = [] {
        void* lib = dlopen("libXtst.so.6", RTLD_NOW);
        return lib ? reinterpret_cast<FakeKeyFn>(dlsym(lib, "XTestFakeKeyEvent")) : nullptr;
    }();
    return fn;
}

// Depth-first search. A viewable window whose name matches exactly is returned, or else the first
// match among its children in the order XQueryTree gives them. The children of unviewable windows
// are still searched, and 0 means no match.
Window find_window(Display* d, Window w, const char* title) {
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

}  // namespace

int xi_wait_server(const std::string& display, int timeout_ms) {
    // Polls every 50 ms, so a timeout of 1000 gives 20 tries. A server that accepts connections
    // but lacks GLX is retried until the timeout ends.
    for (int waited = 0; waited < timeout_ms; waited += 50) {
        if (Display* d = XOpenDisplay(display.c_str())) {
            int op, ev, err;
            bool glx = XQueryExtension(d, "GLX", &op, &ev, &err);
            // A key held over a slow frame must not come back as repeated presses.
            XAutoRepeatOff(d);
            // Waits until the server has handled the repeat change before the connection closes.
            XSync(d, False);
            XCloseDisplay(d);
            if (glx) return 1;
        }
        usleep(50 * 1000);
    }
    return 0;
}

int xi_focus(const std::string& display, const char* title) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return 0;
    Window w = find_window(d, DefaultRootWindow(d), title);
    if (w) {
        XSetInputFocus(d, w, RevertToParent, CurrentTime);
        XSync(d, False);
    }
    XCloseDisplay(d);
    return w != 0;
}

int xi_key(const std::string& display, const char* keysym, int hold_ms) {
    FakeKeyFn fake = fake_key();
    Display* d = fake ? XOpenDisplay(display.c_str()) : nullptr;
    if (!d) return 0;
    // An unknown keysym name maps to keycode 0, so no events are sent and the call returns 0.
    KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysym));
    int ok = code != 0;
    if (ok) {
        fake(d, code, True, CurrentTime);
        // Syncing here makes the press reach the server before the hold starts, so press and
        // release cannot arrive together.
        XSync(d, False);
        usleep(static_cast<useconds_t>(hold_ms) * 1000);
        fake(d, code, False, CurrentTime);
        XSync(d, False);
    }
    XCloseDisplay(d);
    return ok;
}

int xi_grab(const std::string& display, const char* title, Image* out) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return 0;
    Window w = find_window(d, DefaultRootWindow(d), title);
    XWindowAttributes attr;
    // The whole window is read from (0, 0). img is null if no window was found or its attributes
    // could not be read.
    XImage* img = w && XGetWindowAttributes(d, w, &attr) ? XGetImage(d, w, 0, 0, attr.width, attr.height, AllPlanes, ZPixmap) : nullptr;
    if (img) {
        out->w = img->width;
        out->h = img->height;
        // Alpha is preset to 255 here, and the loop below writes only the three colour bytes.
        out->rgba.assign(static_cast<size_t>(out->w) * out->h * 4, 255);
        for (int y = 0; y < out->h; ++y)
            for (int x = 0; x < out->w; ++x) {
                unsigned long p = XGetPixel(img, x, y);
                uint8_t* o = &out->rgba[(static_cast<size_t>(y) * out->w + x) * 4];
                // With masks 0xff0000, 0xff00 and 0xff, a pixel 0x336699 gives red 0x33, green
                // 0x66 and blue 0x99.
                o[0] = static_cast<uint8_t>((p & img->red_mask) >> 16);
                o[1] = static_cast<uint8_t>((p & img->green_mask) >> 8);
                o[2] = static_cast<uint8_t>(p & img->blue_mask);
            }
        XDestroyImage(img);
    }
    XCloseDisplay(d);
    return img != nullptr;
}

// Window centring and the largest screen, through the library's X display. Kept alone in this
// file: the X11 headers define macros (None, Status, ...) that clash with other code.
#include <GL/gl.h>
#include <GL/glx.h>
#include <allegro.h>
#include <xalleg.h>

#include "engine/platform.h"

int plat_window_center() {
    if (!_xwin.display || !_xwin.window) return 0;
    XLOCK();
    Display* d = _xwin.display;
    int desk_w = DisplayWidth(d, DefaultScreen(d));
    int desk_h = DisplayHeight(d, DefaultScreen(d));
    Window root;
    int wx, wy;
    unsigned int ww, wh, border, depth;
    int moved = 0;
    if (XGetGeometry(d, _xwin.window, &root, &wx, &wy, &ww, &wh, &border, &depth)) {
        int x, y;
        plat_center_pos(desk_w, desk_h, static_cast<int>(ww), static_cast<int>(wh), &x, &y);
        // After the OpenGL mode is set, _xwin.window is the visible GL window.
        XMoveWindow(d, _xwin.window, x, y);
        XSync(d, False);
        moved = 1;
    }
    XUNLOCK();
    return moved;
}

void plat_max_screen_size(int* w, int* h) {
    *w = *h = 32767;
    Display* d = _xwin.display;
    if (!d) return;
    XLOCK();
    int screen = DefaultScreen(d);
    int attrs[] = {GLX_RGBA, None};
    if (XVisualInfo* vi = glXChooseVisual(d, screen, attrs)) {
        XSetWindowAttributes swa = {};
        swa.colormap = XCreateColormap(d, RootWindow(d, screen), vi->visual, AllocNone);
        Window win = XCreateWindow(d, RootWindow(d, screen), 0, 0, 1, 1, 0, vi->depth, InputOutput, vi->visual,
                                   CWColormap | CWBorderPixel, &swa);
        if (GLXContext ctx = glXCreateContext(d, vi, nullptr, True)) {
            if (glXMakeCurrent(d, win, ctx)) {
                GLint dims[2] = {0, 0};
                glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
                if (dims[0] > 0 && dims[0] < *w) *w = dims[0];
                if (dims[1] > 0 && dims[1] < *h) *h = dims[1];
                glXMakeCurrent(d, 0, nullptr);
            }
            glXDestroyContext(d, ctx);
        }
        XDestroyWindow(d, win);
        XFreeColormap(d, swa.colormap);
        XFree(vi);
    }
    XUNLOCK();
}

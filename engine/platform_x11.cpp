// Window centring through the library's X window. Kept alone in this file: the X11 headers
// define macros (None, Status, ...) that clash with other code.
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

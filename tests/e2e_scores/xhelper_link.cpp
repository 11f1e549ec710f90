// The end-to-end X helpers, shared with the engine's and the world map's end-to-end tests.
#include "../e2e_engine/xhelper.cpp"
#include "../e2e_worldmap/map_xwindow.cpp"

#include <X11/Xlib.h>

namespace {
int ignore_x_error(Display*, XErrorEvent*) { return 0; }
}  // namespace

// A window that goes away between two requests (the game closing, or replacing its window at
// start-up) must not end the test program.
void scores_x_ignore_errors() { XSetErrorHandler(ignore_x_error); }

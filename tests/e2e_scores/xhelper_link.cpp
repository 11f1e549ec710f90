// The end-to-end X helpers, shared with the engine's and the world map's end-to-end tests.
#include "../e2e_engine/xhelper.cpp"
#include "../e2e_worldmap/map_xwindow.cpp"

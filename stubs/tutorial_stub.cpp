// Stand-in for the tutorial screen.
#include "game/screen.h"

void screen_tutorial() {}

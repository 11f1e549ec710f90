// Stand-in for the tutorial screen.
#include "game/screen.h"
#include "game/tutorial.h"

int32_t g_tutorial_goal_delay = 0;
int32_t g_tutorial_glow = 0;
float g_tutorial_glow_f = 0;

void screen_tutorial() {}

// Stand-in for the results screens.
#include "game/results.h"
#include "game/screen.h"

int32_t g_results_ticks = 0;

void screen_level_complete() {}

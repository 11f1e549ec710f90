// Results, scoring and rank: the level-complete and world-complete screens.
#pragma once
#include <cstdint>

extern int32_t g_results_ticks;

// Story pages: the intro and ending screens.
#pragma once
#include <cstdint>

extern int32_t g_story_page;
extern int32_t g_story_phase;
extern float g_story_fade;  // defined with the run state (game/game.cpp)

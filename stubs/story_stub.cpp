// Stand-in for the story pages: their state and two empty screens.
#include "game/game.h"
#include "game/screen.h"
#include "game/story.h"

int32_t g_story_page = 0;
int32_t g_story_phase = 0;

void screen_intro() {}
void screen_ending() {}

// Story pages: the intro and ending screens.
#pragma once
#include <cstdint>

extern int32_t g_story_page;
extern int32_t g_story_phase;
extern float g_story_fade;  // defined with the run state (game/game.cpp)
extern int32_t g_story_first_line, g_story_last_line;

// The page texts: lines separated into pages by "-page-", ended by "-end-".
extern const char* const g_intro_pages[];
extern const char* const g_ending_pages[];

void draw_intro_background();
void draw_ending_background();
void intro_story_pages();
void ending_pages();
void ending_final_fade();

// The index range of page `page` (1-based) of a page table; a page beyond the table gives its
// last page.
void story_page_lines(const char* const* table, int32_t page, int32_t* first, int32_t* last);
// The y of line i of the lines first..last, block centred on y 240, plus the rise offset.
float story_line_y(int32_t first, int32_t last, int32_t i, float offset);

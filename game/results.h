// Results, scoring and rank: the level-complete and world-complete screens.
#pragma once
#include <cstdint>

extern int32_t g_results_ticks;

// What the results screen shows, computed afresh each frame from the level's counters (which
// results_normalise has brought to their shown form).
struct LevelResults {
    int32_t accuracy = 0;        // percent
    int32_t par = 0;             // seconds
    int32_t time_bonus = 0;
    int32_t accuracy_bonus = 0;
    int32_t gain = 0;            // 0 for a node already completed
    int32_t new_score = 0;
    int32_t rank_increase = 0;
};

// A level without a shot counts as every shot a hit; more hits than shots count as 100 %.
void results_normalise();
LevelResults results_compute();

// The rank steps the score crossing from old to new earns, capped by the difficulty; never negative.
int32_t score_rank_increase(uint32_t old_score, uint32_t new_score);
int32_t time_hours(int32_t s);
int32_t time_minutes_total(int32_t s);
int32_t time_seconds_part(int32_t s);
// Sets the colour of rank r (0..5) with alpha a; any other rank leaves the colour as it is.
void rank_colour(int32_t r, float a);

void results_draw();

// The tutorial screen: its hands-on exercises, their objectives and the text overlay.
#pragma once
#include <cstdint>

struct Entity;

// g_tutorial_step and g_tutorial_goals live with the entities (entities/ent.h), which set goals.
extern int32_t g_tutorial_goal_delay;  // ticks to wait once every objective is met
extern int32_t g_tutorial_glow;        // 0..100: how far the objective and control lists are in
extern float g_tutorial_glow_f;        // 1 - g_tutorial_glow / 100

// The lives of a tutorial, given back at every respawn: its ships cost nothing, so it never shows
// a game over (neither the slide nor the flash text).
constexpr int32_t kTutorialLives = 3;

void draw_tutorial_background();
// 1 when the objectives of the exercise of step `step` are all met (0 for a step without one).
int32_t tutorial_goals_met(int32_t step);

// The tutorial screen: its hands-on exercises between the tutorial's text pages.
#pragma once
#include <cstdint>

// g_tutorial_step, g_tutorial_goals and g_tutorial_drone live with the entities (entities/ent.h),
// which tick the goals off and forget the drone when its record goes.

// Ticks still to wait once the objectives are met: 240 for an exercise, -100 on a text page.
extern int32_t g_tutorial_goal_delay;
// 0..100: how far the objective and control lists have slid in; g_tutorial_glow_f = 1 - glow / 100.
extern int32_t g_tutorial_glow;
extern float g_tutorial_glow_f;

// Shared set-up of the story and tutorial tests: the level tests' quiet engine state and a frame
// driver that can also run frames without a logic tick.
#pragma once
#include <cstring>

#include "game/hiscore.h"
#include "game/results.h"
#include "game/story.h"
#include "support/level_fixture.h"

struct StoryTest : LevelTest {
    void SetUp() override {
        LevelTest::SetUp();
        g_continues = 0;
        g_results_ticks = 0;
        g_story_page = g_story_phase = 0;
        g_total_clear_time = 0;
        g_accuracy_sum = 0;
        g_accuracy_samples = 0;
        g_levels_completed = 0;
        g_unlock_level = 0;
        g_input_devices = 0;
        g_cfg_skip_intro = 0;
    }

    // One main-loop iteration; with tick 0 it carries no logic tick (a faster display).
    void step(bool tick, std::initializer_list<int> held = {}) {
        if (tick) g_timer_tick = 1;
        frame_begin();
        for (int c : held) g_controls[c].active = 1;
        if (g_frame_fn) g_frame_fn();
        frame_end();
        release_controls();
    }
};

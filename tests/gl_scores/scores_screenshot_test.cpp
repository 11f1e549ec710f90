// The results and name-entry screens as drawn, kept as PNG pictures and checked at a few pixels:
// level complete and world complete with a rank increase, the name entry while typing and on
// the wheel.
#include <GL/gl.h>
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "engine/ctl.h"
#include "engine/engine.h"
#include "engine/res.h"
#include "engine/settings.h"
#include "entities/ent.h"
#include "game/game.h"
#include "game/hiscore.h"
#include "game/hud.h"
#include "game/results.h"
#include "game/screen.h"
#include "game/store.h"
#include "game/worldmap.h"
#include "menu/gui.h"
#include "menu/menu.h"
#include "support/support.h"

namespace {

// Saves would go into the build's own resource folder: these tests never let one happen.
PACKFILE* no_open(const char*, const char*) { return pack_fopen("", "rp"); }
const StoreOps kNoFiles = {no_open, [](const char*, std::string*) { return -1; }, [](int, const char*) -> PACKFILE* { return nullptr; },
                           pack_putc, pack_fclose, [](int, const char*) { return -1; },
                           [](const char*) { return 0; }, [](const char*, const char*) { return -1; },
                           [](const char*, const char*) { return -1; }, [](const char*, const char*) { return -1; },
                           [](const char*) { return -1; }};

struct ScoresShots : testing::Test {
    void SetUp() override {
        store_set_ops(&kNoFiles);
        g_cfg_dynamic_resources = 0;
        g_cfg_arcade_mode = 0;
        g_cfg_particle_limit = 80;
        g_cfg_hiscore_typing = 0;
        g_menu_state = MENU_NONE;
        g_menu_request = MENU_NONE;
        for (ControlSlot& c : g_controls) c.active = c.latch = 0;
        g_screen = 255;
        g_phase = 0;
        srand(5);
    }
    void TearDown() override {
        ent_clear_all();
        ent_merge_pending();
        store_set_ops(nullptr);
    }
    static void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            ent_merge_pending();
            g_tick = 1;
            g_frame_fn();
            g_tick = 0;
        }
    }
    // One frame drawn without a tick, read back.
    static Image draw(const char* png) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        g_tick = 0;
        g_frame_fn();
        Image img = read_back_buffer();
        EXPECT_TRUE(write_png(artifact_path(png), img));
        return img;
    }
    static std::string rgb(const Image& img, int x, int y) {
        const uint8_t* p = img.at(x, y);
        char buf[48];
        std::snprintf(buf, sizeof buf, "(%d,%d): %d %d %d", x, y, p[0], p[1], p[2]);
        return buf;
    }
    // The results of a level that lifts the rank from D to B on HARD.
    static void results_run(uint8_t screen) {
        g_difficulty = 3;
        g_rank = 2;
        g_score = 50000;
        g_world = 1;
        worldmap_setup(1);
        g_node = 3;
        g_level_nodes[3].flags = NODE_PRESENT;
        g_level_nodes[3].par = 95;
        g_level_points = 12000;
        g_shots_hit = 160;
        g_shots_fired = 200;
        g_level_time = 84;
        game_set_screen(screen);
        ticks(200);  // faded in, the prompt shown, nothing pressed
        ASSERT_EQ(g_frame_fn, screen_level_complete);
    }
};

TEST_F(ScoresShots, LevelAndWorldCompleteWithARankIncrease) {
    for (uint8_t screen : {SCREEN_LEVEL_COMPLETE, SCREEN_WORLD_COMPLETE}) {
        bool world = screen == SCREEN_WORLD_COMPLETE;
        SCOPED_TRACE(world ? "world complete" : "level complete");
        g_screen = 255;
        results_run(screen);
        LevelResults r = results_compute();
        EXPECT_EQ(r.rank_increase, 2);
        Image img = draw(world ? "results_world_complete.png" : "results_level_complete.png");
        // The old rank's badge on the left in magenta (D), the new one on the right in yellow (B).
        const uint8_t* d = img.at(150, 372);
        const uint8_t* b = img.at(490, 372);
        EXPECT_GT(d[0], d[1] + 40) << rgb(img, 150, 372);
        EXPECT_GT(d[2], d[1] + 40) << rgb(img, 150, 372);
        EXPECT_GT(b[0], b[2] + 40) << rgb(img, 490, 372);
        EXPECT_GT(b[1], b[2] + 40) << rgb(img, 490, 372);
        // The backgrounds: blue for a level, gold for a world.
        int warm = 0;
        for (int x = 20; x < 120; x += 5)
            for (int y = 400; y < 470; y += 5) warm += img.at(x, y)[0] > img.at(x, y)[2] ? 1 : -1;
        if (world)
            EXPECT_GT(warm, 0);
        else
            EXPECT_LT(warm, 0);
    }
}

TEST_F(ScoresShots, NameEntryTypingAndWheel) {
    g_score = 40000;
    g_rank = 4;
    g_cfg_hiscore_typing = 1;
    game_set_screen(SCREEN_HISCORE_ENTRY);
    ticks(40);
    for (int k : {KEY_P, KEY_I, KEY_L, KEY_O, KEY_T, KEY_S}) {
        key[k] = 1;
        g_typed_key = static_cast<int32_t>(CTL_KEYBOARD | static_cast<uint32_t>(k));
        ticks(1);
    }
    g_typed_key = static_cast<int32_t>(CTL_KEYBOARD | KEY_BACKSPACE);
    ticks(1);  // the S bursts
    g_typed_key = -1;
    ticks(3);
    ASSERT_STREQ(g_name_entry, "PILOT");
    g_phase = 0;  // the cursor box at its brightest
    Image typing = draw("name_entry_typing.png");
    // The deleted S still bursts over the cursor box on place 5; the letters are white, and an
    // empty place shows a red dot.
    const uint8_t* burst = typing.at(338, 240);
    EXPECT_GT(burst[0] + burst[1] + burst[2], 600) << rgb(typing, 338, 240);
    int red = 0;
    for (int x = 413; x < 424; ++x)
        for (int y = 222; y < 248; ++y) red += typing.at(x, y)[0] > 150 && typing.at(x, y)[1] < 80;
    EXPECT_GT(red, 2) << "the dot of place 7";
    int bright = 0;
    for (int x = 128; x < 148; ++x)
        for (int y = 230; y < 250; ++y) bright += typing.at(x, y)[0] > 200 && typing.at(x, y)[2] > 200;
    EXPECT_GT(bright, 10) << "the P at place 0";

    // The wheel: H selected, turned to the front.
    ent_clear_all();
    g_screen = 255;
    g_cfg_hiscore_typing = 0;
    game_set_screen(SCREEN_HISCORE_ENTRY);
    ticks(40);
    for (int i = 0; i < 7; ++i) {
        g_controls[CTL_RIGHT].active = 1;
        ticks(1);
        g_controls[CTL_RIGHT].active = 0;
    }
    g_controls[CTL_ACTION].active = 1;
    ticks(1);
    g_controls[CTL_ACTION].active = 0;
    ticks(120);
    ASSERT_EQ(g_name_wheel_sel, 7);
    ASSERT_STREQ(g_name_entry, "H");
    g_phase = 0;
    Image wheel = draw("name_entry_wheel.png");
    // The selected symbol at the front, (320, 440), in green.
    int green = 0;
    for (int x = 305; x < 335; ++x)
        for (int y = 425; y < 455; ++y) {
            const uint8_t* p = wheel.at(x, y);
            green += p[1] > 180 && p[1] > p[2] + 60;
        }
    EXPECT_GT(green, 10) << "the selected H at the front";
    // The cursor box on place 1, pink at its brightest.
    const uint8_t* box = wheel.at(178 - 15, 225);
    EXPECT_GT(box[0], 200) << rgb(wheel, 178 - 15, 225);
    EXPECT_LT(box[1], 180) << rgb(wheel, 178 - 15, 225);
    EXPECT_GT(box[1], 80) << rgb(wheel, 178 - 15, 225);
    // The band behind the places is dark; above it the background shows through.
    const uint8_t* band = wheel.at(600, 270);
    EXPECT_LT(band[0] + band[1] + band[2], 200) << rgb(wheel, 600, 270);
}

TEST_F(ScoresShots, TopTenWithANewEntry) {
    g_score = 40000;
    g_rank = 4;
    g_cheated = 0;
    hiscore_clear_all();
    hiscore_defaults();
    g_cfg_hiscore_typing = 1;
    game_set_screen(SCREEN_HISCORE_ENTRY);
    ticks(40);
    for (int k : {KEY_P, KEY_I, KEY_L, KEY_O, KEY_T, KEY_ENTER}) {
        key[k] = 1;
        g_typed_key = static_cast<int32_t>(CTL_KEYBOARD | static_cast<uint32_t>(k));
        ticks(1);
    }
    g_typed_key = -1;
    ASSERT_EQ(g_frame_fn, screen_game_over);
    ASSERT_STREQ(g_hiscores[0].name, "PILOT");
    g_test_boxes.clear();  // the save was refused on purpose
    ent_clear_all();
    game_set_screen(SCREEN_MAIN_MENU);
    g_menu_request = MENU_TOP_TEN;
    ticks(90);
    ASSERT_EQ(g_menu_state, MENU_TOP_TEN);
    Image img = draw("top_ten_new_entry.png");
    // The new first row: the name in white-blue, then the yellow badge of rank B.
    int name = 0;
    for (int x = 40; x < 110; ++x)
        for (int y = 138; y < 158; ++y) name += img.at(x, y)[2] > 200;
    EXPECT_GT(name, 20) << "PILOT in the first row";
    int yellow = 0, green = 0;
    for (int x = 200; x < 280; ++x)
        for (int y = 135; y < 160; ++y) {
            const uint8_t* p = img.at(x, y);
            yellow += p[0] > 180 && p[1] > 180 && p[2] < 140;
        }
    for (int x = 200; x < 280; ++x)
        for (int y = 165; y < 190; ++y) {  // the second row: the old first entry's green A, moved down
            const uint8_t* p = img.at(x, y);
            green += p[1] > 180 && p[0] < 150;
        }
    EXPECT_GT(yellow, 10);
    EXPECT_GT(green, 10);
}

}  // namespace

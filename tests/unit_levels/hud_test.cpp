// The HUD's own state: the weapon bar's slide, the fades, the level-end sweep, the pointer.
#include "support/level_fixture.h"

namespace {

// The fixture uses the level screen and sets g_tick 1 so timers advance. It keeps 3 hostiles so
// the level-end sweep stays at 0, and it starts the weapon bar hidden at -40 with every fade and
// the screen alpha at 0. TearDown clears the tick and hostile count before the base teardown.
struct HudTest : LevelTest {
    void SetUp() override {
        LevelTest::SetUp();
        g_frame_fn = screen_level;
        g_tick = 1;
        g_hostile_count = 3;
        g_hud_weapon_bar_offset = -40;
        g_hud_weapon_bar_state = 0;
        g_hud_weapon_bar_hold = 0;
        g_hud_weapon_fade = g_hud_hull_fade = g_hud_shield_fade = 0;
        g_screen_alpha = 0;
        g_level_end_progress = 0;
    }
    void TearDown() override {
        g_tick = 0;
        g_hostile_count = 0;
        LevelTest::TearDown();
    }
};

}  // namespace

TEST_F(HudTest, WeaponBarSlidesInHoldsAndSlidesOut) {
    hud_draw();  // a still hidden bar is set to slide out and clamped again
    EXPECT_EQ(g_hud_weapon_bar_offset, -40);
    EXPECT_EQ(g_hud_weapon_bar_state, 0);
    g_hud_weapon_bar_state = 1;
    hud_draw();
    // The slide-in steps match a fifth of the remaining gap plus 0.5: from -40, 8 + 0.5 gives
    // -31.5, and then 6.3 + 0.5 gives -24.7.
    EXPECT_FLOAT_EQ(g_hud_weapon_bar_offset, -31.5f);
    hud_draw();
    EXPECT_FLOAT_EQ(g_hud_weapon_bar_offset, -24.7f);
    int n = 2;
    while (g_hud_weapon_bar_offset < 0 && n < 100) {
        hud_draw();
        ++n;
    }
    // The bar reaches 0 on the 13th draw, then holds for 90 draws. The 90th draw starts the slide
    // out (state 255, offset -1), and the bar is back at -40 with state 0 after 41 counted draws.
    EXPECT_EQ(n, 13);
    EXPECT_EQ(g_hud_weapon_bar_state, 0);
    EXPECT_EQ(g_hud_weapon_bar_hold, 90);
    for (int i = 0; i < 90; ++i) hud_draw();
    EXPECT_EQ(g_hud_weapon_bar_offset, -1);  // the 90th tick started the slide out
    EXPECT_EQ(g_hud_weapon_bar_state, 255);
    n = 1;
    while (g_hud_weapon_bar_state != 0 && n < 100) {
        hud_draw();
        ++n;
    }
    EXPECT_EQ(n, 41);
    EXPECT_EQ(g_hud_weapon_bar_offset, -40);
}

TEST_F(HudTest, LevelEndSweepAndFades) {
    spawn_drone();
    g_screen_ticks = 300;
    player_respawn();
    ASSERT_NE(g_player, nullptr);
    g_player->shield = 50;
    // During play, 100 draws bring all three fades to 1. A shield of 0 lowers the shield fade by
    // 0.01 per draw.
    for (int i = 0; i < 100; ++i) hud_draw();
    EXPECT_NEAR(g_hud_shield_fade, 1, 1e-5);
    EXPECT_NEAR(g_hud_hull_fade, 1, 1e-5);
    EXPECT_NEAR(g_hud_weapon_fade, 1, 1e-5);
    EXPECT_EQ(g_level_end_progress, 0);
    g_player->shield = 0;
    hud_draw();
    EXPECT_NEAR(g_hud_shield_fade, 0.99f, 1e-5);

    g_hostile_count = 0;
    // With no hostiles, the sweep follows progress = 1.2 × (progress + 1): 0 gives 1.2, then 2.64,
    // then 4.368. It is clamped at 700, and the hull and weapon fades drop below 0.75 while it
    // runs.
    const float want[] = {1.2f, 2.64f, 4.368f, 6.4416f, 8.92992f, 11.9159f, 15.4991f, 19.7989f, 24.9587f};
    for (float w : want) {
        hud_draw();
        EXPECT_NEAR(g_level_end_progress, w, 1e-3);
    }
    for (int i = 10; i <= 26; ++i) hud_draw();
    EXPECT_NEAR(g_level_end_progress, 680.85f, 0.01);
    hud_draw();
    EXPECT_EQ(g_level_end_progress, 700);
    EXPECT_LT(g_hud_hull_fade, 0.75f);
    EXPECT_LT(g_hud_weapon_fade, 0.75f);

    // The tutorial keeps its gauges and advances no sweep.
    g_level_end_progress = 0;
    // On the tutorial screen the hull fade keeps rising and the sweep stays at 0.
    g_frame_fn = screen_tutorial;
    float hull = g_hud_hull_fade;
    hud_draw();
    EXPECT_GT(g_hud_hull_fade, hull);
    EXPECT_EQ(g_level_end_progress, 0);
}

// While g_boss is set, the screen alpha rises 0.01 per draw (0.3 after 30). Once g_boss is null,
// it returns to 0 within 40 draws.
TEST_F(HudTest, BossBarFadesWithTheBoss) {
    g_boss = spawn_drone();
    for (int i = 0; i < 30; ++i) hud_draw();
    EXPECT_NEAR(g_screen_alpha, 0.3f, 1e-4);
    g_boss = nullptr;
    for (int i = 0; i < 40; ++i) hud_draw();
    EXPECT_EQ(g_screen_alpha, 0);
}

// With mouse input, the pointer alpha rises 0.1 per draw to 1. An idle count of 241 makes it fall
// 0.01 per draw, reaching 0.5 after 50 draws. Arcade mode, or having no mouse device, leaves the
// alpha unchanged.
TEST_F(HudTest, PointerFadesWhenTheMouseIsIdle) {
    g_input_devices = INPUT_MOUSE;
    g_pointer_alpha = 0;
    g_mouse_idle = 0;
    for (int i = 0; i < 9; ++i) draw_pointer();
    EXPECT_NEAR(g_pointer_alpha, 0.9f, 1e-5);
    draw_pointer();
    EXPECT_FLOAT_EQ(g_pointer_alpha, 1);
    g_mouse_idle = 241;
    for (int i = 0; i < 50; ++i) draw_pointer();
    EXPECT_NEAR(g_pointer_alpha, 0.5f, 1e-4);
    g_cfg_arcade_mode = 1;
    draw_pointer();
    EXPECT_NEAR(g_pointer_alpha, 0.5f, 1e-4);  // nothing at all in arcade mode
    g_cfg_arcade_mode = 0;
    g_input_devices = 0;
    draw_pointer();
    EXPECT_NEAR(g_pointer_alpha, 0.5f, 1e-4);
}

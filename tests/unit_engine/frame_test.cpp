#include <allegro.h>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/snd.h"
#include "game/game.h"
#include "game/screen.h"
#include "menu/gui.h"

namespace {

// Fade overlay: each call is one presented frame; `tick` says whether it carries a logic tick.
int ticks_until_gone(float alpha) {
    fade_set(1, 1, 1, alpha);
    g_tick = 1;
    int n = 0;
    while (g_fade_alpha > 0 && n < 1000) {
        fade_draw();
        n++;
    }
    g_tick = 0;
    return n;
}

std::vector<std::string> g_played;
void record_play(const char* name, int sfx) { g_played.push_back(std::string(name) + (sfx ? "/sfx" : "/music")); }

uint32_t g_fake_ms = 0;
uint32_t fake_clock() { return g_fake_ms; }

// One main-loop iteration whose frame function takes `ms` milliseconds.
void iterate(uint32_t ms, bool timer_tick) {
    if (timer_tick) g_timer_tick = 1;
    frame_begin();
    g_fake_ms += ms;
    frame_end();
}

struct FrameTest : testing::Test {
    void SetUp() override {
        plat_set_tick_source(fake_clock);
        g_fake_ms = 1000;
        g_slow_frame_ms = 0;
        g_phase = 0;
        g_cfg_arcade_mode = 0;
        g_cfg_battery_conserver = 0;
        g_cfg_multi_friendly = 0;
        g_fade_alpha = 0;
        g_flip_count = 0;
        // The arcade steps act on the screen, the menu and the countdown: none of them until a test sets one.
        g_frame_fn = nullptr;
        g_menu_state = MENU_NONE;
        g_menu_request = MENU_NONE;
        g_menu_countdown_drawn = 0;
        g_arcade_countdown = 0;
        g_continues = 0;
        key[KEY_F12] = 0;
    }
    void TearDown() override {
        plat_set_tick_source(nullptr);
        snd_set_play_observer(nullptr);
        g_cfg_arcade_mode = 0;
        g_frame_fn = nullptr;
        g_screen = 255;
        g_menu_state = MENU_NONE;
        g_menu_request = MENU_NONE;
        g_continues = 0;
        fade_set(0, 0, 0, 0);
    }
};

}  // namespace

TEST(Fade, FlashIsGoneAfter23Ticks) { EXPECT_EQ(ticks_until_gone(1), 23); }

TEST(Fade, SlowFadeReachesBlackIn50TicksAndHolds) {
    fade_set(0, 0, 0, 0.02f);
    EXPECT_EQ(g_fade_is_flash, 0);
    g_tick = 1;
    int n = 0;
    while (g_fade_alpha < 1 && n < 1000) {
        fade_draw();
        n++;
    }
    EXPECT_EQ(n, 50);  // 0.02 a tick, summed in 32-bit floats, covers the screen after 50 ticks
    for (int i = 0; i < 100; i++) fade_draw();
    EXPECT_EQ(g_fade_alpha, 1.0f);
    g_tick = 0;
    fade_set(0, 0, 0, 0);
}

TEST(Fade, ThresholdsAndFramesWithoutTicks) {
    fade_set(1, 0, 0, 0.1f);
    EXPECT_EQ(g_fade_is_flash, 1);  // exactly 0.1 is a flash
    fade_set(1, 0, 0, 0.09f);
    EXPECT_EQ(g_fade_is_flash, 0);
    fade_set(1, 1, 1, 1);
    g_tick = 0;
    for (int i = 0; i < 10; i++) fade_draw();
    EXPECT_EQ(g_fade_alpha, 1.0f);  // drawn, not advanced
    fade_set(0.3f, 0.3f, 0.3f, 0);
    EXPECT_EQ(g_fade_alpha, 0);  // alpha 0 switches it off
}

TEST_F(FrameTest, TwoTimerEventsGiveOneTick) {
    g_timer_tick = 1;
    g_timer_tick = 1;  // a second event before the frame: merged
    frame_begin();
    EXPECT_EQ(g_tick, 1);
    EXPECT_FLOAT_EQ(g_phase, 0.01f);
    frame_end();
    EXPECT_EQ(g_tick, 0);
    frame_begin();
    EXPECT_EQ(g_tick, 0);  // nothing pending: the frame draws without advancing
    EXPECT_FLOAT_EQ(g_phase, 0.01f);
    frame_end();
}

TEST_F(FrameTest, PhaseWrapsBySubtractingTheLiteral) {
    g_phase = 6.2831845f;  // at least 6.283184 already: wraps even without a tick
    frame_begin();
    EXPECT_NEAR(g_phase, 6.2831845 - 6.283184, 1e-6);
    frame_end();
    g_phase = 6.28f;
    iterate(1, true);
    EXPECT_NEAR(g_phase, static_cast<float>(static_cast<double>(6.28f) + 0.01 - 6.283184), 1e-6);
}

TEST_F(FrameTest, SlowIterationSkipsTheNextFlipOnly) {
    iterate(16, false);  // on time
    iterate(1, false);
    EXPECT_EQ(g_flip_count, 2u);
    iterate(17, false);  // this one is flipped; it is slow, so the next is not
    EXPECT_EQ(g_flip_count, 3u);
    iterate(1, false);
    EXPECT_EQ(g_flip_count, 3u);
    iterate(1, false);  // the previous one was fast again
    EXPECT_EQ(g_flip_count, 4u);
}

TEST_F(FrameTest, ArcadeF12GivesOneCreditPerPress) {
    g_cfg_arcade_mode = 0;
    g_continues = 0;
    key[KEY_F12] = 1;
    iterate(1, true);
    EXPECT_EQ(g_continues, 0);  // outside arcade mode F12 does nothing
    g_cfg_arcade_mode = 1;
    g_menu_state = MENU_TOP_TEN;
    g_menu_fade = 100;
    iterate(1, true);
    EXPECT_EQ(g_continues, 1);
    EXPECT_EQ(key[KEY_F12], 0);      // the press is consumed
    EXPECT_EQ(g_menu_request, MENU_MAIN);  // a coin ends the attract cycle's table at once
    EXPECT_EQ(g_menu_fade, 0);
    EXPECT_FLOAT_EQ(g_fade_alpha, 1.0f * 0.9f - 0.01f);  // the white flash, one tick on
    iterate(1, true);
    EXPECT_EQ(g_continues, 1);
    g_cfg_arcade_mode = 0;
    g_menu_state = MENU_NONE;
    g_menu_request = MENU_NONE;
    g_continues = 0;
}

TEST_F(FrameTest, ArcadeCountdownAndTimeouts) {
    g_cfg_arcade_mode = 1;
    game_set_screen(SCREEN_MAIN_MENU);
    g_menu_state = MENU_MAIN;
    g_menu_request = MENU_NONE;
    g_continues = 0;
    g_arcade_countdown = 60;
    iterate(1, true);
    EXPECT_EQ(g_arcade_countdown, 59);
    g_arcade_countdown = 1;
    iterate(1, true);
    EXPECT_EQ(g_arcade_countdown, 0);
    EXPECT_EQ(g_menu_request, MENU_NONE);  // the timeout acts on the next tick
    iterate(1, false);
    EXPECT_EQ(g_menu_request, MENU_NONE);  // frames without a tick never count down
    iterate(1, true);
    EXPECT_EQ(g_menu_request, MENU_TOP_TEN);

    g_menu_state = MENU_TOP_TEN;
    g_menu_request = MENU_NONE;
    iterate(1, true);
    EXPECT_EQ(g_menu_request, MENU_TO_INTRO);
    g_cfg_arcade_mode = 0;
    g_menu_state = MENU_NONE;
    g_menu_request = MENU_NONE;
}

TEST(WindowCallbacks, FocusLossPausesOnlyAPlainLevel) {
    struct Case {
        FrameFn screen;
        uint8_t arcade;
        int32_t state, request;
        uint8_t mf_before, mf_after;
        int32_t request_after;
    } cases[] = {
        {screen_level, 0, MENU_NONE, MENU_NONE, MULTI_FRIENDLY_OFF, MULTI_FRIENDLY_AUTO, MENU_PAUSE},
        {screen_level, 0, MENU_NONE, MENU_NONE, MULTI_FRIENDLY_ON, MULTI_FRIENDLY_ON, MENU_PAUSE},
        {screen_level, 1, MENU_NONE, MENU_NONE, MULTI_FRIENDLY_OFF, MULTI_FRIENDLY_AUTO, MENU_NONE},
        {screen_level, 0, MENU_PAUSE, MENU_NONE, MULTI_FRIENDLY_OFF, MULTI_FRIENDLY_AUTO, MENU_NONE},
        {screen_level, 0, MENU_NONE, MENU_RESPAWN, MULTI_FRIENDLY_OFF, MULTI_FRIENDLY_AUTO, MENU_RESPAWN},
        {screen_world_map, 0, MENU_NONE, MENU_NONE, MULTI_FRIENDLY_AUTO, MULTI_FRIENDLY_AUTO, MENU_NONE},
    };
    for (const Case& c : cases) {
        g_frame_fn = c.screen;
        g_cfg_arcade_mode = c.arcade;
        g_menu_state = c.state;
        g_menu_request = c.request;
        g_cfg_multi_friendly = c.mf_before;
        on_switch_out();
        EXPECT_EQ(g_cfg_multi_friendly, c.mf_after);
        EXPECT_EQ(g_menu_request, c.request_after);
        on_switch_out();  // a second loss changes nothing more
        EXPECT_EQ(g_menu_request, c.request_after);
    }
    g_cfg_multi_friendly = MULTI_FRIENDLY_AUTO;
    on_switch_in();
    EXPECT_EQ(g_cfg_multi_friendly, MULTI_FRIENDLY_OFF);
    g_cfg_multi_friendly = MULTI_FRIENDLY_ON;
    on_switch_in();
    EXPECT_EQ(g_cfg_multi_friendly, MULTI_FRIENDLY_ON);
    g_quit = 0;
    on_close_button();
    EXPECT_EQ(g_quit, 1);
    g_quit = 0;
    g_frame_fn = nullptr;
    g_cfg_arcade_mode = 0;
    g_menu_state = MENU_NONE;
    g_menu_request = MENU_NONE;
}

TEST(WindowCentre, Arithmetic) {
    int x, y;
    plat_center_pos(1024, 768, 640, 480, &x, &y);
    EXPECT_EQ(x, 192);
    EXPECT_EQ(y, 144);
    plat_center_pos(1024, 768, 1025, 801, &x, &y);  // larger than the desktop: truncates towards zero
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, -16);
    plat_center_pos(800, 600, 640, 603, &x, &y);
    EXPECT_EQ(y, -1);
}

TEST_F(FrameTest, ArcadeCountdownBlipsOnWholeSeconds) {
    snd_set_play_observer(record_play);
    g_cfg_arcade_mode = 1;
    struct Case {
        uint8_t screen;
        int32_t menu_state;
        uint8_t countdown_drawn;
        int32_t from;
        size_t blips;
    } cases[] = {
        {SCREEN_GAME_OVER, MENU_NONE, 0, 60, 1},     // 60 -> 59 crosses a second
        {SCREEN_GAME_OVER, MENU_NONE, 0, 59, 0},     // 59 -> 58 does not
        {SCREEN_GAME_OVER, MENU_NONE, 0, 1, 0},      // 1 -> 0 is silent
        {SCREEN_GAME_OVER, MENU_NONE, 1, 120, 2},    // the drawn countdown and the screen: two at once
        {SCREEN_HISCORE_ENTRY, MENU_NONE, 0, 180, 1},
        {SCREEN_LEVEL, MENU_RESPAWN, 0, 960, 1},
        {SCREEN_LEVEL, MENU_NONE, 0, 960, 0},        // a level without the respawn choice keeps quiet
        {SCREEN_MAIN_MENU, MENU_MAIN, 0, 600, 0},
        {SCREEN_MAIN_MENU, MENU_NEW_GAME, 1, 600, 1},
    };
    for (const Case& c : cases) {
        game_set_screen(c.screen);
        g_menu_state = c.menu_state;
        g_menu_countdown_drawn = c.countdown_drawn;
        g_arcade_countdown = c.from;
        g_played.clear();
        iterate(1, true);
        EXPECT_EQ(g_arcade_countdown, c.from - 1);
        EXPECT_EQ(g_played.size(), c.blips) << "screen " << int(c.screen) << " from " << c.from;
        for (const std::string& p : g_played) EXPECT_EQ(p, "blip/sfx");
    }
    g_played.clear();
    key[KEY_F12] = 1;
    iterate(1, true);
    ASSERT_EQ(g_played.size(), 1u);
    EXPECT_EQ(g_played[0], "powerup/sfx");  // a coin
    snd_set_play_observer(nullptr);
    g_cfg_arcade_mode = 0;
    g_menu_state = MENU_NONE;
    g_menu_request = MENU_NONE;
    g_menu_countdown_drawn = 0;
    g_continues = 0;
}

// Levels as drawn: world 1 node 0 and one level of each other world after 120 ticks of play,
// kept as PNG pictures, with the HUD's gauges and boss bar checked at a few pixels.
#include <GL/gl.h>

#include <cstdio>

#include "support/level_fixture.h"
#include "support/support.h"

namespace {

struct HudShots : LevelTest {
    // One frame that carries a tick, read back before the flip.
    Image shot_frame(std::initializer_list<int> held = {}) {
        g_timer_tick = 1;
        frame_begin();
        for (int c : held) g_controls[c].active = 1;
        menu_stand_in();
        g_frame_fn();
        Image img = read_back_buffer();
        frame_end();
        release_controls();
        return img;
    }
    // The HUD alone over black, in the state the last frame left (nothing advances).
    static Image hud_alone() {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        uint8_t tick = g_tick;
        g_tick = 0;
        hud_draw();
        g_tick = tick;
        return read_back_buffer();
    }
    static std::string rgb(const Image& img, int x, int y) {
        const uint8_t* p = img.at(x, y);
        char buf[48];
        std::snprintf(buf, sizeof buf, "(%d,%d): %d %d %d", x, y, p[0], p[1], p[2]);
        return buf;
    }
};

struct Shot {
    int world, node;
    bool boss;
};

}  // namespace

TEST_F(HudShots, LevelsWithTheHudAfter120Ticks) {
    const Shot shots[] = {{0, 0, true}, {1, 1, false}, {2, 4, false}, {3, 2, false}, {4, 2, false}, {5, 3, false}};
    for (const Shot& s : shots) {
        SCOPED_TRACE("world " + std::to_string(s.world + 1) + " node " + std::to_string(s.node));
        g_screen = 255;
        srand(77);
        start_level(s.world, s.node);
        frame();
        frame();
        ASSERT_EQ(g_menu_state, MENU_RESPAWN);
        g_screen_ticks = 299;  // past the five seconds of "! GET READY !"
        frame({CTL_ACTION});
        ASSERT_NE(g_player, nullptr);
        g_player->hull = 70;   // hit: the gauge trails down
        g_player->shield = 40;
        g_weapon_owned[1] = g_weapon_owned[2] = 1;
        Image img;
        // World 1 changes weapons, so its picture shows the weapon bar slid in; the others show
        // the single current-weapon box.
        bool bar = s.world == 0;
        for (int t = 0; t < 120; ++t) {
            if (g_player) {
                g_player->hull = 70;
                g_player->shield = 40;
            }
            if (s.boss && g_boss) g_boss->hull = g_boss->shown_hull = 60;
            if (t < 119)
                frame({CTL_ACTION, bar && t == 60 ? CTL_WEAPON_NEXT : CTL_UP});
            else
                img = shot_frame({CTL_ACTION});
        }
        ASSERT_EQ(g_frame_fn, screen_level);
        ASSERT_NE(g_player, nullptr);
        char name[64];
        std::snprintf(name, sizeof name, "level_w%d_n%d.png", s.world + 1, s.node);
        EXPECT_TRUE(write_png(artifact_path(name), img));

        Image hud = hud_alone();
        std::snprintf(name, sizeof name, "hud_w%d_n%d.png", s.world + 1, s.node);
        EXPECT_TRUE(write_png(artifact_path(name), hud));

        // The hull gauge: red fill from y0 down 1 unit per shown hull point, nothing below the
        // bottom cap.
        const AnimationFrame* top = hud_frame(g_slot_hud_health, 0);
        const AnimationFrame* bottom = hud_frame(g_slot_hud_health, 2);
        ASSERT_NE(top, nullptr);
        ASSERT_NE(bottom, nullptr);
        int y0 = top->height + 2;
        int hull = static_cast<int>(g_player->shown_hull);
        EXPECT_NEAR(hull, 70, 1);
        const uint8_t* fill = hud.at(12, y0 + hull / 2);
        EXPECT_GT(fill[0], 100) << rgb(hud, 12, y0 + hull / 2);
        EXPECT_GT(fill[0], fill[2] + 40) << rgb(hud, 12, y0 + hull / 2);
        int below = y0 + static_cast<int>(g_hud_hull_gauge) + bottom->height + 3;
        const uint8_t* empty = hud.at(12, below);
        EXPECT_LT(empty[0] + empty[1] + empty[2], 30) << rgb(hud, 12, below);

        // The shield gauge on the right: blue.
        int sh = static_cast<int>(g_player->shown_shield);
        EXPECT_NEAR(sh, 40, 1);
        const uint8_t* sfill = hud.at(627, y0 + sh / 2);
        EXPECT_GT(sfill[2], sfill[0] + 40) << rgb(hud, 627, y0 + sh / 2);

        if (bar) {
            // The bar shown: the owned slots 1..3 are drawn, 4..6 dimmed; nothing where the box
            // would rise above the bar.
            EXPECT_EQ(g_hud_weapon_bar_offset, 0);
            EXPECT_EQ(g_player->weapon, 2);
            for (int i = 0; i < 3; ++i) {
                const uint8_t* p = hud.at(235 + 34 * i, 19);
                EXPECT_GT(p[0] + p[1] + p[2], 60) << rgb(hud, 235 + 34 * i, 19);
            }
        } else {
            // The bar that slid in with the ship's first weapon is sliding out again (offset -18
            // after 120 ticks): the current-weapon box shows, risen by half the slide.
            EXPECT_EQ(g_hud_weapon_bar_state, 255);
            EXPECT_EQ(g_hud_weapon_bar_offset, -18);
            const uint8_t* box = hud.at(305, 10);
            EXPECT_GT(box[0] + box[1] + box[2], 30) << rgb(hud, 305, 10);
            const uint8_t* p = hud.at(300, 10);
            EXPECT_LT(p[0] + p[1] + p[2], 10) << rgb(hud, 300, 10);
        }

        // The boss bar: fill up to 220 + 2 x shown hull, grey beyond; nothing without a boss.
        const uint8_t* bar_in = hud.at(225, 460);
        const uint8_t* bar_rest = hud.at(400, 460);
        if (s.boss) {
            ASSERT_NE(g_boss, nullptr);
            EXPECT_FLOAT_EQ(g_screen_alpha, 1);
            EXPECT_GT(bar_in[1], bar_in[0] + 30) << rgb(hud, 225, 460);  // the green gauge
            EXPECT_NEAR(bar_rest[0], bar_rest[2], 25) << rgb(hud, 400, 460);  // grey
            EXPECT_LT(bar_rest[1], bar_in[1]) << rgb(hud, 400, 460);
        } else {
            EXPECT_LT(bar_in[0] + bar_in[1] + bar_in[2], 10) << rgb(hud, 225, 460);
        }
        ent_clear_all();
    }
}

TEST_F(HudShots, LevelEndBannerSweepsAcrossTheScreen) {
    srand(5);
    start_level(0, 6);
    frame();
    frame();
    g_screen_ticks = 299;
    frame({CTL_ACTION});
    ASSERT_NE(g_player, nullptr);
    g_unlocked[CHEAT_GENOCIDE] = g_cheats_enabled[CHEAT_GENOCIDE] = 1;
    key[KEY_F3] = 1;
    for (int i = 0; i < 600 && g_hostile_count != 0; ++i) {
        for (ListNode* n = g_entities; n; n = n->next) {
            Entity* e = static_cast<Entity*>(n->data);
            if (e->state == ES_SHIELD_ORB || e->state == ES_PICKUP) e->flags |= EF_DEAD;
        }
        frame();
    }
    ASSERT_EQ(g_hostile_count, 0);
    Image img;
    for (int i = 0; i < 40; ++i) img = shot_frame();
    ASSERT_EQ(g_frame_fn, screen_level);
    EXPECT_EQ(g_level_end_progress, 700);
    EXPECT_TRUE(write_png(artifact_path("level_end_banner.png"), img));
    // The two white lines of the sweep (y 110..120 and 360..370) run all the way across, and
    // the band between them is whitened (alpha 0.4 at P = 700).
    for (int x : {5, 320, 630}) {
        const uint8_t* top = img.at(x, 114);
        const uint8_t* bottom = img.at(x, 365);
        EXPECT_GT(top[0] + top[1] + top[2], 740) << x;
        EXPECT_GT(bottom[0] + bottom[1] + bottom[2], 740) << x;
        const uint8_t* band = img.at(x, 150);
        EXPECT_GT(band[0] + band[1] + band[2], 300) << x;
    }
}

namespace {
int brightness(const Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    return p[0] + p[1] + p[2];
}
}  // namespace

TEST_F(HudShots, RespawnOverlayDarkensItsBandWhileItHolds) {
    srand(9);
    start_level(0, 6);
    frame();
    frame();
    ASSERT_EQ(g_menu_state, MENU_RESPAWN);
    g_screen_ticks = 150;
    Image hold = shot_frame();
    EXPECT_TRUE(write_png(artifact_path("respawn_overlay.png"), hold));
    g_screen_ticks = 301;  // the band has gone
    Image after = shot_frame();
    ASSERT_EQ(g_player, nullptr);
    for (int x : {20, 600}) {
        int in = brightness(hold, x, 275), out = brightness(after, x, 275);
        EXPECT_LT(in * 10, out * 6 + 30) << x << ": " << in << " vs " << out;  // about half as bright
        EXPECT_NEAR(brightness(hold, x, 190), brightness(after, x, 190), 12) << x;  // above the band
    }
}

TEST_F(HudShots, MainMenuBackdropPanelFollowsTheMenuFade) {
    game_set_screen(SCREEN_MAIN_MENU);
    g_menu_alpha = 1;
    g_menu_fade = 0;
    g_menu_state = MENU_MAIN;
    Image clear = shot_frame();
    g_menu_fade = 100;
    g_menu_alpha = 1;  // the slide of the panel follows the alpha of the last menu pass
    Image panel = shot_frame();
    EXPECT_TRUE(write_png(artifact_path("main_menu_backdrop.png"), panel));
    // The side panel from x 470, and the bottom band from y 400 while the main menu shows.
    EXPECT_LT(brightness(panel, 500, 200) * 10, brightness(clear, 500, 200) * 5 + 30);
    EXPECT_NEAR(brightness(panel, 300, 200), brightness(clear, 300, 200), 12);
    EXPECT_LT(brightness(panel, 100, 420) * 10, brightness(clear, 100, 420) * 5 + 30);
    g_menu_state = MENU_OPTIONS;  // other menus: the band starts at 455
    g_menu_alpha = 1;
    Image other = shot_frame();
    EXPECT_NEAR(brightness(other, 100, 420), brightness(clear, 100, 420), 12);
    EXPECT_LT(brightness(other, 100, 470) * 10, brightness(clear, 100, 470) * 5 + 30);
    g_menu_alpha = 0;
    g_menu_fade = 0;
}

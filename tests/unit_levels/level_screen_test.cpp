// The level screen: respawn, pause, controls, quick turns, weapons, EMP, boss warning, cheats,
// the level-end banner and the game-over hand-off.
#include <cmath>

#include "support/level_fixture.h"

namespace {

// Adds to LevelTest a ready-made level with the ship in play, plus two helpers that the tests
// below share.
struct LevelScreenTest : LevelTest {
    // A level with one hostile that does nothing, far from the ship, and the ship in play.
    Entity* quiet_level_with_ship() {
        g_cfg_enviro_effects = 0;
        // Node -1 lies outside the world's nodes, so the level starts with no entities of its own
        // and the hostile below is the only one.
        start_level(0, -1);
        Entity* h = ent_create(nullptr, 0);
        // Hostile side, destructible and unit together make this the one hostile the level waits
        // on. The banner tests end the level by setting its hull to -100.
        h->flags = EF_HOSTILE_SIDE | EF_DESTRUCTIBLE | EF_HOSTILE_UNIT;
        h->hull = h->shown_hull = h->max_hull = 100;
        h->x = 20;
        h->y = 20;
        h->width = h->height = 8;
        h->angle = h->target_angle = 0;
        g_spawn_x = 400;
        g_spawn_y = 300;
        // Puts the screen count at the 300 the respawn overlay waits for, as the first test
        // measures.
        g_screen_ticks = 300;
        player_respawn();
        EXPECT_NE(g_player, nullptr);
        // Two frames let any menu request settle. The checks after them mean every test starts in
        // plain play, with no menu shown or asked for.
        frame();
        frame();
        EXPECT_EQ(g_menu_state, MENU_NONE);
        EXPECT_EQ(g_menu_request, MENU_NONE);
        return h;
    }
    // Still in a list (compares pointers only: a removed record may be freed).
    static bool in_lists(const Entity* e) {
        // Searches both the live and the pending list, so a record created this tick and not yet
        // moved over still counts.
        for (ListNode* list : {g_entities, g_entities_pending})
            for (ListNode* it = list; it; it = it->next)
                if (it->data == e) return true;
        return false;
    }
    // Signed turn from before to after, folded into about -pi..pi so that a turn across the wrap
    // comes out small. For example, before 6.2 and after 0.1 gives an fmod of -6.1; that is below
    // -pi, so adding 6.283184 gives 0.183.
    static float turned(float before, float after) {
        double d = std::fmod(static_cast<double>(after) - before, 6.283184);
        if (d > 3.141592) d -= 6.283184;
        if (d < -3.141592) d += 6.283184;
        return static_cast<float>(d);
    }
};

}  // namespace

TEST_F(LevelScreenTest, LevelStartsWithoutAShipAndFireRespawnsAfterFiveSeconds) {
    start_level(0, 3);
    EXPECT_EQ(g_player, nullptr);
    frame();
    EXPECT_EQ(g_menu_request, MENU_RESPAWN);  // requested on the first tick
    EXPECT_EQ(g_quickturn_left, 300);
    EXPECT_EQ(g_quickturn_right, 300);
    int fired_at = -1;
    // Capped at 320 frames, so a respawn that never comes fails the ASSERT below instead of
    // looping. fired_at keeps the loop index of the frame that made the ship.
    for (int t = 0; t < 320 && !g_player; ++t) {
        frame({CTL_ACTION});
        if (g_player) fired_at = t;
    }
    ASSERT_NE(g_player, nullptr);
    // A fresh level puts the spawn point at 320, 240, the middle of the 640 by 480 field that the
    // cursor test wraps around.
    EXPECT_EQ(g_player->x, 320);
    EXPECT_EQ(g_player->y, 240);
    // The overlay counts one a tick from 0 (the frame that builds the menu counts the first);
    // fire is taken in the frame whose count reaches 300.
    EXPECT_EQ(fired_at, 299);
    frame();
    EXPECT_EQ(g_menu_state, MENU_NONE);
}

// Cancel on the very first tick, before the respawn menu is built, asks for the pause menu
// instead. In that tick the menu is only requested, not shown.
TEST_F(LevelScreenTest, CancelInTheTickOfTheMissingShipPauses) {
    start_level(0, 3);
    frame({CTL_CANCEL});
    EXPECT_EQ(g_menu_request, MENU_PAUSE);
    EXPECT_EQ(g_menu_state, MENU_NONE);
}

// Each round holds left for two ticks, leaves it up for gap ticks, then presses again. Only a gap
// of 1 to 10 gives a quarter turn; a gap of 0 (still held) or of 11 and 12 gives one fine step of
// 0.06.
TEST_F(LevelScreenTest, QuickTurnOnlyOnAPressSoonAfterTheRelease) {
    quiet_level_with_ship();
    for (int gap = 0; gap <= 12; ++gap) {
        SCOPED_TRACE(gap);
        frame({CTL_LEFT});
        frame({CTL_LEFT});
        for (int i = 0; i < gap; ++i) frame();
        float before = g_player->target_angle;
        frame({CTL_LEFT});
        float d = turned(before, g_player->target_angle);
        if (gap >= 1 && gap <= 10)
            EXPECT_NEAR(d, -1.570796f, 1e-4);
        else
            EXPECT_NEAR(d, -0.06f, 1e-4);
        before = g_player->target_angle;
        frame({CTL_LEFT});  // held on: fine turns
        EXPECT_NEAR(turned(before, g_player->target_angle), -0.06f, 1e-4);
        // Twenty idle frames put the next round's first press beyond the 10-tick window, so only
        // the measured press can be quick.
        for (int i = 0; i < 20; ++i) frame();
    }
    // With the delay at 0, the same one-tick gap that gave a quarter turn above gives only a fine
    // right turn of +0.06.
    g_cfg_quickturn_delay = 0;
    frame({CTL_RIGHT});
    frame();
    float before = g_player->target_angle;
    frame({CTL_RIGHT});
    EXPECT_NEAR(turned(before, g_player->target_angle), 0.06f, 1e-4);
}

TEST_F(LevelScreenTest, ThrustAndBrake) {
    quiet_level_with_ship();
    g_player->max_speed = 100;  // no cap in the way
    for (int i = 0; i < 5; ++i) frame({CTL_UP});
    EXPECT_NEAR(g_player->thrust, 0.3f, 1e-5);
    // Up adds 0.06 a tick, so five ticks give 0.3. Down divides thrust by 1.06, taking 0.3 to
    // about 0.283.
    frame({CTL_DOWN});
    EXPECT_NEAR(g_player->thrust, 0.3f / 1.06f, 1e-5);
    // 0.105 / 1.06 would leave about 0.099; instead the brake takes thrust to exactly 0.
    g_player->thrust = 0.105f;
    frame({CTL_DOWN});
    EXPECT_EQ(g_player->thrust, 0);
}

// Owned flags are indexed from 0, so index n marks weapon n + 1. The search moves only between
// owned weapons and wraps at both ends.
TEST_F(LevelScreenTest, WeaponSearchSkipsMissingWeaponsAndEndsWhenNoneIsOwned) {
    quiet_level_with_ship();
    g_weapon_owned[2] = g_weapon_owned[5] = 1;  // 1, 3 and 6
    frame({CTL_WEAPON3});
    EXPECT_EQ(g_player->weapon, 3);
    // Back from 3 gives 1, back from 1 wraps to 6, and forward from 6 wraps to 1.
    frame({CTL_WEAPON_PREV});
    EXPECT_EQ(g_player->weapon, 1);
    frame({CTL_WEAPON_PREV});
    EXPECT_EQ(g_player->weapon, 6);
    frame({CTL_WEAPON_NEXT});
    EXPECT_EQ(g_player->weapon, 1);
    frame({CTL_WEAPON_NEXT});
    EXPECT_EQ(g_player->weapon, 3);
    g_mouse_wheel = 1;
    frame();
    EXPECT_EQ(g_player->weapon, 1);
    EXPECT_EQ(g_mouse_wheel, 0);
    // A wheel value of -2 moves just one owned weapon forward in the frame, from 1 to 3.
    g_mouse_wheel = -2;
    frame();
    EXPECT_EQ(g_player->weapon, 3);

    g_weapon_owned[0] = g_weapon_owned[5] = 0;  // only weapon 3
    g_hud_weapon_bar_state = 0;
    // With a single owned weapon the search comes back to the current one. The bar check accepts
    // either state 1 or an offset already moved from its fresh -40.
    frame({CTL_WEAPON_NEXT});
    EXPECT_EQ(g_player->weapon, 3);
    EXPECT_EQ(g_hud_weapon_bar_state == 1 || g_hud_weapon_bar_offset > -40, true);

    for (uint8_t& w : g_weapon_owned) w = 0;  // a damaged saved game: nothing owned
    // With nothing owned, each search must still end. Next, previous and the wheel all leave
    // weapon 3 in place.
    frame({CTL_WEAPON_NEXT});
    frame({CTL_WEAPON_PREV});
    g_mouse_wheel = 1;
    frame();
    EXPECT_EQ(g_player->weapon, 3);
}

TEST_F(LevelScreenTest, RespawnCursorWrapsAroundThePlayfield) {
    start_level(0, 3);
    frame();
    frame();
    ASSERT_EQ(g_menu_state, MENU_RESPAWN);
    struct Case {
        float x, y;
        int ctl;
        float wx, wy;
    } cases[] = {
        {2, 100, CTL_LEFT, 637, 100},   {638, 100, CTL_RIGHT, 3, 100}, {635, 100, CTL_RIGHT, 640, 100},
        {100, 2, CTL_UP, 100, 477},     {100, 478, CTL_DOWN, 100, 3},  {100, 475, CTL_DOWN, 100, 480},
    };
    // The cursor moves 5 a tick and wraps only once past an edge. 2 - 5 = -3 becomes 637 and 638 +
    // 5 = 643 becomes 3, while 635 + 5 = 640 stays on the edge; y wraps the same way at 480.
    for (const Case& c : cases) {
        g_spawn_x = c.x;
        g_spawn_y = c.y;
        frame({c.ctl});
        EXPECT_EQ(g_spawn_x, c.wx);
        EXPECT_EQ(g_spawn_y, c.wy);
    }
}

TEST_F(LevelScreenTest, EmpBlipsOncePerSecond) {
    quiet_level_with_ship();
    // 600 ticks at one blip per 60 ticks give ten sounds. The 100 further frames check that the
    // timer stops at 0 and no more sounds follow.
    g_emp_timer = 600;
    int before = SilentAudio::plays();
    for (int i = 0; i < 700; ++i) frame();
    EXPECT_EQ(g_emp_timer, 0);
    EXPECT_EQ(SilentAudio::plays() - before, 10);
}

TEST_F(LevelScreenTest, ClearClockCountsPlayOnly) {
    quiet_level_with_ship();
    int t0 = g_level_time;
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_EQ(g_level_time - t0, 2);
    g_menu_state = MENU_PAUSE;
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_EQ(g_level_time - t0, 2);
}

TEST_F(LevelScreenTest, BossWarningRampsAlsoDuringAPause) {
    quiet_level_with_ship();
    g_boss_warning = -1;
    g_boss_charging = 1;
    for (int i = 0; i < 50; ++i) frame();
    EXPECT_EQ(g_boss_warning, 49);
    g_menu_state = MENU_PAUSE;
    // The climb goes on during the pause: 49 + 80 would be 129, but it stops at 100.
    for (int i = 0; i < 80; ++i) frame();
    EXPECT_EQ(g_boss_warning, 100);
    g_menu_state = MENU_NONE;
    g_boss_charging = 0;
    // Without charging it falls one a tick, so 100 - 101 = -1. It then takes one more step to -2,
    // the value a level start gives it, and stays there.
    for (int i = 0; i < 101; ++i) frame();
    EXPECT_EQ(g_boss_warning, -1);
    frame();
    EXPECT_EQ(g_boss_warning, -2);
    frame();
    EXPECT_EQ(g_boss_warning, -2);
}

TEST_F(LevelScreenTest, CheatsActOnlyWhenUnlockedAndSwitchedOn) {
    Entity* h = quiet_level_with_ship();
    // The orb is hostile and destructible but in the shield-orb state, and genocide is expected to
    // leave its hull at 1.
    Entity* orb = ent_create(nullptr, 0);
    orb->flags = EF_HOSTILE_SIDE | EF_DESTRUCTIBLE;
    orb->state = ES_SHIELD_ORB;
    orb->hull = 1;
    orb->param = 5000;  // far from its expiry
    orb->life = -1;
    orb->x = orb->y = 600;
    // The wall lacks EF_DESTRUCTIBLE, so genocide is expected to leave its hull at 5.
    Entity* wall = ent_create(nullptr, 0);
    wall->flags = EF_HOSTILE_SIDE;
    wall->hull = 5;
    wall->x = wall->y = 100;
    key[KEY_F3] = 1;
    g_unlocked[CHEAT_GENOCIDE] = 1;
    frame();
    EXPECT_EQ(h->hull, 100);  // not switched on
    EXPECT_EQ(g_cheated, 0);
    // A cheat that cannot act leaves its key pressed instead of consuming it.
    EXPECT_EQ(key[KEY_F3], 1);
    g_cheats_enabled[CHEAT_GENOCIDE] = 1;
    g_player->hull = 50;
    g_unlocked[CHEAT_RESTORE] = g_cheats_enabled[CHEAT_RESTORE] = 1;
    g_unlocked[CHEAT_ALL_WEAPONS] = g_cheats_enabled[CHEAT_ALL_WEAPONS] = 1;
    key[KEY_F1] = key[KEY_F2] = 1;
    g_menu_state = MENU_PAUSE;  // the keys work with a menu shown too
    frame();
    EXPECT_EQ(key[KEY_F1] + key[KEY_F2] + key[KEY_F3], 0);
    EXPECT_EQ(g_cheated, 1);
    EXPECT_EQ(g_player->hull, 100);
    EXPECT_EQ(g_player->shown_shield, 100);
    for (uint8_t w : g_weapon_owned) EXPECT_EQ(w, 1);
    ASSERT_TRUE(in_lists(h));  // paused: the entity update that carries out the death waits
    // Genocide sets the hostile's hull to -100 at once; the removal waits for an unpaused entity
    // update.
    EXPECT_EQ(h->hull, -100);
    ASSERT_TRUE(in_lists(orb));
    EXPECT_EQ(orb->hull, 1);
    ASSERT_TRUE(in_lists(wall));
    EXPECT_EQ(wall->hull, 5);
}

TEST_F(LevelScreenTest, LevelEndBannerSwitchesOnThe188thTick) {
    for (bool boss : {false, true}) {
        SCOPED_TRACE(boss);
        // 255 matches no stored screen, so the switch inside start_level runs its full set-up on
        // the second pass too.
        g_screen = 255;
        Entity* h = quiet_level_with_ship();
        g_node = 2;
        g_level_nodes[2].flags = NODE_PRESENT | (boss ? static_cast<uint32_t>(NODE_BOSS) : 0u);
        h->hull = -100;
        int ticks = 0;
        bool seen_zero = false;
        while (g_frame_fn == screen_level && ticks < 400) {
            frame();
            if (g_hostile_count == 0) seen_zero = true;
            // ticks counts the frame that first saw no hostile and every frame after it, up to and
            // including the one that switched screens.
            if (seen_zero) ++ticks;
        }
        EXPECT_EQ(ticks, 188);
        EXPECT_EQ(g_frame_fn, screen_level_complete);
        EXPECT_EQ(g_world_complete, boss ? 1 : 0);
        EXPECT_EQ(g_carried_hull, 100);
        EXPECT_EQ(g_level_end_ticks, 0);
    }
}

TEST_F(LevelScreenTest, AMenuSuspendsTheBanner) {
    Entity* h = quiet_level_with_ship();
    g_node = 1;
    h->hull = -100;
    for (int i = 0; i < 100; ++i) frame();
    int held = g_level_end_ticks;
    // The banner has already counted past 80. If it kept counting, 200 paused frames would carry
    // it well past 188, so an unchanged count and screen show that the pause holds it.
    EXPECT_GT(held, 80);
    g_menu_state = MENU_PAUSE;
    for (int i = 0; i < 200; ++i) frame();
    EXPECT_EQ(g_frame_fn, screen_level);
    EXPECT_EQ(g_level_end_ticks, held);
    g_menu_state = MENU_NONE;
    for (int i = 0; i < 200 && g_frame_fn == screen_level; ++i) frame();
    EXPECT_EQ(g_frame_fn, screen_level_complete);
}

TEST_F(LevelScreenTest, EmptyLevelEndsOnceTheShipIsInPlay) {
    g_cfg_enviro_effects = 0;
    start_level(0, -1);
    // 800 frames of held fire cover both the 300-tick respawn wait and the 188-tick banner.
    for (int i = 0; i < 800 && g_frame_fn == screen_level; ++i) frame({CTL_ACTION});
    EXPECT_EQ(g_frame_fn, screen_level_complete);
    EXPECT_EQ(g_world_complete, 0);
}

TEST_F(LevelScreenTest, GameOverSlideHandsOffToTheGameOverScreen) {
    start_level(0, 3);
    frame();
    frame();
    ASSERT_EQ(g_menu_state, MENU_RESPAWN);
    g_lives = -1;
    // The count starts at 0, so the 301st frame takes it to 301, the first value past 300.
    g_screen_ticks = 0;
    int n = 0;
    while (g_frame_fn == screen_level && n < 400) {
        frame({CTL_ACTION});
        ++n;
    }
    EXPECT_EQ(n, 301);  // the frame whose count passes 300 switches, after drawing the overlay
    EXPECT_EQ(g_frame_fn, screen_game_over);
    EXPECT_EQ(g_menu_state, MENU_NONE);
    EXPECT_EQ(g_arcade_countdown, 960);  // frame_end runs the countdown only in arcade mode
    EXPECT_EQ(g_player, nullptr);
}

TEST_F(LevelScreenTest, FireHeldFromTheRespawnOnLeavesTheShipInThePlayersHands) {
    // The real menu pass (no stand-in): fire and right held from the level's start on, as a
    // player who keeps the button down after taking the ship.
    g_cfg_enviro_effects = 0;
    start_level(0, 3);
    // Sets fire and right after frame_begin and before the frame function. Both therefore stay
    // held through every pass, including the menu pass that builds the respawn overlay.
    auto held_frame = [] {
        g_timer_tick = 1;
        frame_begin();
        g_controls[CTL_ACTION].active = 1;
        g_controls[CTL_RIGHT].active = 1;
        if (g_frame_fn) g_frame_fn();
        frame_end();
        release_controls();
    };
    for (int t = 0; t < 400 && !g_player; ++t) held_frame();
    ASSERT_NE(g_player, nullptr);
    // The resume is built within the menu fade; from then on the play road runs and the ship
    // turns and fires while the buttons stay down.
    for (int t = 0; t < 30; ++t) held_frame();
    ASSERT_EQ(g_frame_fn, screen_level);
    EXPECT_EQ(g_menu_state, MENU_NONE);
    EXPECT_EQ(g_menu_request, MENU_NONE);
    ASSERT_NE(g_player, nullptr);
    const float before = g_player->target_angle;
    const int32_t fired = g_shots_fired;
    for (int t = 0; t < 10; ++t) held_frame();
    ASSERT_NE(g_player, nullptr);
    // Right adds 0.06 a tick, so ten held frames give 0.6 radians. A key that never came up gives
    // only fine turns.
    EXPECT_NEAR(g_player->target_angle - before, 10 * 0.06f, 0.001f);
    EXPECT_GT(g_shots_fired, fired);
    EXPECT_EQ(g_menu_request, MENU_NONE);
}

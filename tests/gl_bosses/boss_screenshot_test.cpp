// Every boss and sub-boss mid-fight on the real level screen, kept as PNG pictures: the
// boss with its parts, its shots and charge particles, the ship firing back and the boss bar.
// The pilot of the fight tests flies; the boss and its parts are kept whole so that the picture
// shows the whole group.
#include <GL/gl.h>

#include <cstdio>

#include "support/boss_fight.h"
#include "support/level_fixture.h"
#include "support/support.h"

using namespace bossfight;

namespace {

struct BossShot {
    FightLevel level;
    int d;
    int clock;  // the picture is taken when the boss's charge clock reaches this (0: after 600 ticks)
    const char* file;
};

const BossShot kShots[] = {
    {{"triton", 0, 0, true, 0x03, {ES_TRITON_FAN, 0}, 4000, 3}, 3, 720, "boss_triton.png"},
    {{"dronel", 0, 5, false, 0x03, {0, 0}, 0, 0}, 3, 0, "boss_dronel.png"},
    {{"jormungand", 1, 0, true, 0x07, {ES_JOR_SEGMENT, 0}, 100, 24}, 3, 700, "boss_jormungand.png"},
    {{"beehive", 1, 3, false, 0x07, {0, 0}, 0, 0}, 3, 0, "boss_beehive.png"},
    // The shells fully open and firing.
    {{"pearl", 2, 1, true, 0x0f, {ES_PEARL_SHELL, 0}, 15000, 2}, 3, 650, "boss_pearl.png"},
    {{"waterel", 2, 3, false, 0x0f, {0, 0}, 0, 0}, 3, 0, "boss_waterel.png"},
    // Charging the blast, orbiting particles gathering.
    {{"zero", 3, 0, true, 0x1f, {ES_ZERO_PART, 0}, 4000, 4}, 3, 760, "boss_zero.png"},
    {{"snowhead", 3, 4, false, 0x1f, {0, 0}, 0, 0}, 3, 0, "boss_snowhead.png"},
    // Charging the firestorm, the parts holding their fire.
    {{"satellite", 4, 0, true, 0x3f, {ES_SATELLITE_PART, 0}, 2000, 6}, 3, 760, "boss_satellite.png"},
    {{"harrier", 4, 3, false, 0x3f, {0, 0}, 0, 0}, 3, 0, "boss_harrier.png"},
    {{"deva", 5, 2, false, 0x3f, {0, 0}, 0, 0}, 3, 0, "boss_deva.png"},
    // The ring spread wide around her.
    {{"freya", 5, 4, true, 0x3f, {ES_FREYA_RING, 0}, 0, 8}, 3, 700, "boss_freya.png"},
};

struct BossShots : LevelTest {
    void frame_with(const std::vector<int>& held, int t, Image* img = nullptr) {
        if (t % 60 == 0) g_timer_second = 1;
        g_timer_tick = 1;
        frame_begin();
        for (int c : held) g_controls[c].active = 1;
        menu_stand_in();
        g_frame_fn();
        if (img) *img = read_back_buffer();
        frame_end();
        release_controls();
    }
};

}  // namespace

TEST_F(BossShots, EachBossMidFight) {
    for (const BossShot& s : kShots) {
        SCOPED_TRACE(s.level.name);
        g_screen = 255;
        g_difficulty = static_cast<uint8_t>(s.d);
        for (int i = 0; i < 6; ++i) g_weapon_owned[i] = (s.level.weapons >> i) & 1;
        srand(99);
        start_level(s.level.world, s.level.node);
        Entity* boss = g_boss;
        // The deva fights without the boss role (and so without the bar).
        if (!boss)
            for (Entity* e : all_entities())
                if (e->state == ES_DEVA) boss = e;
        ASSERT_NE(boss, nullptr);
        Pilot pilot;
        pilot.level = &s.level;
        Image img;
        int t = 0;
        for (; t < 3000; ++t) {
            // The whole group stays for the picture; the bar shows the boss hit.
            boss->hull = boss->shown_hull = 60;
            for (uint32_t part : s.level.parts)
                if (part)
                    for (Entity* p : with_state(part)) p->hull = p->shown_hull = 100;
            if (!g_player) g_lives = 3;
            bool now = g_player && t > 300 && (s.clock ? boss->scratch2 == s.clock : t >= 900);
            frame_with(pilot.fly(t), t, now ? &img : nullptr);
            if (now) break;
        }
        ASSERT_LT(t, 3000) << "the picture's moment never came";
        ASSERT_EQ(g_frame_fn, screen_level);
        ASSERT_EQ(g_boss, boss->state == ES_DEVA ? nullptr : boss);
        EXPECT_TRUE(write_png(artifact_path(s.file), img));
        // Something besides the background: the picture is not one colour.
        int distinct = 0;
        const uint8_t* first = img.at(0, 0);
        for (int y = 0; y < 480; y += 8)
            for (int x = 0; x < 640; x += 8) distinct += std::memcmp(img.at(x, y), first, 3) != 0;
        EXPECT_GT(distinct, 100);
        ent_clear_all();
        g_frame_fn = nullptr;
    }
}

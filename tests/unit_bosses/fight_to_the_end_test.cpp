// Every boss and sub-boss level fought to the end on the real level screen: the level started as
// the world map starts it, a pilot that is kept whole (no cheat) aiming at the parts and the boss
// with the weapons a run owns there, until the boss dies; then what is left of its parts burns
// out, the points are in, the level-end banner runs and the level-complete or world-complete
// screen follows. A fight that has not ended after 20 minutes of game time fails.
#include <cstdio>

#include "support/boss_fight.h"
#include "support/level_fixture.h"

using namespace bossfight;

namespace {

// One row per boss level; the weapons are those the levels before it offer.
const FightLevel kLevels[] = {
    // No part is spared here: a living fan feeds the body's shield faster than the first
    // weapons take it down, and the head mends while its chain lives.
    {"triton", 0, 0, true, 0x03, {ES_TRITON_FAN, 0}, 4000, 0},
    {"dronel", 0, 5, false, 0x03, {0, 0}, 0, 0},
    {"jormungand", 1, 0, true, 0x07, {ES_JOR_SEGMENT, 0}, 100, 0},
    {"beehive", 1, 3, false, 0x07, {0, 0}, 0, 0},
    {"pearl", 2, 1, true, 0x0f, {ES_PEARL_SHELL, 0}, 15000, 0},
    {"waterel", 2, 3, false, 0x0f, {0, 0}, 0, 0},
    // One part is spared: it restores a hull point a tick, which the ship outguns.
    {"zero", 3, 0, true, 0x1f, {ES_ZERO_PART, 0}, 4000, 1},
    {"snowhead", 3, 4, false, 0x1f, {0, 0}, 0, 0},
    // Two parts are spared: the body then fights alone and they burn out after it.
    {"satellite", 4, 0, true, 0x3f, {ES_SATELLITE_PART, 0}, 2000, 2},
    {"harrier", 4, 3, false, 0x3f, {0, 0}, 0, 0},
    // The deva takes no boss role: the fight is over when it dies.
    {"deva", 5, 2, false, 0x3f, {0, 0}, 0, 0},
    // Her ring cannot be destroyed: the ship aims at her, then at the orb that takes the role.
    {"freya", 5, 4, true, 0x3f, {0, 0}, 0, 0},
};

constexpr int kTwentyMinutes = 20 * 60 * 60;

struct FightToTheEnd : LevelTest, testing::WithParamInterface<std::tuple<FightLevel, int>> {
    // A frame as the main loop runs it, the second turning every 60 ticks.
    void frame_with(const std::vector<int>& held, int t) {
        if (t % 60 == 0) g_timer_second = 1;
        g_timer_tick = 1;
        frame_begin();
        for (int c : held) g_controls[c].active = 1;
        menu_stand_in();
        if (g_frame_fn) g_frame_fn();
        frame_end();
        release_controls();
    }
    static int parts_left(const FightLevel& l) {
        int n = 0;
        for (uint32_t s : l.parts)
            if (s) n += count_state(s);
        return n;
    }
};

TEST_P(FightToTheEnd, TheBossCanBeBeaten) {
    const FightLevel& level = std::get<0>(GetParam());
    const int d = std::get<1>(GetParam());
    g_difficulty = static_cast<uint8_t>(d);
    for (int i = 0; i < 6; ++i) g_weapon_owned[i] = (level.weapons >> i) & 1;
    srand(static_cast<unsigned>(77 + 10 * level.world + level.node + 1000 * d));
    start_level(level.world, level.node);
    if (level.world_boss) g_level_nodes[level.node].flags |= NODE_BOSS;
    // The deva alone fights without the boss role; its fight ends with its death.
    uint32_t lone_state = 0;
    if (!g_boss) {
        for (Entity* e : all_entities())
            if ((e->flags & EF_HOSTILE_SIDE) && (e->flags & EF_DESTRUCTIBLE)) lone_state = e->state;
    }
    auto fought = [&]() -> Entity* {
        if (g_boss || !lone_state) return g_boss;
        std::vector<Entity*> v = with_state(lone_state);
        return v.empty() ? nullptr : v[0];
    };
    ASSERT_NE(fought(), nullptr) << "the level's spawner names its boss";
    // The game's own sprites and shapes, not the cycle tests' square stand-ins.
    for (Entity* e : all_entities()) ASSERT_FALSE(entw::is_stand_in(e->anim.anim)) << "state " << e->state;
    const int par = g_level_nodes[level.node].par;

    Pilot pilot;
    pilot.level = &level;
    int t = 0, losses = 0, death_tick = -1, survivors = 0;
    int32_t boss_score = 0, points_before = 0;
    bool had_ship = false, banner = false;
    while (g_frame_fn == screen_level && t < kTwentyMinutes) {
        if (Entity* b = fought()) {
            boss_score = b->score_value;
            points_before = g_level_points;
        }
        if (had_ship && !g_player) ++losses;
        had_ship = g_player != nullptr;
        if (!g_player) g_lives = 3;  // the harness keeps the run going
        Entity* boss_before = fought();
        frame_with(pilot.fly(t), t);
        ++t;
        if (boss_before && !fought() && death_tick < 0) {
            death_tick = t;
            survivors = parts_left(level);  // the spared ones, unless stray shots found them
            EXPECT_EQ(g_boss_charging, 0);
        }
        if (death_tick >= 0 && g_frame_fn == screen_level && g_hostile_count == 0) {
            banner = true;
            // The level may end while parts still burn: they are on no side.
        }
        // Par time does not grow while the sub-boss releases its minions.
        ASSERT_EQ(g_level_nodes[level.node].par, par) << "tick " << t;
    }
    std::printf("[ fight    ] %s d %d: boss down after %d ticks (%.1f min), %d surviving parts, %d ships lost, "
                "level over at %d\n",
                level.name, d, death_tick, death_tick / 3600.0, survivors, losses, t);
    ASSERT_GE(death_tick, 0) << "the boss still stands after 20 minutes";
    if (t >= kTwentyMinutes) {
        for (ListNode* n = g_entities; n; n = n->next) {
            Entity* e = static_cast<Entity*>(n->data);
            if ((e->flags & EF_HOSTILE_SIDE) && (e->flags & EF_DESTRUCTIBLE))
                ADD_FAILURE() << "left: state " << e->state << " hull " << e->hull << " shield " << e->shield
                              << " at " << e->x << "," << e->y << " ship " << (g_player ? g_player->x : -1) << ","
                              << (g_player ? g_player->y : -1) << " flags " << e->flags << " speed " << e->max_speed;
        }
    }
    ASSERT_LT(t, kTwentyMinutes) << "the level did not end";
    EXPECT_TRUE(banner);
    EXPECT_EQ(g_frame_fn, screen_level_complete);
    EXPECT_EQ(g_world_complete, level.world_boss ? 1 : 0);
    // The boss and every part that burnt out after it are in the level's points.
    EXPECT_EQ(g_level_points - points_before, boss_score + survivors * level.part_score);
    EXPECT_EQ(count_all(), 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, FightToTheEnd, testing::Combine(testing::ValuesIn(kLevels), testing::Values(1, 2, 3)),
                         [](const testing::TestParamInfo<std::tuple<FightLevel, int>>& i) {
                             return std::string(std::get<0>(i.param).name) + "_d" +
                                    std::to_string(std::get<1>(i.param));
                         });

}  // namespace

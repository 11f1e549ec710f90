// The sub-bosses of worlds 1 and 2 in the entity pass at each difficulty from a fixed seed: the
// dronel crossing the ship's line, the beehive standing still, each releasing its minions at
// most once a second while the pass's hostile count allows, the par time unchanged, and the
// defeat when it dies.
#include "entities/boss.h"
#include "support/boss_fight.h"

using namespace bossfight;

namespace {

struct SubBossCase {
    const char* name;
    void (*spawn)();
    uint32_t state, minion;
    int d;
};
const SubBossCase kCases[] = {
    {"dronel", spawn_dronel, ES_DRONEL, ES_DRONE, 1},     {"dronel", spawn_dronel, ES_DRONEL, ES_DRONE, 2},
    {"dronel", spawn_dronel, ES_DRONEL, ES_DRONE, 3},     {"beehive", spawn_beehive, ES_BEEHIVE, ES_HIVE_BEE, 1},
    {"beehive", spawn_beehive, ES_BEEHIVE, ES_HIVE_BEE, 2}, {"beehive", spawn_beehive, ES_BEEHIVE, ES_HIVE_BEE, 3},
};

struct SubBoss : BossArena, testing::WithParamInterface<SubBossCase> {};

TEST_P(SubBoss, ReleasesAtMostOnceASecondUpToTheCountAndKeepsTheParTime) {
    const SubBossCase& c = GetParam();
    g_difficulty = static_cast<uint8_t>(c.d);
    ship();
    c.spawn();
    Entity* sub = g_boss;
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->state, c.state);
    const int par = g_level_nodes[0].par;
    float hive_x = sub->x, hive_y = sub->y;
    std::vector<int> releases;
    int most = 0;
    for (int t = 0; t < 1200; ++t) {
        Entity was;
        was.x = sub->x;
        was.y = sub->y;
        int before = count_state(c.minion);
        bool second = tick % 60 == 0;
        step();
        int now = count_state(c.minion);
        if (now > before) {
            EXPECT_TRUE(second) << "tick " << tick;
            EXPECT_EQ(now, before + 1);
            releases.push_back(tick);
            Entity* m = with_state(c.minion).front();
            EXPECT_EQ(m->score_value, 0);
            EXPECT_EQ(m->orb_drops, 0);
        }
        most = std::max(most, now);
        if (c.state == ES_DRONEL) {
            // Across the line to the ship: the target is the bare angle to it, no quarter turn.
            float want = ent_angle_to(&was, g_player);
            if (std::fabs(ent_dx(&was, g_player)) < 315 && std::fabs(ent_dy(&was, g_player)) < 235) {
                EXPECT_LT(std::fabs(angle_diff(sub->target_angle, want)), 0.001f);
            }
        } else {
            EXPECT_EQ(sub->x, hive_x);
            EXPECT_EQ(sub->y, hive_y);
            EXPECT_EQ(sub->thrust, 0.0f);
        }
    }
    // The count test holds while the sub-boss and the minions ahead of it number under d + 3
    // (the count starts at 1): d + 1 minions at most. The stand-in ship never hits them.
    EXPECT_EQ(most, c.d + 1);
    EXPECT_EQ(static_cast<int>(releases.size()), c.d + 1);
    EXPECT_EQ(g_level_nodes[0].par, par);

    // With the ship away nothing comes out, however many seconds pass.
    for (Entity* m : with_state(c.minion)) m->hull = -1;
    step();
    lose_ship();
    for (int t = 0; t < 600; ++t) step();
    EXPECT_EQ(count_state(c.minion), 0);

    // Its death is the boss defeat.
    ship();
    sub->hull = -1;
    step();
    EXPECT_EQ(g_boss, nullptr);
    EXPECT_EQ(flash_count("Boss defeated"), 1);
}

INSTANTIATE_TEST_SUITE_P(Worlds1And2, SubBoss, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SubBossCase>& i) {
                             return std::string(i.param.name) + "_d" + std::to_string(i.param.d);
                         });

}  // namespace

// The grid broad phase gives exactly the plain all-pairs pass's result: after every tick of
// seeded scenarios, every entity's state hashes the same.
#include <gtest/gtest.h>

#include "support/ent_world.h"

using namespace entw;

namespace {

int g_pickups_taken = 0;

std::vector<uint64_t> run(const Scenario& s, unsigned seed, bool grid, EntPassStats* stats) {
    scenario_start(s, seed);
    g_ent_use_grid = grid;
    std::vector<uint64_t> hashes;
    for (int t = 0; t < s.ticks; ++t) {
        scenario_tick(s);
        hashes.push_back(world_hash());
    }
    *stats = g_ent_stats;
    g_pickups_taken = 0;
    for (uint8_t w : g_weapon_owned) g_pickups_taken += w;
    g_pickups_taken += g_lives - 3;
    ent_clear_all();
    g_ent_use_grid = 1;
    return hashes;
}

TEST(GridPass, SameStateAsThePlainPassAfterEveryTick) {
    std::vector<Scenario> scenarios;
    for (Scenario s : standard_scenarios()) {
        // Drops slow to a stop and expire: the quiet level runs long enough for the ship to reach some.
        if (s.name == "quiet") s.ticks = 900;
        if (s.name == "quiet" || s.name == "wall800" || s.name == "mix250") scenarios.push_back(s);
    }
    Scenario mix = scenarios.back();
    mix.name = "mix600";
    mix.particles = 300;
    mix.shots = 200;
    mix.enemies = 100;
    mix.ticks = 150;
    scenarios.push_back(mix);
    // The quiet level with wrap off: entities leave the field and never come back.
    Scenario open = scenarios.front();
    open.name = "quiet-open";
    open.wrap = false;
    scenarios.push_back(open);
    for (const Scenario& s : scenarios) {
        // The larger scenarios run once: the all-pairs walk is slow under the sanitizers.
        bool big = s.name == "wall800" || s.name == "mix600";
        int taken = 0;
        for (unsigned seed : {1u, 77u}) {
            if (big && seed != 1u) continue;
            EntPassStats naive_stats, grid_stats;
            std::vector<uint64_t> naive = run(s, seed, false, &naive_stats);
            std::vector<uint64_t> grid = run(s, seed, true, &grid_stats);
            ASSERT_EQ(naive.size(), grid.size());
            for (size_t t = 0; t < naive.size(); ++t)
                ASSERT_EQ(naive[t], grid[t]) << s.name << " seed " << seed << " tick " << t;
            // The same pairs reached the polygon test; the grid saw far fewer circle tests.
            EXPECT_EQ(naive_stats.polygon_tests, grid_stats.polygon_tests) << s.name;
            EXPECT_EQ(naive_stats.triangle_tests, grid_stats.triangle_tests) << s.name;
            EXPECT_EQ(naive_stats.touches, grid_stats.touches) << s.name;
            EXPECT_GT(naive_stats.touches, 0u) << s.name << ": the scenario must collide";
            EXPECT_LE(grid_stats.circle_tests, naive_stats.circle_tests) << s.name;
            taken += g_pickups_taken;
        }
        if (s.extras && s.wrap) {  // without wrap the ship soon leaves the field
            EXPECT_GT(taken, 0) << s.name << ": the ship must take pickups";
        }
    }
}

}  // namespace

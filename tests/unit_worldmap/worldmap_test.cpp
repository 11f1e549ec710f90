// The node tables of the six worlds, their set-up and the map ship's flight.
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/level_fixture.h"

namespace {

// Each test starts with the world-map panel shown and g_tick at 1.
// TheShipMovesOnlyOnTicksAndOnlyWhileThePanelIsShown shows that worldmap_ship_update leaves the
// ship in place when either value differs, so every test that flies the ship depends on these two
// settings.
struct WorldMapTest : LevelTest {
    void SetUp() override {
        LevelTest::SetUp();
        g_menu_state = MENU_WORLD_MAP;
        g_tick = 1;
    }
};

// One node as the map is drawn: position, flags by name, paths.
struct Node {
    // Map coordinates without the arcade shift. The first test adds 170 to x when
    // g_cfg_arcade_mode is 1.
    int x, y;
    // Space-separated flag names that parse_flags reads. An empty string stands for a plain node
    // whose flags are just NODE_PRESENT.
    const char* flags;
    // Indices of the nodes this node has a path to. The first test compares them with all 12 link
    // slots of g_level_nodes[i] as 0 or 1.
    std::vector<int> links;
};

// ORs the bit of each space-separated name onto NODE_PRESENT, so "RANK2" gives NODE_PRESENT |
// NODE_RANK2. Empty words from "" or doubled spaces are skipped. An unknown name makes at() throw
// std::out_of_range, which fails the test.
uint32_t parse_flags(const std::string& s) {
    static const std::map<std::string, uint32_t> kNames = {
        {"BOSS", NODE_BOSS},   {"SUBBOSS", NODE_SUBBOSS}, {"RANK1", NODE_RANK1}, {"RANK2", NODE_RANK2},
        {"RANK3", NODE_RANK3}, {"RANK4", NODE_RANK4},     {"RANK5", NODE_RANK5}, {"BONUS", NODE_BONUS},
        {"ENTRY", NODE_ENTRY}};
    uint32_t f = NODE_PRESENT;
    size_t start = 0;
    while (start < s.size()) {
        size_t end = s.find(' ', start);
        if (end == std::string::npos) end = s.size();
        std::string word = s.substr(start, end - start);
        if (!word.empty()) f |= kNames.at(word);
        // This skips the space. After the last word, end equals size, so start passes size and the
        // loop ends.
        start = end + 1;
    }
    return f;
}

// Written out from the maps, world by world.
const std::vector<Node> kMaps[6] = {
    {{400, 100, "BOSS", {1, 3, 5}},
     {185, 150, "BONUS", {0, 2}},
     {75, 215, "RANK2", {1, 4}},
     {261, 216, "", {0, 4}},
     {148, 296, "", {2, 3, 6, 7}},
     {347, 301, "SUBBOSS", {0, 7}},
     {55, 374, "ENTRY", {4}},
     {236, 385, "RANK1", {4, 5}}},
    {{188, 84, "BOSS", {1, 2}},
     {318, 89, "", {0, 5}},
     {70, 107, "BONUS", {0, 3}},
     {299, 160, "SUBBOSS", {2, 4}},
     {393, 182, "RANK4", {3, 6}},
     {151, 187, "", {1, 7}},
     {65, 270, "BONUS", {4, 8}},
     {304, 282, "", {5, 9}},
     {396, 357, "RANK2", {6, 9}},
     {219, 409, "ENTRY", {6, 7, 8}}},
    {{100, 84, "BONUS", {1, 3}},
     {240, 84, "BOSS", {0, 2, 4}},
     {386, 84, "BONUS", {1, 5}},
     {100, 184, "SUBBOSS", {0, 6}},
     {240, 184, "", {1, 7}},
     {386, 184, "", {2, 8}},
     {100, 304, "RANK4", {3, 7}},
     {240, 304, "", {4, 6, 8, 9}},
     {386, 304, "RANK3", {5, 7}},
     {240, 430, "ENTRY", {7}}},
    {{237, 103, "BOSS", {1, 2, 3}},
     {56, 175, "BONUS", {0, 6}},
     {237, 175, "", {0, 4}},
     {422, 175, "BONUS", {0, 8}},
     {155, 247, "SUBBOSS", {2, 5}},
     {346, 247, "", {4, 7}},
     {56, 329, "RANK4", {1, 7}},
     {237, 329, "", {5, 6, 8, 9}},
     {422, 329, "RANK5", {3, 7}},
     {237, 420, "ENTRY", {7}}},
    {{403, 90, "BOSS", {2, 3}},
     {40, 178, "ENTRY", {4}},
     {271, 224, "", {0, 5}},
     {403, 258, "SUBBOSS", {0, 7}},
     {100, 308, "", {1, 5}},
     {151, 372, "", {4, 6}},
     {242, 415, "RANK4", {5, 7}},
     {403, 418, "BONUS", {3, 6}}},
    {{248, 111, "", {3, 6}},
     {197, 200, "BONUS", {2, 4}},
     {288, 200, "SUBBOSS", {1, 8}},
     {88, 250, "", {0, 7}},
     {246, 250, "BOSS", {1, 5}},
     {339, 250, "RANK5", {4, 6}},
     {414, 250, "", {0, 11}},
     {203, 288, "", {3, 8}},
     {290, 288, "", {2, 7}},
     {412, 332, "BONUS", {10}},
     {356, 394, "RANK5", {9, 11}},
     {244, 411, "ENTRY", {6, 10}}},
};

}  // namespace

// For every world and both arcade settings, a full set-up must fill slots 0..size-1 from the table
// and leave every later slot empty. For example, world 1 node 6 at (55, 374) is expected at x 225
// in arcade mode.
TEST_F(WorldMapTest, EveryWorldsNodesMatchItsMapWithAndWithoutTheArcadeShift) {
    for (int arcade = 0; arcade <= 1; ++arcade) {
        g_cfg_arcade_mode = arcade;
        for (int w = 0; w < 6; ++w) {
            SCOPED_TRACE("world " + std::to_string(w + 1) + " arcade " + std::to_string(arcade));
            g_world = static_cast<uint8_t>(w);
            worldmap_setup(1);
            const std::vector<Node>& map = kMaps[w];
            // The test checks all 12 slots. Worlds 1 and 5 have 8 nodes, worlds 2 to 4 have 10,
            // and world 6 has 12.
            for (int i = 0; i < 12; ++i) {
                SCOPED_TRACE("node " + std::to_string(i));
                const LevelNode& n = g_level_nodes[i];
                // A slot past the table must have no flags at all, not even NODE_PRESENT, plus a
                // zero position and no links.
                if (i >= static_cast<int>(map.size())) {
                    EXPECT_EQ(n.flags, 0u);
                    EXPECT_EQ(n.x, 0);
                    EXPECT_EQ(n.y, 0);
                    for (uint8_t l : n.links) { EXPECT_EQ(l, 0); }
                    continue;
                }
                EXPECT_EQ(n.x, map[i].x + 170 * arcade);
                EXPECT_EQ(n.y, map[i].y);
                EXPECT_EQ(n.flags, parse_flags(map[i].flags));
                std::set<int> want(map[i].links.begin(), map[i].links.end());
                // Links are compared per slot as 0 or 1. A slot not listed in the table must be 0.
                for (int j = 0; j < 12; ++j) { EXPECT_EQ(n.links[j], want.count(j) ? 1 : 0) << "link to " << j; }
                EXPECT_EQ(n.par, 0);
            }
        }
    }
}

// Collects every link i to j that has no link j to i, labelled with the world's 1-based number. In
// the tables, world 2 node 6 lists {4, 8} and so does not link back to 9. Likewise world 5 node 5
// does not link back to 2, and world 6 node 6 does not link back to 5.
TEST_F(WorldMapTest, OnlyThreePathsAreOneWay) {
    std::set<std::string> one_way;
    for (int w = 0; w < 6; ++w) {
        g_world = static_cast<uint8_t>(w);
        worldmap_setup(1);
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j)
                if (g_level_nodes[i].links[j] && !g_level_nodes[j].links[i])
                    one_way.insert(std::to_string(w + 1) + ":" + std::to_string(i) + ">" + std::to_string(j));
    }
    EXPECT_EQ(one_way, (std::set<std::string>{"2:9>6", "5:2>5", "6:5>6"}));
}

// A plain set-up (argument 0) keeps NODE_COMPLETED bits and the ship's node indices, and resets
// the other flags from the table and par to 0. A full set-up (argument 1) also clears completion
// and sets both indices to -1.
TEST_F(WorldMapTest, PlainSetUpKeepsCompletedLevelsAndTheShipFullSetUpStartsAfresh) {
    worldmap_setup(1);
    g_level_nodes[4].flags |= NODE_COMPLETED;
    for (LevelNode& n : g_level_nodes) n.par = 90;
    g_level_nodes[3].reachable = 1;
    g_node = g_node_target = 4;
    worldmap_setup(0);
    EXPECT_EQ(g_level_nodes[4].flags, NODE_PRESENT | NODE_COMPLETED);
    EXPECT_EQ(g_level_nodes[3].flags, NODE_PRESENT);
    for (const LevelNode& n : g_level_nodes) { EXPECT_EQ(n.par, 0); }
    EXPECT_EQ(g_level_nodes[3].reachable, 1);  // only the panel writes it
    EXPECT_EQ(g_node, 4);
    EXPECT_EQ(g_node_target, 4);

    worldmap_setup(1);
    for (const LevelNode& n : g_level_nodes) { EXPECT_EQ(n.flags & NODE_COMPLETED, 0u); }
    EXPECT_EQ(g_node, -1);
    EXPECT_EQ(g_node_target, -1);
}

// For a world index past the six tables, a plain set-up clears the table data but still keeps
// completion bits. That is why node 2 ends with NODE_COMPLETED alone, without NODE_PRESENT.
TEST_F(WorldMapTest, AWorldPastTheLastLeavesTheMapEmpty) {
    // A damaged saved game can name one; no table is read past its end.
    g_world = 0;
    worldmap_setup(1);
    g_level_nodes[2].flags |= NODE_COMPLETED;
    // 6 is one past the last table, and 255 is the largest value a uint8_t can hold.
    for (int w : {6, 200, 255}) {
        g_world = static_cast<uint8_t>(w);
        worldmap_setup(0);
        EXPECT_EQ(g_level_nodes[2].flags, NODE_COMPLETED);
        EXPECT_EQ(g_level_nodes[0].flags, 0u);
        EXPECT_EQ(g_level_nodes[0].x, 0);
        worldmap_ship_update();  // no target: stands at its start
        EXPECT_EQ(g_map_ship_x, 20);
    }
}

// With no target (-1 after the full set-up), one update puts the ship at (20 + 170 × arcade, 420)
// with heading 0 and arrived set. This happens whatever position and heading it had before.
TEST_F(WorldMapTest, WithoutATargetTheShipStandsAtItsStart) {
    for (int arcade = 0; arcade <= 1; ++arcade) {
        g_cfg_arcade_mode = arcade;
        worldmap_setup(1);
        g_map_ship_x = 300;
        g_map_ship_heading = 2;
        worldmap_ship_update();
        EXPECT_EQ(g_map_ship_x, 20 + 170 * arcade);
        EXPECT_EQ(g_map_ship_y, 420);
        EXPECT_EQ(g_map_ship_heading, 0);
        EXPECT_EQ(g_ship_arrived, 1);
        EXPECT_EQ(g_node, -1);
    }
}

// Each tick closes 1/20 of the remaining gap, so n ticks leave 0.95^n of the gap. From (20, 420)
// the gaps are 35 and -46, and 46 × 0.95^n first drops below 2 near n = 62. At tick 60 the ship is
// still short, so the test checks it mid-flight.
TEST_F(WorldMapTest, TheShipFliesToItsTargetAndArrivesWithinTwoUnits) {
    worldmap_setup(1);
    worldmap_ship_update();
    g_node_target = 6;  // world 1's entry node at (55, 374)
    int ticks = 0;
    float start_dx = 55 - g_map_ship_x, start_dy = 374 - g_map_ship_y;
    while (!g_ship_arrived || g_node != 6) {
        worldmap_ship_update();
        ++ticks;
        if (ticks == 60) {
            // About 95 % of the way after a second of 1/20 easing.
            EXPECT_NEAR((g_map_ship_x - 20) / start_dx, 1 - std::pow(0.95, 60), 1e-3);
            EXPECT_NEAR((g_map_ship_y - 420) / start_dy, 1 - std::pow(0.95, 60), 1e-3);
        }
        if (g_node != 6) { EXPECT_EQ(g_ship_arrived, 0); }
        // Bounds the loop, so a ship that never arrives fails the test instead of hanging it.
        ASSERT_LT(ticks, 400);
    }
    EXPECT_LT(std::fabs(55 - g_map_ship_x), 2);
    EXPECT_LT(std::fabs(374 - g_map_ship_y), 2);
    // The tick before, it was still two or more units away on an axis.
    float before = std::pow(0.95f, static_cast<float>(ticks - 1));
    EXPECT_GE(std::max(std::fabs(start_dx), std::fabs(start_dy)) * before, 2 - 1e-3);
    // Standing on its node, it turns back to heading 0.
    for (int i = 0; i < 200; ++i) worldmap_ship_update();
    EXPECT_NEAR(g_map_ship_heading, 0, 1e-3);
    EXPECT_EQ(g_ship_arrived, 1);
}

// Each tick the heading moves a fifth of the signed short way toward the travel heading, with
// angles wrapping at 6.283184. From 0.1 toward 6.2, the short way is -0.183 through 0, so after
// one tick the heading is 0.1 - 0.0366.
TEST_F(WorldMapTest, TheShipTurnsTheShortWayAFifthATick) {
    struct Case {
        float heading, target, after;
    };
    // target is the heading of travel; after one tick the heading has moved a fifth of the short way.
    const Case kCases[] = {
        {0.1f, 6.2f, 0.1f - (6.283184f - 6.1f) / 5},  // through 0
        {6.2f, 0.1f, 6.2f + (6.283184f - 6.1f) / 5},  // through 0 the other way
        {1.0f, 2.0f, 1.2f},                           // plain
        {3.0f, 1.0f, 2.6f},
        {7.283184f, 2.0f, 1.2f},  // a heading past a full turn is brought back first
    };
    worldmap_setup(1);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.heading);
        // Clears g_node so that each case starts with the ship away from any node.
        g_node = -1;
        g_node_target = 3;  // (261, 216)
        // Place the ship so that the way to the node has the wanted heading.
        float dir = c.target - 1.570796f;
        g_map_ship_x = 261 - 100 * std::cos(dir);
        g_map_ship_y = 216 - 100 * std::sin(dir);
        g_map_ship_heading = c.heading;
        worldmap_ship_update();
        EXPECT_NEAR(g_map_ship_heading, c.after, 1e-4);
    }
}

// The ship moves only when g_tick is non-zero and the menu state is MENU_WORLD_MAP. When both
// hold, one tick toward node 4 at x 148 gives 20 + 128 / 20 = 26.4.
TEST_F(WorldMapTest, TheShipMovesOnlyOnTicksAndOnlyWhileThePanelIsShown) {
    worldmap_setup(1);
    worldmap_ship_update();
    g_node_target = 4;
    g_tick = 0;
    worldmap_ship_update();
    EXPECT_EQ(g_map_ship_x, 20);
    g_tick = 1;
    g_menu_state = MENU_OPTIONS;
    worldmap_ship_update();
    EXPECT_EQ(g_map_ship_x, 20);
    g_menu_state = MENU_WORLD_MAP;
    worldmap_ship_update();
    EXPECT_NEAR(g_map_ship_x, 20 + (148 - 20) / 20.0f, 1e-4);
}

// Only the highest of the RANK1 to RANK5 bits counts, and other bits such as BONUS are ignored.
// For example, RANK2 | RANK4 needs rank 4, and flags with no rank bit need rank 0.
TEST_F(WorldMapTest, TheRankALockNeedsIsItsHighestLockBit) {
    EXPECT_EQ(worldmap_required_rank(NODE_PRESENT), 0);
    EXPECT_EQ(worldmap_required_rank(NODE_RANK1), 1);
    EXPECT_EQ(worldmap_required_rank(NODE_RANK3 | NODE_BONUS), 3);
    EXPECT_EQ(worldmap_required_rank(NODE_RANK2 | NODE_RANK4), 4);
    EXPECT_EQ(worldmap_required_rank(NODE_RANK5 | NODE_RANK1), 5);
}

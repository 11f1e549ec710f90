// The spawn lists: what each of the 58 levels creates at each difficulty and its par time,
// against a table written out by hand.
#include <map>
#include <set>
#include <vector>

#include "support/level_fixture.h"

namespace {

// 2d + 2 gives 4, 6 and 8 rings at difficulties 1, 2 and 3. A negative count marks this entry
// because no real count is negative.
constexpr int kRings = -1;  // the world-6 boss's rings: 2d + 2

// One hand-written row: what start_level should create, the par time and music, and whether g_boss
// ends up set.
struct Expected {
    int world, node;  // world 1..6 as the player counts them
    const char* music;
    // Each state appears once. Counts are compared as a map, so order does not matter and any
    // missing or extra state fails.
    std::vector<std::pair<uint32_t, int>> kinds;  // state, how many
    int par[3];                                   // at difficulty 1, 2, 3
    // True only where g_boss must be non-null. World 6 node 2 plays the subboss music yet expects
    // g_boss unset.
    bool sets_boss;
};

// Built once as a function-local static. World sizes of 8, 10, 10, 10, 8 and 12 give the 58 rows.
const std::vector<Expected>& table() {
    static const std::vector<Expected> t = {
        {1, 0, "triton", {{ES_TRITON, 1}, {ES_TRITON_FAN, 3}}, {260, 280, 300}, true},
        {1, 1, "world1", {{ES_SPIN, 2}, {ES_CARRIER_ARMOURED, 2}, {ES_DRONE, 1}}, {150, 200, 250}, false},
        {1, 2, "world1", {{ES_BLOCK_D, 10}, {ES_ZOOMER, 1}}, {155, 210, 265}, false},
        {1, 3, "world1", {{ES_DRONE, 2}, {ES_ZOOMER, 1}}, {90, 115, 140}, false},
        {1, 4, "world1", {{ES_ZOOMER, 2}, {ES_DRONE, 1}}, {90, 110, 130}, false},
        {1, 5, "subboss", {{ES_DRONEL, 1}}, {200, 220, 240}, true},
        {1, 6, "world1", {{ES_DRONE, 2}}, {60, 80, 100}, false},
        {1, 7, "world1", {{ES_BLOCK_E, 10}, {ES_DRONE, 1}}, {155, 215, 275}, false},

        {2, 0, "jormngnd", {{ES_JOR_HEAD, 1}, {ES_JOR_SEGMENT, 24}}, {260, 280, 300}, true},
        {2, 1, "world2", {{ES_BEE, 3}}, {90, 120, 150}, false},
        {2, 2, "world2", {{ES_SPIN, 3}, {ES_CARRIER_ARMOURED, 2}, {ES_BEE, 1}}, {180, 240, 300}, false},
        {2, 3, "subboss", {{ES_BEEHIVE, 1}}, {240, 260, 280}, true},
        {2, 4, "world2", {{ES_BLOCK_B, 10}, {ES_DFLY, 1}}, {155, 215, 275}, false},
        {2, 5, "world2", {{ES_DFLY, 2}, {ES_BEE, 1}}, {90, 120, 150}, false},
        {2, 6, "world2", {{ES_SPIN, 3}, {ES_CARRIER_ARMOURED, 2}, {ES_DFLY, 1}}, {180, 240, 300}, false},
        {2, 7, "world2", {{ES_DFLY, 1}, {ES_BEE, 2}}, {90, 120, 150}, false},
        {2, 8, "world2", {{ES_BLOCK_D, 10}, {ES_BEE, 1}}, {155, 215, 275}, false},
        {2, 9, "world2", {{ES_DFLY, 1}, {ES_BEE, 1}, {ES_DRONE, 1}}, {90, 120, 150}, false},

        {3, 0, "world3", {{ES_SPIN, 3}, {ES_CARRIER_ARMOURED, 2}, {ES_BUBBLE, 1}}, {180, 240, 300}, false},
        {3, 1, "pearl", {{ES_PEARL, 1}, {ES_PEARL_SHELL, 2}}, {260, 280, 300}, true},
        {3, 2, "world3", {{ES_SPIN, 3}, {ES_CARRIER_ARMOURED, 2}, {ES_STARFISH, 1}}, {180, 240, 300}, false},
        {3, 3, "subboss", {{ES_WATEREL, 1}}, {260, 280, 300}, true},
        {3, 4, "world3", {{ES_BUBBLE, 2}, {ES_STARFISH, 2}}, {120, 160, 200}, false},
        {3, 5, "world3", {{ES_BUBBLE, 2}, {ES_STARFISH, 2}}, {120, 160, 200}, false},
        {3, 6, "world3", {{ES_BLOCK_B, 10}, {ES_BUBBLE, 1}}, {155, 215, 275}, false},
        {3, 7, "world3", {{ES_BUBBLE, 2}, {ES_STARFISH, 1}}, {90, 120, 150}, false},
        {3, 8, "world3", {{ES_BLOCK_C, 10}, {ES_STARFISH, 1}}, {155, 215, 275}, false},
        {3, 9, "world3", {{ES_STARFISH, 2}}, {60, 80, 100}, false},

        {4, 0, "zero", {{ES_ZERO, 1}, {ES_ZERO_PART, 4}}, {260, 280, 300}, true},
        {4, 1, "world4", {{ES_SPIN, 5}, {ES_CARRIER_ARMOURED, 2}, {ES_SHARD, 1}}, {240, 320, 400}, false},
        {4, 2, "world4", {{ES_SNOWMAN, 2}, {ES_SHARD, 1}}, {90, 120, 150}, false},
        {4, 3, "world4", {{ES_SPIN, 2}, {ES_CARRIER_ARMOURED, 2}, {ES_SNOWMAN, 1}}, {150, 200, 250}, false},
        {4, 4, "subboss", {{ES_SNOWHEAD, 1}}, {30, 40, 50}, true},
        {4, 5, "world4", {{ES_SNOWMAN, 1}, {ES_SHARD, 2}}, {90, 120, 150}, false},
        {4, 6, "world4", {{ES_BLOCK_B, 10}, {ES_SHARD, 1}}, {155, 215, 275}, false},
        {4, 7, "world4", {{ES_SNOWMAN, 2}}, {60, 80, 100}, false},
        {4, 8, "world4", {{ES_BLOCK_A, 10}, {ES_SNOWMAN, 1}}, {155, 215, 275}, false},
        {4, 9, "world4", {{ES_SHARD, 2}}, {60, 80, 100}, false},

        {5, 0, "satel", {{ES_SATELLITE, 1}, {ES_SATELLITE_PART, 6}}, {380, 400, 420}, true},
        {5, 1, "world5", {{ES_CLOUD_ENEMY, 2}}, {0, 0, 0}, false},
        {5, 2, "world5", {{ES_CLOUD_ENEMY, 1}, {ES_FIGHTER, 3}}, {90, 120, 150}, false},
        {5, 3, "subboss", {{ES_HARRIER, 1}}, {260, 280, 300}, true},
        {5, 4, "world5", {{ES_FIGHTER, 2}}, {60, 80, 100}, false},
        {5, 5, "world5", {{ES_FIGHTER, 1}, {ES_CLOUD_ENEMY, 3}}, {30, 40, 50}, false},
        {5, 6, "world5", {{ES_BLOCK_B, 10}, {ES_FIGHTER, 1}}, {155, 215, 275}, false},
        {5, 7, "world5", {{ES_SPIN, 3}, {ES_CARRIER_ARMOURED, 2}, {ES_CLOUD_ENEMY, 1}, {ES_FIGHTER, 1}},
         {180, 240, 300}, false},

        {6, 0, "world6", {{ES_ZOOMER, 1}, {ES_STARFISH, 1}, {ES_ETHER, 1}}, {90, 115, 140}, false},
        {6, 1, "world6", {{ES_SPIN, 5}, {ES_CARRIER_ARMOURED, 2}, {ES_WOW, 1}}, {240, 320, 400}, false},
        {6, 2, "subboss", {{ES_DEVA, 1}}, {30, 40, 50}, false},
        {6, 3, "world6", {{ES_ETHER, 2}, {ES_WOW, 1}}, {90, 120, 150}, false},
        {6, 4, "freya", {{ES_FREYA_BODY, 1}, {ES_FREYA_RING, kRings}}, {500, 520, 540}, true},
        {6, 5, "world6", {{ES_BLOCK_A, 10}, {ES_WOW, 1}}, {155, 215, 275}, false},
        {6, 6, "world6", {{ES_WOW, 2}, {ES_ETHER, 1}}, {90, 120, 150}, false},
        {6, 7, "world6", {{ES_BUBBLE, 1}, {ES_DFLY, 1}, {ES_CLOUD_ENEMY, 1}}, {60, 80, 100}, false},
        {6, 8, "world6", {{ES_BEE, 1}, {ES_SHARD, 1}, {ES_DRONE, 1}}, {90, 120, 150}, false},
        {6, 9, "world6", {{ES_SPIN, 8}, {ES_CARRIER_ARMOURED, 2}, {ES_ETHER, 1}}, {330, 440, 550}, false},
        {6, 10, "world6", {{ES_BLOCK_A, 10}, {ES_ETHER, 1}}, {155, 215, 275}, false},
        {6, 11, "world6", {{ES_WOW, 1}, {ES_ETHER, 1}}, {60, 80, 100}, false},
    };
    return t;
}

struct SpawnListTest : LevelTest {};

// Counts entities by state over both the live and the pending list, since a level's spawns may
// still wait in the pending list right after the start.
std::map<uint32_t, int> census() {
    std::map<uint32_t, int> m;
    for (ListNode* list : {g_entities, g_entities_pending})
        for (ListNode* it = list; it; it = it->next) ++m[static_cast<Entity*>(it->data)->state];
    return m;
}

}  // namespace

TEST_F(SpawnListTest, EveryLevelAtEveryDifficultyMatchesTheTable) {
    ASSERT_EQ(table().size(), 58u);
    for (int d = 1; d <= 3; ++d) {
        for (const Expected& e : table()) {
            SCOPED_TRACE("world " + std::to_string(e.world) + " node " + std::to_string(e.node) + " d " +
                         std::to_string(d));
            g_difficulty = static_cast<uint8_t>(d);
            // 255 matches no stored screen, so start_level's switch to the level screen runs for
            // every row instead of being skipped as already shown.
            g_screen = 255;
            // The table counts worlds from 1, start_level from 0.
            start_level(e.world - 1, e.node);
            std::map<uint32_t, int> want;
            // The ring marker becomes 2d + 2, for example 6 at difficulty 2.
            for (const auto& k : e.kinds) want[k.first] = k.second == kRings ? 2 * d + 2 : k.second;
            EXPECT_EQ(census(), want);
            EXPECT_EQ(g_level_nodes[e.node].par, e.par[d - 1]);
            EXPECT_EQ(current_music(), e.music);
            EXPECT_EQ(g_boss != nullptr, e.sets_boss);
            EXPECT_EQ(g_frame_fn, screen_level);
            // Clearing after each row keeps one level's spawns out of the next census.
            ent_clear_all();
        }
    }
}

TEST_F(SpawnListTest, LevelsOutsideTheWorldsStartEmptyWithTheLevelMusic) {
    struct Case {
        int world, node;
    } cases[] = {{0, -1}, {0, 8}, {5, 12}, {6, 0}, {200, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.world) + "/" + std::to_string(c.node));
        g_screen = 255;
        worldmap_setup(1);
        // The world and node are written after worldmap_setup, so level_start reads the case's
        // values.
        g_world = static_cast<uint8_t>(c.world);
        g_node = c.node;
        level_start();
        EXPECT_EQ(count_all(), 0);
        EXPECT_EQ(current_music(), "world1");
        for (const LevelNode& n : g_level_nodes) EXPECT_EQ(n.par, 0);
    }
}

TEST_F(SpawnListTest, CarriersOfOwnedWeaponsHoldExtraLives) {
    auto kinds = []() {
        std::multiset<int> k;
        // Reads only the pending list, where the carriers are expected right after start_level.
        for (ListNode* it = g_entities_pending; it; it = it->next) {
            Entity* e = static_cast<Entity*>(it->data);
            if (e->state == ES_SPIN) k.insert(e->powerup_kind);
        }
        return k;
    };
    start_level(0, 1);
    EXPECT_EQ(kinds(), (std::multiset<int>{2, 7}));
    ent_clear_all();
    g_weapon_owned[1] = 1;
    g_screen = 255;
    start_level(0, 1);
    // Owning index 1 turns the kind-2 carrier into kind 9, while the kind-7 carrier is unchanged.
    EXPECT_EQ(kinds(), (std::multiset<int>{9, 7}));
    ent_clear_all();

    for (uint8_t& w : g_weapon_owned) w = 1;
    g_screen = 255;
    start_level(5, 9);
    // World 6 node 9 makes eight carriers. With every weapon owned, five hold 9 while kinds 7 and
    // 8 stay as they are.
    EXPECT_EQ(kinds(), (std::multiset<int>{9, 9, 9, 9, 9, 7, 8, 8}));
}

TEST_F(SpawnListTest, LevelStartResetsTheBossAndTheHudAlsoWhenTheScreenIsShown) {
    start_level(0, 3);
    g_boss_warning = 50;
    g_boss_charging = 1;
    g_hud_weapon_bar_offset = 0;
    g_hud_weapon_bar_state = 1;
    g_spawn_x = 10;
    g_emp_timer = 99;
    g_screen_alpha = g_hud_hull_fade = 1;
    // ent_clear_all empties the lists but leaves g_screen on the level screen, so the next
    // start_level finds it shown.
    ent_clear_all();
    start_level(0, 3);  // the level screen is already shown: the switch does nothing
    // Even with the switch skipped, the level start itself resets the boss, the warning to -2, the
    // HUD, the spawn point, the EMP timer and the fades.
    EXPECT_EQ(g_boss, nullptr);
    EXPECT_EQ(g_boss_warning, -2);
    EXPECT_EQ(g_boss_charging, 0);
    EXPECT_EQ(g_hud_weapon_bar_offset, -40);
    EXPECT_EQ(g_hud_weapon_bar_state, 0);
    EXPECT_EQ(g_spawn_x, 320);
    EXPECT_EQ(g_emp_timer, 0);
    EXPECT_EQ(g_screen_alpha, 0);
    EXPECT_EQ(g_hud_hull_fade, 0);
    // World 1 node 3's spawn list makes two drones, so the spawns ran again too.
    EXPECT_EQ(count_state(ES_DRONE), 2);
}

// The world map: the level nodes of the current world, the map ship and the map screen.
#pragma once
#include <cstdint>

enum LevelNodeFlags : uint32_t {
    NODE_PRESENT = 0x1,
    NODE_COMPLETED = 0x2,
    NODE_BOSS = 0x4,
    NODE_SUBBOSS = 0x8,
    NODE_RANK1 = 0x10,
    NODE_RANK2 = 0x20,
    NODE_RANK3 = 0x40,
    NODE_RANK4 = 0x80,
    NODE_RANK5 = 0x100,
    NODE_BONUS = 0x200,
    NODE_ENTRY = 0x400,
};

// Any of the rank locks.
constexpr uint32_t NODE_RANK_ANY = NODE_RANK1 | NODE_RANK2 | NODE_RANK3 | NODE_RANK4 | NODE_RANK5;

struct LevelNode {
    float x = 0, y = 0;
    uint32_t flags = 0;   // LevelNodeFlags
    int32_t par = 0;      // par time in seconds, summed by the level's spawners
    uint8_t links[12] = {};
    uint8_t reachable = 0;
};

extern LevelNode g_level_nodes[12];

// The map ship: where the icon is, where it flies, its heading and the heading it turns to.
extern float g_map_ship_x, g_map_ship_y;
extern float g_map_ship_target_x, g_map_ship_target_y;
extern float g_map_ship_heading, g_map_ship_target_heading;

// Sets up the node table of g_world; full also clears the completed flags and the current node.
void worldmap_setup(int32_t full);
// The rank a lock node needs (its highest lock bit), 0 for a node without a lock.
int32_t worldmap_required_rank(uint32_t flags);
// Draws the ship and, on a tick, flies it towards its target node (only while the panel is shown).
void worldmap_ship_update();
// The map's background, the side panel (or the arcade bars) with the run's score, lives and rank.
void draw_world_map();

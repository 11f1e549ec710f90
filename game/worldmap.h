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

struct LevelNode {
    float x = 0, y = 0;
    uint32_t flags = 0;   // LevelNodeFlags
    int32_t par = 0;      // par time in seconds, summed by the level's spawners
    uint8_t links[12] = {};
    uint8_t reachable = 0;
};

extern LevelNode g_level_nodes[12];

// Sets up the node table of g_world; full also clears the completed flags and the current node.
void worldmap_setup(int32_t full);

// Stand-in for the world map: an empty node table and an empty screen.
#include "game/game.h"
#include "game/screen.h"
#include "game/worldmap.h"

LevelNode g_level_nodes[12];

void worldmap_setup(int32_t full) {
    for (LevelNode& n : g_level_nodes) {
        uint32_t keep = full ? 0 : (n.flags & NODE_COMPLETED);
        n = LevelNode{};
        n.flags = keep;
    }
    if (full) g_node = g_node_target = -1;
}

void screen_world_map() {}

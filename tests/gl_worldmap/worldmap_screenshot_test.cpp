// The world map of each world as drawn: background, side panel with score, lives, continues and
// rank, lit and locked nodes with their paths and the ship on its way; and the arcade layout.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "support/level_fixture.h"
#include "support/support.h"

namespace {

struct MapShots : LevelTest {
    void SetUp() override {
        LevelTest::SetUp();
        gui_free_all();
        gui_reset();
    }
    void TearDown() override {
        gui_free_all();
        LevelTest::TearDown();
    }
    static void tick() {
        g_timer_tick = 1;
        frame_begin();
        g_frame_fn();
        frame_end();
    }
    // The map of world w with the nodes given completed, the panel fully shown, the ship
    // flown `flight` ticks towards `target`; read back before the flip.
    static Image map_of(int w, std::initializer_list<int> completed, int target, int flight) {
        g_screen = 255;
        g_world = static_cast<uint8_t>(w);
        worldmap_setup(1);
        for (int n : completed) g_level_nodes[n].flags |= NODE_COMPLETED;
        g_menu_state = MENU_NONE;
        g_menu_request = MENU_WORLD_MAP;
        g_menu_fade = 0;
        game_set_screen(SCREEN_WORLD_MAP);
        for (int i = 0; i < 40 && (g_menu_request != MENU_NONE || g_menu_fade < 100); ++i) tick();
        EXPECT_EQ(g_menu_state, MENU_WORLD_MAP);
        g_node_target = target;
        for (int i = 0; i < flight; ++i) tick();
        g_phase = 0;  // the ship's blink at its brightest
        // The map screen does not clear: what an earlier frame or test left shows as magenta.
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
        g_timer_tick = 1;
        frame_begin();
        g_frame_fn();
        Image img = read_back_buffer();
        frame_end();
        return img;
    }
    static int brightness(const Image& img, int x, int y) {
        const uint8_t* p = img.at(x, y);
        return p[0] + p[1] + p[2];
    }
    static std::string rgb(const Image& img, int x, int y) {
        const uint8_t* p = img.at(x, y);
        char buf[48];
        std::snprintf(buf, sizeof buf, "(%d,%d): %d %d %d", x, y, p[0], p[1], p[2]);
        return buf;
    }
};

struct MapShot {
    int world;
    std::initializer_list<int> completed;
    int target;  // an open node
    int locked;  // the world's final node, shut at the start
};

// The symbol at a node's centre: green completed, red open (ordinary), black locked.
void expect_symbol(const Image& img, const LevelNode& n, char colour) {
    int x = static_cast<int>(n.x), y = static_cast<int>(n.y);
    const uint8_t* p = img.at(x, y);
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%d,%d): %d %d %d", x, y, p[0], p[1], p[2]);
    switch (colour) {
        case 'g':
            EXPECT_GT(p[1], 150) << buf;
            EXPECT_LT(p[0], 100) << buf;
            break;
        case 'r':
            EXPECT_GT(p[0], 150) << buf;
            EXPECT_LT(p[1], 100) << buf;
            break;
        default:
            EXPECT_LT(p[0] + p[1] + p[2], 90) << buf;
            break;
    }
}

}  // namespace

TEST_F(MapShots, EachWorldsMapWithItsPanelNodesAndShip) {
    // Each world with its entry level completed and the ship on its way to an open node.
    const MapShot shots[] = {{0, {6}, 4, 0}, {1, {9}, 7, 0}, {2, {9}, 7, 1},
                             {3, {9}, 7, 0}, {4, {1}, 4, 0}, {5, {11}, 6, 4}};
    for (const MapShot& s : shots) {
        SCOPED_TRACE("world " + std::to_string(s.world + 1));
        g_score = 12345 * (s.world + 1);
        g_lives = 3;
        g_continues = 2;
        g_rank = s.world % 6;
        Image img = map_of(s.world, s.completed, s.target, 20);
        write_png(artifact_path("worldmap_world" + std::to_string(s.world + 1) + ".png"), img);
        // The side panel darkens the map beside its texts and buttons.
        EXPECT_LT(brightness(img, 475, 300), 130) << rgb(img, 475, 300);
        EXPECT_LT(brightness(img, 475, 20), 130) << rgb(img, 475, 20);
        expect_symbol(img, g_level_nodes[*s.completed.begin()], 'g');
        expect_symbol(img, g_level_nodes[s.target], 'r');
        expect_symbol(img, g_level_nodes[s.locked], 'k');
        // The ship is on its way and drawn where it is.
        EXPECT_EQ(g_ship_arrived, 0);
        EXPECT_GT(brightness(img, static_cast<int>(g_map_ship_x), static_cast<int>(g_map_ship_y)), 300)
            << rgb(img, static_cast<int>(g_map_ship_x), static_cast<int>(g_map_ship_y));
    }
}

TEST_F(MapShots, ArcadeMapIsShiftedWithBarsAndNoSidePanel) {
    g_cfg_arcade_mode = 1;
    g_score = 4200;
    g_lives = 5;
    g_rank = 2;
    Image img = map_of(0, {6}, 4, 20);
    write_png(artifact_path("worldmap_arcade.png"), img);
    // The top and bottom bars are dark, the map beside them is not covered by a panel.
    EXPECT_LT(brightness(img, 20, 50), 130) << rgb(img, 20, 50);
    EXPECT_LT(brightness(img, 20, 470), 130) << rgb(img, 20, 470);
    // Everything moves 170 right; a completed level is shut in arcade mode, the next one open.
    EXPECT_EQ(g_level_nodes[6].x, 55 + 170);
    expect_symbol(img, g_level_nodes[6], 'k');
    expect_symbol(img, g_level_nodes[4], 'r');
    EXPECT_GT(brightness(img, static_cast<int>(g_map_ship_x), static_cast<int>(g_map_ship_y)), 300)
        << rgb(img, static_cast<int>(g_map_ship_x), static_cast<int>(g_map_ship_y));
}

TEST_F(MapShots, AWorldPastTheLastDrawsNoBackgroundAndNoNodes) {
    // A damaged saved game can name world 7 or more: no picture or table is read past its end.
    for (int w : {6, 255}) {
        SCOPED_TRACE(w);
        Image img = map_of(w, {}, -1, 2);
        EXPECT_EQ(g_level_nodes[0].flags, 0u);
        // Nothing was drawn left of the panel but the ship: the frame's own magenta shows.
        for (int y = 20; y < 450; y += 43)
            for (int x = 20; x < 460; x += 44) {
                if (std::fabs(x - g_map_ship_x) < 30 && std::fabs(y - g_map_ship_y) < 30) continue;
                const uint8_t* p = img.at(x, y);
                EXPECT_TRUE(p[0] == 255 && p[1] == 0 && p[2] == 255) << rgb(img, x, y);
            }
    }
}

// The world map: the node table of each world, the map ship's flight and the map screen.
#include <GL/gl.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/font.h"
#include "engine/res.h"
#include "engine/settings.h"
#include "entities/ent.h"
#include "game/game.h"
#include "game/hud.h"
#include "game/screen.h"
#include "game/worldmap.h"
#include "menu/gui.h"

// Twelve slots match the largest world table (kWorld6). Worlds with fewer nodes leave the
// remaining slots in their reset state.
LevelNode g_level_nodes[12];
float g_map_ship_x = 0, g_map_ship_y = 0;
float g_map_ship_target_x = 0, g_map_ship_target_y = 0;
// Headings are in radians, kept in [0, kTurn) by reduce.
float g_map_ship_heading = 0, g_map_ship_target_heading = 0;

namespace {

constexpr float kTurn = 6.283184f;
constexpr float kPi = 3.141592653589793f;
// The map moves right by this much when the arcade layout has no side panel.
constexpr float kArcadeShift = 170;

// One node as the world's table lists it; links end at the first -1.
struct NodeDef {
    // x and y are map coordinates before the arcade shift; links are indices into the same world's
    // table.
    float x, y;
    uint32_t flags;
    int8_t links[4];
};

constexpr uint32_t P = NODE_PRESENT;

const NodeDef kWorld1[] = {
    {400, 100, P | NODE_BOSS, {1, 3, 5, -1}},
    {185, 150, P | NODE_BONUS, {0, 2, -1, -1}},
    {75, 215, P | NODE_RANK2, {1, 4, -1, -1}},
    {261, 216, P, {0, 4, -1, -1}},
    {148, 296, P, {2, 3, 6, 7}},
    {347, 301, P | NODE_SUBBOSS, {0, 7, -1, -1}},
    {55, 374, P | NODE_ENTRY, {4, -1, -1, -1}},
    {236, 385, P | NODE_RANK1, {4, 5, -1, -1}},
};

const NodeDef kWorld2[] = {
    {188, 84, P | NODE_BOSS, {1, 2, -1, -1}},
    {318, 89, P, {0, 5, -1, -1}},
    {70, 107, P | NODE_BONUS, {0, 3, -1, -1}},
    {299, 160, P | NODE_SUBBOSS, {2, 4, -1, -1}},
    {393, 182, P | NODE_RANK4, {3, 6, -1, -1}},
    {151, 187, P, {1, 7, -1, -1}},
    {65, 270, P | NODE_BONUS, {4, 8, -1, -1}},
    {304, 282, P, {5, 9, -1, -1}},
    {396, 357, P | NODE_RANK2, {6, 9, -1, -1}},
    {219, 409, P | NODE_ENTRY, {6, 7, 8, -1}},
};

const NodeDef kWorld3[] = {
    {100, 84, P | NODE_BONUS, {1, 3, -1, -1}},
    {240, 84, P | NODE_BOSS, {0, 2, 4, -1}},
    {386, 84, P | NODE_BONUS, {1, 5, -1, -1}},
    {100, 184, P | NODE_SUBBOSS, {0, 6, -1, -1}},
    {240, 184, P, {1, 7, -1, -1}},
    {386, 184, P, {2, 8, -1, -1}},
    {100, 304, P | NODE_RANK4, {3, 7, -1, -1}},
    {240, 304, P, {4, 6, 8, 9}},
    {386, 304, P | NODE_RANK3, {5, 7, -1, -1}},
    {240, 430, P | NODE_ENTRY, {7, -1, -1, -1}},
};

const NodeDef kWorld4[] = {
    {237, 103, P | NODE_BOSS, {1, 2, 3, -1}},
    {56, 175, P | NODE_BONUS, {0, 6, -1, -1}},
    {237, 175, P, {0, 4, -1, -1}},
    {422, 175, P | NODE_BONUS, {0, 8, -1, -1}},
    {155, 247, P | NODE_SUBBOSS, {2, 5, -1, -1}},
    {346, 247, P, {4, 7, -1, -1}},
    {56, 329, P | NODE_RANK4, {1, 7, -1, -1}},
    {237, 329, P, {5, 6, 8, 9}},
    {422, 329, P | NODE_RANK5, {3, 7, -1, -1}},
    {237, 420, P | NODE_ENTRY, {7, -1, -1, -1}},
};

const NodeDef kWorld5[] = {
    {403, 90, P | NODE_BOSS, {2, 3, -1, -1}},
    {40, 178, P | NODE_ENTRY, {4, -1, -1, -1}},
    {271, 224, P, {0, 5, -1, -1}},
    {403, 258, P | NODE_SUBBOSS, {0, 7, -1, -1}},
    {100, 308, P, {1, 5, -1, -1}},
    {151, 372, P, {4, 6, -1, -1}},
    {242, 415, P | NODE_RANK4, {5, 7, -1, -1}},
    {403, 418, P | NODE_BONUS, {3, 6, -1, -1}},
};

const NodeDef kWorld6[] = {
    {248, 111, P, {3, 6, -1, -1}},
    {197, 200, P | NODE_BONUS, {2, 4, -1, -1}},
    {288, 200, P | NODE_SUBBOSS, {1, 8, -1, -1}},
    {88, 250, P, {0, 7, -1, -1}},
    {246, 250, P | NODE_BOSS, {1, 5, -1, -1}},
    {339, 250, P | NODE_RANK5, {4, 6, -1, -1}},
    {414, 250, P, {0, 11, -1, -1}},
    {203, 288, P, {3, 8, -1, -1}},
    {290, 288, P, {2, 7, -1, -1}},
    {412, 332, P | NODE_BONUS, {10, -1, -1, -1}},
    {356, 394, P | NODE_RANK5, {9, 11, -1, -1}},
    {244, 411, P | NODE_ENTRY, {6, 10, -1, -1}},
};

struct WorldDef {
    const NodeDef* nodes;
    int32_t count;
};

// The count is taken from the array size, so a node added to a table is counted automatically. No
// table may exceed the 12 slots of g_level_nodes.
template <int32_t N>
constexpr WorldDef world(const NodeDef (&nodes)[N]) {
    return {nodes, N};
}

const WorldDef kWorlds[6] = {world(kWorld1), world(kWorld2), world(kWorld3),
                             world(kWorld4), world(kWorld5), world(kWorld6)};

float arcade_shift() { return g_cfg_arcade_mode ? kArcadeShift : 0.0f; }

float reduce(float a) {
    if (!std::isfinite(a)) return 0.0f;
    // Non-finite angles become 0. Otherwise the angle is wrapped into [0, kTurn).
    a = std::fmod(a, kTurn);
    if (a < 0) a += kTurn;
    // Adding kTurn to a tiny negative remainder can round up to exactly kTurn, so this second
    // check keeps the result below a full turn.
    if (a >= kTurn) a -= kTurn;
    return a;
}

// The steering rule with k = 5: a fifth of the short way a tick.
void turn_ship() {
    float t = g_map_ship_target_heading = reduce(g_map_ship_target_heading);
    float& h = g_map_ship_heading;
    h = reduce(h);
    // a is the direct difference and b the way round through 0. For h = 0.2 and t = 6.0, a = 5.8
    // and b ≈ 0.483, so h drops by about 0.097 toward 0 and is wrapped on the next call. When a
    // equals b exactly, half a turn apart, the heading does not move.
    float a = std::fabs(h - t);
    float b = kTurn - a;
    if (b < a) {
        if (h > t) h += b / 5;
        if (h < t) h -= b / 5;
    } else if (a < b) {
        if (h > t) h -= a / 5;
        if (h < t) h += a / 5;
    }
}

bool valid_node(int32_t n) { return n >= 0 && n < 12; }

void draw_ship() {
    Animation* player = res_slot_get(&g_slot_player);
    const AnimationFrame* f = hud_frame(player, 0);
    if (!g_gl_ready || !f) return;
    // The ship blinks with |cos(10·g_phase)|, scaled by the menu alpha.
    glColor4f(1, 1, 1, std::fabs(std::cos(10 * g_phase)) * g_menu_alpha);
    float w = static_cast<float>(f->width), h = static_cast<float>(f->height);
    glPushMatrix();
    glTranslatef(g_map_ship_x, g_map_ship_y, -1.01f);
    // The heading is converted from radians to degrees for glRotatef, and the quad is centred on
    // the ship's position.
    glRotatef(g_map_ship_heading / kPi * 180, 0, 0, 1);
    hud_frame_quad(f, -w / 2, -h / 2, w / 2, h / 2);
    glPopMatrix();
}

// The rank colour; a rank outside 0..5 keeps the colour set last.
void rank_colour() {
    float a = g_menu_alpha, h = g_menu_alpha_half;
    static const float kRgb[6][3] = {{-1, -1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}};
    if (g_rank < 0 || g_rank > 5) return;
    const float* c = kRgb[g_rank];
    // Negative table entries take the half alpha. For example, rank 1 gives (h, h, 1).
    glColor4f(c[0] < 0 ? h : c[0], c[1] < 0 ? h : c[1], c[2] < 0 ? h : c[2], a);
}

void draw_rank_badge(Font* font, float cx, float y) {
    const AnimationFrame* f = hud_frame(res_slot_get(&g_slot_gui_wbo), 7);
    // The colour is set even when the frame is missing; in that case, nothing is drawn.
    rank_colour();
    if (!f) return;
    float w = static_cast<float>(f->width), h = static_cast<float>(f->height);
    hud_frame_quad(f, cx - w / 2, y, cx + w / 2, y + h);
    // Rank 0 prints F and rank 5 prints A.
    font_print(font, cx, y + static_cast<float>(f->height / 2), 1, FONT_CENTER | FONT_VCENTER, "%c",
               'F' - g_rank);
}

}  // namespace

void worldmap_setup(int32_t full) {
    for (LevelNode& n : g_level_nodes) {
        uint8_t reachable = n.reachable;
        // A full setup also clears completion; a partial one keeps NODE_COMPLETED. Reachability
        // survives both.
        uint32_t keep = full ? 0 : (n.flags & NODE_COMPLETED);
        n = LevelNode{};
        n.flags = keep;
        n.reachable = reachable;
    }
    // Only a full setup resets the current node and the target, which parks the ship at its start.
    if (full) g_node_target = g_node = -1;
    // A world index past the tables (a damaged saved game) leaves the map empty.
    if (g_world > 5) return;
    const WorldDef& w = kWorlds[g_world];
    for (int32_t i = 0; i < w.count; ++i) {
        const NodeDef& d = w.nodes[i];
        LevelNode& n = g_level_nodes[i];
        n.x = d.x + arcade_shift();
        n.y = d.y;
        n.flags |= d.flags;
        for (int8_t j : d.links)
            if (j >= 0) n.links[j] = 1;
    }
}

int32_t worldmap_required_rank(uint32_t flags) {
    // The highest rank flag wins, relying on NODE_RANK1..5 being consecutive bits. NODE_RANK3
    // alone gives 3; no rank flag gives 0.
    for (int32_t r = 5; r >= 1; --r)
        if (flags & (NODE_RANK1 << (r - 1))) return r;
    return 0;
}

void worldmap_ship_update() {
    // The ship is only drawn and moved while the world map menu is the menu state.
    if (g_menu_state != MENU_WORLD_MAP) return;
    draw_ship();
    if (!valid_node(g_node_target)) {
        // No target: the ship stands at its start.
        g_node_target = -1;
        g_map_ship_heading = g_map_ship_target_heading = 0;
        g_map_ship_x = g_map_ship_target_x = 20 + arcade_shift();
        g_map_ship_y = g_map_ship_target_y = 420;
    } else {
        g_map_ship_target_x = g_level_nodes[g_node_target].x;
        g_map_ship_target_y = g_level_nodes[g_node_target].y;
        if (g_node_target == g_node) g_map_ship_target_heading = 0;
    }
    if (!g_tick) return;
    // On a tick, this heading replaces the one set above. A quarter turn is added to the angle
    // toward the target.
    if (g_node_target != g_node)
        g_map_ship_target_heading =
            math_angle(g_map_ship_x, g_map_ship_target_x, g_map_ship_y, g_map_ship_target_y) + 1.570796f;
    else
        g_map_ship_target_heading = 0;
    turn_ship();
    // Each tick covers a twentieth of the remaining gap: 100 pixels away becomes 95.
    g_map_ship_x += (g_map_ship_target_x - g_map_ship_x) / 20;
    g_map_ship_y += (g_map_ship_target_y - g_map_ship_y) / 20;
    // Arrival needs both axes within 2 pixels. Until then g_node keeps the node being left, and
    // g_ship_arrived stays 0.
    if (std::fabs(g_map_ship_target_x - g_map_ship_x) < 2 && std::fabs(g_map_ship_target_y - g_map_ship_y) < 2) {
        g_node = g_node_target;
        g_ship_arrived = 1;
    } else {
        g_ship_arrived = 0;
    }
}

void draw_world_map() {
    if (!g_gl_ready) return;
    bool arcade = g_cfg_arcade_mode != 0;
    // The background is only drawn for a valid world index.
    if (g_world <= 5) {
        const AnimationFrame* bg = hud_frame(res_slot_get(&g_slot_world_bg[g_world]), 0);
        glDisable(GL_BLEND);
        glColor4f(1, 1, 1, 1);
        if (arcade)
            hud_frame_quad(bg, 0, 0, 810, 480);
        else
            hud_frame_quad(bg, -170, 0, 640, 480);
        glEnable(GL_BLEND);
    }
    glColor4f(0, 0, 0, g_menu_fade / 130);
    Font* font = res_slot_get(&g_slot_font1);
    // At g_menu_alpha 1 the panels sit in place; at 0 they have slid 170 pixels off the right
    // edge, or off the top and bottom in arcade mode.
    float slide = 170 * (1 - g_menu_alpha);
    if (!arcade) {
        hud_plain_quad(470 + slide, 0, 640 + slide, 455);
        hud_plain_quad(0, 455, 640, 480);
        if (g_menu_state == MENU_WORLD_MAP) {
            glColor4f(1, 1, 1, g_menu_alpha);
            font_print(font, 555, 160, 1, FONT_CENTER, "%s", "SCORE");
            font_print(font, 555, 230, 1, FONT_CENTER, "%s", "LIVES");
            font_print(font, 555, 300, 1, FONT_CENTER, "%s", "CONTINUE");
            font_print(font, 555, 370, 1, FONT_CENTER, "%s", "RANK");
            glColor4f(g_menu_alpha_half, 1, g_menu_alpha_half, g_menu_alpha);
            font_print(font, 555, 180, 1, FONT_CENTER, "%08d", g_score);
            font_print(font, 555, 250, 1, FONT_CENTER, "%02d", g_lives);
            font_print(font, 555, 320, 1, FONT_CENTER, "%d", g_continues);
        }
        draw_rank_badge(font, 555, 390);
        return;
    }
    hud_plain_quad(0, 455 + slide, 640, 480 + slide);
    hud_plain_quad(0, -slide, 640, 55 - slide);
    glColor4f(1, 1, 1, g_menu_alpha);
    font_print(font, 100, 10, 1, FONT_CENTER, "%s", "SCORE");
    font_print(font, 540, 10, 1, FONT_CENTER, "%s", "LIVES");
    font_print(font, 320, 5, 1, FONT_CENTER, "%s", "RANK");
    glColor4f(0.5f, 1, 0.5f, g_menu_alpha);
    font_print(font, 100, 30, 1, FONT_CENTER, "%08d", g_score);
    font_print(font, 540, 30, 1, FONT_CENTER, "%02d", g_lives);
    draw_rank_badge(font, 320, 25);
}

void screen_world_map() {
    draw_world_map();
    ent_process_all(g_tick);
    gui_update(g_tick);
    worldmap_ship_update();
    if (g_tick) ent_cache_one();
    if (g_frame_fn == screen_world_map) draw_pointer();
    // Map controls only run on ticks and only while g_frame_fn is still this screen.
    if (!g_tick && g_frame_fn != screen_level && g_frame_fn != screen_tutorial) return;
    if (g_frame_fn == screen_world_map) menu_screen_controls();
}

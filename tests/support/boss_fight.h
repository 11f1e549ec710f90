// Boss fights under test: a headless arena (synthetic sprites, a stand-in ship kept whole, the
// one-second event every 60 ticks) that watches a boss and its parts tick by tick, and a pilot
// that flies the real level screen against a boss until the fight is over.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/ctl.h"
#include "entities/ent.h"
#include "entities/flash.h"
#include "game/game.h"
#include "game/spawn.h"
#include "game/worldmap.h"
#include "support/ent_world.h"

namespace bossfight {

constexpr float kQ = 1.570796f;
constexpr float kTurn = 6.283184f;

// Angle difference reduced into (-pi, pi].
inline float angle_diff(float a, float b) {
    float d = std::fmod(a - b, kTurn);
    if (d > kTurn / 2) d -= kTurn;
    if (d <= -kTurn / 2) d += kTurn;
    return d;
}

inline std::vector<Entity*> all_entities() {
    std::vector<Entity*> v;
    for (ListNode* list : {g_entities, g_entities_pending})
        for (ListNode* n = list; n; n = n->next) v.push_back(static_cast<Entity*>(n->data));
    return v;
}

inline std::vector<Entity*> with_state(uint32_t state) {
    std::vector<Entity*> v;
    for (Entity* e : all_entities())
        if (e->state == state && !(e->flags & EF_DEAD)) v.push_back(e);
    return v;
}

inline int count_state(uint32_t state) { return static_cast<int>(with_state(state).size()); }

// Flash texts now shown with exactly this text.
inline int flash_count(const char* text) {
    int n = 0;
    for (ListNode* it = g_flash_texts; it; it = it->next)
        if (std::strcmp(static_cast<FlashText*>(it->data)->text, text) == 0) ++n;
    return n;
}

// Tells, tick by tick, when an entity fired: its charge was full at the end of the last tick and
// either the same weapon's charge dropped (ent_fire spent it) or the entity went back to weapon 7
// (the fights return to it only once a charged weapon has fired; taking up a charged weapon from
// a full weapon 7 is no fire).
struct FireWatch {
    Entity* e = nullptr;
    int32_t charge = 0, reload = 0;
    uint8_t weapon = 0;
    explicit FireWatch(Entity* who = nullptr) : e(who) { take(); }
    void take() {
        if (!e) return;
        charge = e->charge;
        reload = e->reload;
        weapon = e->weapon;
    }
    // Call once after each tick; the weapon that fired, or 0.
    uint8_t fired() {
        if (!e || !entw::listed(e)) return 0;
        uint8_t w = 0;
        bool full = weapon != 0 && reload > 0 && charge == reload;
        if (full && e->weapon == weapon && e->charge < charge) w = weapon;
        if (full && e->weapon == 7 && weapon != 7) w = weapon;
        take();
        return w;
    }
};

// The headless arena: the entity world with synthetic sprites, a stand-in ship at a fixed
// point that nothing hits, node 0 current for the par time, and the second
// turning every 60 ticks.
struct BossArena : testing::Test {
    int tick = 0;
    float ship_x = 80, ship_y = 60;

    void SetUp() override {
        entw::reset_world();
        srand(4321);
        g_boss = nullptr;
        g_player = nullptr;
        g_boss_charging = 0;
        g_boss_warning = -2;
        g_second = 0;
        g_node = 0;
        g_level_nodes[0].par = 0;
        g_cfg_enemy_weapon_sfx = 0;
        g_cfg_player_weapon_sfx = 0;
        g_emp_timer = 0;
        flash_clear_all();
    }
    void TearDown() override {
        ent_clear_all();
        flash_clear_all();
        g_second = 0;
        g_node = -1;
        g_boss_charging = 0;
    }
    // The stand-in ship touches nothing, so the fight runs its cycle undisturbed.
    void ship() {
        Entity* s = entw::body(g_slot_player, ship_x, ship_y, 32, 32,
                               EF_PLAYER_SIDE | EF_DESTRUCTIBLE | EF_NO_COLLISION, 100, 100);
        s->state = ES_PLAYER_SHIP;
        g_player = s;
    }
    void lose_ship() {
        if (g_player) ent_destroy(g_player);
        g_player = nullptr;
    }
    // One frame with a tick, as the level screen runs it.
    void step() {
        if (g_player) {
            g_player->hull = g_player->shown_hull = 100;
            g_player->shield = g_player->shown_shield = 100;
            g_player->x = ship_x;
            g_player->y = ship_y;
            g_player->vx = g_player->vy = 0;
        }
        g_second = tick % 60 == 0;
        ent_merge_pending();
        ent_process_all(1);
        flash_draw(1);
        g_second = 0;
        ++tick;
    }
};

// ---- The fight on the real level screen ----

// One boss or sub-boss level: where it is, what the run owns there, and how its parts end.
struct FightLevel {
    const char* name;
    int world, node;       // 0-based world, node of the world map
    bool world_boss;       // the world's boss: world complete at the end
    uint8_t weapons;       // bit i: weapon i + 1 owned by a run that has come this far
    uint32_t parts[2];     // states of the boss's parts (0: none); aimed at before the boss
    int32_t part_score;    // what a part left when its boss dies is worth at its end
    int spare_parts;       // parts the pilot leaves standing, so that they burn out at the end
};

// Flies the ship for the test: made whole before every frame, facing the nearest target and
// holding a distance to it, firing every frame and taking the next owned weapon every 10
// seconds. Targets: the parts down to the spare ones, then the boss, and once the boss is gone
// whatever hostile is left but the parts, which burn out by themselves.
struct Pilot {
    const FightLevel* level = nullptr;
    int weapon_index = 0;
    int waiting = 0;  // frames spent in the respawn menu

    bool is_part(const Entity* e) const {
        return e->state != 0 && (e->state == level->parts[0] || e->state == level->parts[1]);
    }
    int parts_left() const {
        int n = 0;
        for (ListNode* it = g_entities; it; it = it->next) n += is_part(static_cast<Entity*>(it->data));
        return n;
    }
    Entity* target() const {
        Entity* best = nullptr;
        float best_d = 0;
        bool best_part = false;
        const bool spare = parts_left() <= level->spare_parts;
        for (ListNode* n = g_entities; n; n = n->next) {
            Entity* e = static_cast<Entity*>(n->data);
            if ((e->flags & EF_DEAD) || (e->flags & EF_PROJECTILE)) continue;
            if (!(e->flags & EF_HOSTILE_SIDE) || !(e->flags & EF_DESTRUCTIBLE)) continue;
            if (e->state == ES_SHIELD_ORB || e->state == ES_PICKUP) continue;
            bool part = is_part(e);
            if (g_boss && !part && e != g_boss) continue;  // minions wait for the end
            if ((!g_boss || spare) && part) continue;
            float d = ent_distance(g_player, e);
            // A part before the boss; among equals the nearest.
            if (!best || (part && !best_part) || (part == best_part && d < best_d)) {
                best = e;
                best_d = d;
                best_part = part;
            }
        }
        return best;
    }
    // The controls for this frame.
    std::vector<int> fly(int frame) {
        std::vector<int> held;
        if (!g_player) {
            // The respawn menu: the cursor moved 150 up first (a boss may stand at the default
            // spot in the middle), then the ship taken as soon as the menu lets us.
            ++waiting;
            if (waiting <= 30) return {CTL_ACTION, CTL_UP};
            return {CTL_ACTION};
        }
        waiting = 0;
        g_player->hull = g_player->shown_hull = 100;
        g_player->shield = g_player->shown_shield = 100;
        held.push_back(CTL_ACTION);
        if (frame % 600 == 0) {
            for (int i = 0; i < 6; ++i) {
                weapon_index = (weapon_index + 1) % 6;
                if (level->weapons & (1u << weapon_index)) break;
            }
            held.push_back(CTL_WEAPON1 + weapon_index);
        }
        Entity* t = target();
        if (!t) return held;
        // Led by the target's velocity over the shot's flight (shots make about 4.5 a tick).
        float d = ent_distance(g_player, t);
        float lead = d / 4.5f;
        float aim = ent_angle_to_point(g_player, t->x + t->vx * lead, t->y + t->vy * lead) + kQ;
        // Aimed at once: the ship's own easing lags behind anything that circles it closely.
        g_player->angle = g_player->target_angle = g_player->angle + angle_diff(aim, g_player->angle);
        // Closer to a minion than to a boss, which rams.
        float far = t == g_boss ? 220.0f : 120.0f, near = t == g_boss ? 140.0f : 60.0f;
        if (d > far) held.push_back(CTL_UP);
        else if (d < near) held.push_back(CTL_DOWN);
        return held;
    }
};

}  // namespace bossfight

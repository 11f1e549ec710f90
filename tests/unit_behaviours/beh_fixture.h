// Shared set-up of the weapon and behaviour tests: the headless entity world with every sprite a
// behaviour draws from, a fixed seed, and helpers that find what a step created.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "engine/engine.h"
#include "engine/res.h"
#include "engine/settings.h"
#include "entities/ent.h"
#include "game/game.h"
#include "support/ent_world.h"

namespace behtest {

using namespace entw;

constexpr float kQ = 1.570796f;
constexpr float kPi = 3.141592653589793f;

inline void fill_extra_slots() {
    Animation** extra[] = {&g_slot_cloudb, &g_slot_endingp};
    for (Animation** s : extra)
        if (!*s) *s = make_anim("extra", 64, 64, true);
}

inline std::vector<Entity*> all_entities() {
    std::vector<Entity*> v;
    for (ListNode* list : {g_entities, g_entities_pending})
        for (ListNode* n = list; n; n = n->next) v.push_back(static_cast<Entity*>(n->data));
    return v;
}

// Records the entities that exist now; made() gives those created since.
struct Snapshot {
    std::set<Entity*> before;
    Snapshot() {
        for (Entity* e : all_entities()) before.insert(e);
    }
    std::vector<Entity*> made() const {
        std::vector<Entity*> v;
        for (Entity* e : all_entities())
            if (!before.count(e)) v.push_back(e);
        return v;
    }
};

// Angle difference reduced into (-pi, pi].
inline float angle_diff(float a, float b) {
    float d = std::fmod(a - b, 6.283184f);
    if (d > kPi) d -= 6.283184f;
    if (d <= -kPi) d += 6.283184f;
    return d;
}

struct BehTest : testing::Test {
    void SetUp() override {
        reset_world();
        fill_extra_slots();
        srand(1234);
        g_emp_timer = 0;
        g_boss = nullptr;
        g_player = nullptr;
        g_boss_charging = 0;
        g_cfg_player_weapon_sfx = 0;
        g_cfg_enemy_weapon_sfx = 0;
        g_phase = 0;
        g_weapon_reload[0] = 10;
        g_weapon_reload[1] = 20;
        g_weapon_reload[2] = 60;
        g_weapon_reload[3] = 90;
        g_weapon_reload[4] = 120;
        g_weapon_reload[5] = 120;
    }
    void TearDown() override {
        ent_clear_all();
        g_emp_timer = 0;
        g_fade_alpha = 0;
    }
    static Entity* ship(float x, float y) {
        Entity* s = body(g_slot_player, x, y, 32, 32, EF_PLAYER_SIDE | EF_DESTRUCTIBLE, 100, 100);
        s->state = ES_PLAYER_SHIP;
        g_player = s;
        return s;
    }
    static Entity* enemy(float x, float y, uint32_t state, uint32_t w = 64, uint32_t h = 64) {
        Entity* e = body(g_enemy_slots[1], x, y, w, h, EF_HOSTILE_SIDE | EF_DESTRUCTIBLE | EF_HOSTILE_UNIT, 100);
        e->state = state;
        e->life = e->life_total = -1;
        return e;
    }
    // One frame with a tick, as the level screen runs it.
    static void frame() {
        ent_merge_pending();
        ent_process_all(1);
    }
    static int count_if_state(uint32_t state) {
        int n = 0;
        for (Entity* e : all_entities()) n += e->state == state;
        return n;
    }
};

}  // namespace behtest

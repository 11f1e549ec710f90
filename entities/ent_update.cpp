// The per-tick update of one entity: animation, behaviour, trail, motion, charge, lifetime,
// displayed gauges, death with its effects, and removal with its consequences; the ship's return.
#include <cmath>

#include "engine/engine.h"
#include "engine/res.h"
#include "engine/settings.h"
#include "engine/snd.h"
#include "entities/ent_internal.h"
#include "entities/flash.h"
#include "game/game.h"
#include "game/spawn.h"

namespace {

float rand_angle() { return math_rand(628) / 100.0f; }

// Falls back to the shared dummy entity so callers never check for null.
Entity* piece(uint8_t pending) {
    Entity* p = ent_create_particle(nullptr, pending);
    return p ? p : &g_dummy_entity;
}

void set_piece(Entity* p, float x, float y, uint32_t w, uint32_t h, float dir, float speed, int32_t life,
               Animation* anim, uint32_t flags) {
    p->width = w;
    p->height = h;
    p->angle = p->target_angle = dir;
    p->thrust = p->max_speed = speed;
    p->life = p->life_total = life;
    p->x = x;
    p->y = y;
    // Takes the animation already resolved; callers pass res_slot_get(slot).
    ent_set_anim(p, anim);
    p->flags = flags;
}

bool anim_is(const Entity* e, Animation* slot) { return e->anim.anim && e->anim.anim == slot; }

// Clears only the neighbours' links back to e, so neither keeps a pointer to it; e's own links
// stay set.
void unlink_chain(Entity* e) {
    if (e->follower) e->follower->leader = nullptr;
    if (e->leader) e->leader->follower = nullptr;
}

// count pieces of size w by h, random direction, speed base + rand(spread) / 100,
// life l0 + rand(lr), the anim, the flags.
void pieces(const Entity* e, int count, uint32_t w, uint32_t h, float base, int spread, int l0, int lr,
            Animation** slot, uint32_t flags) {
    // For example, base 1 with spread 100 gives speeds from 1 up to about 2.
    for (int i = 0; i < count; ++i) {
        float a = rand_angle();
        float s = base + math_rand(spread) / 100.0f;
        int32_t l = l0 + math_rand(lr);
        set_piece(piece(0), e->x, e->y, w, h, a, s, l, res_slot_get(slot), flags);
    }
}

void debris(Entity* e) {
    // The effect is chosen by e's animation. Every branch except the last unlinks e from its
    // chain.
    if (anim_is(e, g_slot_jor_body) || anim_is(e, g_slot_jor_head) || anim_is(e, g_slot_dfly)) {
        pieces(e, 5, 32, 32, 1, 100, 30, 20, &g_slot_jor_puff, 0x1210);
        unlink_chain(e);
    } else if (anim_is(e, g_slot_zero) || anim_is(e, g_slot_shard)) {
        pieces(e, 5, 32, 32, 1, 100, 30, 20, &g_slot_zeroc, 0x1210);
        unlink_chain(e);
    } else if (anim_is(e, g_slot_bubble)) {
        pieces(e, 10, 32, 32, 0.1f, 300, 30, 20, &g_slot_bubblec, 0x2210);
        unlink_chain(e);
    } else if (anim_is(e, g_slot_waterel)) {
        for (int i = 0; i < 6; ++i) {
            float a = rand_angle();
            float ox = static_cast<float>(math_rand(30) - 15);
            float oy = static_cast<float>(math_rand(30) - 15);
            float s = 0.1f + math_rand(200) / 100.0f;
            int32_t l = 30 + math_rand(20);
            // Each of these pieces is offset up to 15 units from e's centre and requested with
            // pending 1.
            set_piece(piece(1), e->x + ox, e->y + oy, 128, 128, a, s, l, res_slot_get(&g_slot_zeroc), 0x2210);
        }
        pieces(e, 6, 16, 16, 1, 300, 50, 20, &g_slot_bubblec, 0x2210);
        unlink_chain(e);
    } else if (anim_is(e, g_slot_wow)) {
        pieces(e, 10, 64, 64, 0.1f, 200, 30, 20, &g_slot_wowc, 0x1210);
        unlink_chain(e);
    } else if (anim_is(e, g_slot_w5b)) {
        for (int i = 0; i < 10; ++i) {
            float a = rand_angle();
            float d = static_cast<float>(math_rand(40));
            int32_t l = 30 + math_rand(20);
            // Still pieces scattered within 40 units, facing their offset direction.
            Entity* p = piece(0);
            set_piece(p, e->x + d * std::cos(a), e->y + d * std::sin(a), 64, 64, a, 0, l, res_slot_get(&g_slot_w5b),
                      0x1210);
        }
        unlink_chain(e);
    } else if (anim_is(e, g_slot_pearl)) {
        pieces(e, 10, 64, 64, 0.1f, 200, 30, 20, &g_slot_intro, 0x1210);
        unlink_chain(e);
    } else if (anim_is(e, g_slot_deva)) {
        pieces(e, 10, 64, 64, 0.1f, 200, 30, 20, &g_slot_devac, 0x1210);
        unlink_chain(e);
    } else if (anim_is(e, g_slot_ether)) {
        // Pieces are half the entity's size.
        pieces(e, 10, e->width >> 1, e->height >> 1, 0.1f, 200, 30, 20, &g_slot_devac, 0x1210);
        unlink_chain(e);
    } else {
        for (int i = 0; i < 10; ++i) {
            float a = rand_angle();
            float s = 1 + math_rand(100) / 100.0f;
            int32_t l = 60 + math_rand(50);
            // The default debris alternates between two slots by parity and is sized from e's
            // height and width, a sixth each.
            set_piece(piece(0), e->x, e->y, e->height / 6, e->width / 6, a, s, l,
                      res_slot_get(i % 2 ? &g_slot_debris_b : &g_slot_debris_a), 0x2210);
        }
        // The ghost of the entity itself.
        set_piece(piece(0), e->x, e->y, e->width, e->height, e->angle, 0, 20, e->anim.anim, 0x1210);
    }
}

void boss_defeat(const Entity* e) {
    flash_add("Boss defeated", 120);
    // Ten spinning clouds lie within 30 units and ten glimmers sit on a ring of radius 30; all
    // live 120 to 139 ticks.
    for (int i = 0; i < 10; ++i) {
        float a = rand_angle();
        float d = static_cast<float>(math_rand(30));
        int32_t l = 120 + math_rand(20);
        Entity* p = piece(1);
        set_piece(p, e->x + d * std::cos(a), e->y + d * std::sin(a), 64, 64, a, 0.5f, l, res_slot_get(&g_slot_cloud),
                  0x1210);
        p->state = ES_SPIN;
    }
    for (int i = 0; i < 10; ++i) {
        float a = rand_angle();
        int32_t l = 120 + math_rand(20);
        Entity* p = piece(1);
        set_piece(p, e->x + 30 * std::cos(a), e->y + 30 * std::sin(a), 16, 16, a, 2, l,
                  res_slot_get(&g_slot_glimmer_b), 0x1210);
        p->state = ES_NONE;
    }
}

// The death of a destructible entity whose hull is gone. False when the entity was destroyed here.
bool die(Entity* e) {
    bool boss = e == g_boss;
    if (boss) {
        // g_boss is cleared before the effects, so later code this tick sees no boss.
        g_boss = nullptr;
        // A boss that dies while charging leaves no warning banner up.
        g_boss_charging = 0;
        boss_defeat(e);
    }
    if (boss || e == g_player) snd_play("bigexp", 1);
    else if (e->state != ES_SHIELD_ORB && e->state != ES_PICKUP) snd_play("smallexp", 1);

    // An orb or pickup is replaced by a 50-tick piece that keeps its heading and max_speed. A
    // pickup's piece carries is_item and the kind. e is destroyed here, and the false return tells
    // ent_update not to touch e again.
    if (e->state == ES_SHIELD_ORB || e->state == ES_PICKUP) {
        Entity* p = piece(0);
        bool orb = e->state == ES_SHIELD_ORB;
        set_piece(p, e->x, e->y, e->width, e->height, e->target_angle, 0, 50,
                  res_slot_get(orb ? &g_slot_sorb : &g_slot_pws), 0x1210);
        p->max_speed = e->max_speed;
        if (!orb) {
            p->is_item = 1;
            p->powerup_kind = e->powerup_kind;
        }
        e->flags |= EF_DEAD;
        ent_destroy(e);
        return false;
    }
    // Any other death only marks e dead and returns true, so ent_update continues to its dead
    // branch for drops, score and destruction.
    e->flags |= EF_DEAD;
    float a = rand_angle();
    set_piece(piece(0), e->x, e->y, e->radius, e->radius, a, 0, 50, res_slot_get(&g_slot_shockwave), 0x1210);
    if (g_cfg_flashes) fade_set(1, 1, 1, 1);
    for (int i = 0; i < 20; ++i) {
        uint32_t r = math_rand(2) + 1;
        float d = rand_angle();
        float s = 2 + math_rand(100) / 100.0f;
        int32_t l = 30 + math_rand(30);
        set_piece(piece(0), e->x, e->y, 4 * r, 8 * r, d, s, l, res_slot_get(&g_slot_shot_a), 0x1210);
    }
    debris(e);
    a = rand_angle();
    Entity* p = piece(0);
    set_piece(p, e->x, e->y, 64, 64, a, 0, 60, res_slot_get(&g_slot_playere), 0x1210);
    // The large flash and five small ones, all 60 ticks and in the grow state.
    p->state = ES_GROW;
    for (int i = 0; i < 5; ++i) {
        a = rand_angle();
        p = piece(0);
        set_piece(p, e->x, e->y, 16, 16, a, 2, 60, res_slot_get(&g_slot_playere), 0x1210);
        p->state = ES_GROW;
    }
    return true;
}

void ease(float target, float* shown) {
    *shown += (target - *shown) / 5;
    if (std::fabs(target - *shown) < 1) *shown = target;
}

}  // namespace

void ent_update(Entity* e) {
    animprops_update(&e->anim);
    ent_behave(e);
    // A trail piece appears on a roll of 3 and only while half the life exceeds 1; since life is
    // an integer, that means life 3 or more. The piece gets half the size, speed and remaining
    // life.
    if ((e->flags & EF_TRAIL) && math_rand(10) == 3 && e->life * 0.5 > 1) {
        Entity* t = ent_create(nullptr, 0);
        if (t) {
            t->width = static_cast<uint32_t>(e->width * 0.5);
            t->height = static_cast<uint32_t>(e->height * 0.5);
            t->angle = t->target_angle = e->angle;
            t->x = e->x;
            t->y = e->y;
            t->thrust = t->max_speed = e->thrust * 0.5f;
            t->life = t->life_total = static_cast<int32_t>(e->life * 0.5);
            ent_set_anim(t, res_slot_get(&g_slot_glimmer_a));
            t->flags = 0x1010;
        }
    }
    ent_move(e);
    // Charge rises by one per tick up to reload, only for entities with a weapon.
    if (e->weapon && e->charge < e->reload) ++e->charge;
    // Only a positive life counts down, and reaching 0 kills; a life of 0 or below never expires.
    if (e->life > 0) {
        --e->life;
        if (e->life == 0) e->flags |= EF_DEAD;
    }
    // Taken before easing, so they are the full gap between actual and shown values.
    float dh = e->hull - e->shown_hull;
    float ds = e->shield - e->shown_shield;
    ease(e->hull, &e->shown_hull);
    ease(e->shield, &e->shown_shield);
    if (e == g_player) {
        // The HUD gauges fall a tenth of the gap per tick but jump up at once.
        g_hud_hull_gauge += (e->shown_hull - g_hud_hull_gauge) / 10;
        if (e->shown_hull > g_hud_hull_gauge) g_hud_hull_gauge = e->shown_hull;
        g_hud_shield_gauge += (e->shown_shield - g_hud_shield_gauge) / 10;
        if (e->shown_shield > g_hud_shield_gauge) g_hud_shield_gauge = e->shown_shield;
        g_hud_hull_pulse = dh / 100;
        g_hud_shield_pulse = ds / 100;
    }
    if ((e->flags & EF_DESTRUCTIBLE) && e->hull <= 0) {
        // After a false return e is already destroyed and must not be touched.
        if (!die(e)) return;
    }
    if (!(e->flags & EF_DEAD)) return;
    if (e == g_player) {
        // The next ship appears where this one died, with hull and shield carried as 100. Game
        // over is announced only once lives drop below 0.
        g_spawn_x = e->x;
        g_spawn_y = e->y;
        g_carried_hull = g_carried_shield = 100;
        g_player = nullptr;
        g_lives -= 1;
        flash_add("Player destroyed", 120);
        if (g_lives < 0) flash_add("Game over", 120);
    } else if (e->flags & EF_HOSTILE_SIDE) {
        if (e->orb_drops != 0) spawn_shield_orb(e);
        if (e->powerup_kind != 0 && e->state != ES_PICKUP) spawn_weapon_pickup(e);
    }
    // Score is added for every entity that reaches here dead, the player included.
    if (e->score_value != 0) g_level_points += e->score_value;
    ent_destroy(e);
}

void player_respawn() {
    // Waits while a player exists or the screen tick count is 298 or less.
    if (g_player || g_screen_ticks <= 298) return;
    Entity* ship = ent_create("player", 1);
    if (!ship) return;  // no record to be had: the next call tries again
    g_player = ship;
    ship->width = ship->height = 32;
    ship->angle = ship->target_angle = 0;
    ship->x = g_spawn_x;
    ship->y = g_spawn_y;
    ship->max_speed = 3;
    ship->thrust = 0;
    ent_set_anim(ship, res_slot_get(&g_slot_player));
    ship->flags = EF_PLAYER_SIDE | EF_DESTRUCTIBLE;
    ship->state = ES_PLAYER_SHIP;
    // The hull and shield, both their shown values and the HUD gauges, start at the carried
    // values, so the gauges do not ease up from an old level.
    ship->hull = ship->shown_hull = g_hud_hull_gauge = g_carried_hull;
    ship->shield = ship->shown_shield = g_hud_shield_gauge = g_carried_shield;
    ent_set_weapon(ship, 1);
    if (g_cfg_flashes) fade_set(1, 1, 1, 1);
    g_screen_ticks = 300;
}

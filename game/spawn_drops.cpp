// The drop spawners: shield orbs and weapon pickups left by dead hostiles, and firework sparks.
#include "engine/res.h"
#include "game/spawn.h"

namespace {

// Tossed drops get these flags by plain assignment at the end of toss, so whatever flags
// ent_create set are replaced.
constexpr uint32_t kEnemy = EF_HOSTILE_SIDE | EF_DESTRUCTIBLE | EF_HOSTILE_UNIT;

// A drop tossed from the source's position: the common part of orbs and pickups.
void toss(Entity* e, const Entity* source, Animation* anim, float angle, uint32_t state) {
    e->width = e->height = 24;
    e->angle = e->target_angle = angle;
    e->x = source->x;
    e->y = source->y;
    // Each velocity component is spread around zero: a draw of 1200 gives +40, a draw of 300 gives
    // -50.
    e->vx = (math_rand(1600) - 800) / 10.0f;
    e->vy = (math_rand(1600) - 800) / 10.0f;
    e->thrust = 0;
    e->max_speed = 3;
    e->state = state;
    e->hull = e->shown_hull = e->max_hull = 1;
    e->shield = e->shown_shield = e->max_shield = 0;
    e->score_value = 0;
    e->life = e->life_total = -1;
    e->scratch0 = e->scratch1 = 0;
    ent_set_anim(e, anim);
    e->flags = kEnemy;
}

}  // namespace

void spawn_shield_orb(Entity* source) {
    if (!source) return;
    // One orb per unit of orb_drops, so zero or a negative count drops none; a failed ent_create
    // ends the loop, and the remaining orbs are not made.
    for (int32_t i = 0; i < source->orb_drops; ++i) {
        Entity* e = ent_create(nullptr, 1);
        if (!e) return;
        toss(e, source, res_slot_get(&g_slot_sorb), -1.570796f, ES_SHIELD_ORB);
        // A negative contact damage heals, as the trailing comment says.
        e->contact_damage = -15;  // touching it heals 15 shield
        e->param = 360 + math_rand(120);
    }
}

void spawn_weapon_pickup(Entity* source) {
    if (!source) return;
    Entity* e = ent_create(nullptr, 1);
    if (!e) return;
    toss(e, source, res_slot_get(&g_slot_pws), 0, ES_PICKUP);
    e->is_item = 1;
    // The pickup carries the dead source's kind, not a random one.
    e->powerup_kind = source->powerup_kind;
    e->contact_damage = 0;
    e->param = 480 + math_rand(120);
}

void spawn_debris(Entity* source) {
    if (!source) return;
    Entity* e = ent_create_particle(nullptr, 0);
    if (!e) return;
    // scratch1 selects the spark: 1, 2 and 3 each have their own animation, and any other value
    // gets the glimmer; for example, scratch1 = 2 gives the cloud at 12 pixels.
    Animation** slot = source->scratch1 == 1   ? &g_slot_wowc
                       : source->scratch1 == 2 ? &g_slot_cloud
                       : source->scratch1 == 3 ? &g_slot_tritonc
                                               : &g_slot_glimmer_a;
    uint32_t size = (source->scratch1 >= 1 && source->scratch1 <= 3) ? 12 : 32;
    e->width = e->height = size;
    e->state = ES_FIREWORK_SPARK;
    // math_rand(628) / 100 yields an angle from 0 to about 6.28 radians, so the spark can fly off
    // in any direction.
    e->angle = e->target_angle = math_rand(628) / 100.0f;
    e->x = source->x;
    e->y = source->y;
    e->thrust = 2 + math_rand(200) / 100.0f;
    e->max_speed = 6;
    e->life = e->life_total = 60;
    ent_set_anim(e, res_slot_get(slot));
    // OR keeps the flags ent_create_particle set, unlike toss, which overwrites them.
    e->flags |= EF_NO_COLLISION | EF_FADE_IN_OUT | EF_ADDITIVE;
    e->hull = 0;
    e->scratch1 = source->scratch1;
}

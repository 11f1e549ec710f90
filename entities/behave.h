// What the weapons and the behaviour files share: the effect recipes, the flag sets and a few
// creation helpers.
#pragma once
#include <cstdint>

#include "engine/anim.h"
#include "entities/ent.h"

namespace beh {

constexpr float kQuarter = 1.570796f;
constexpr float kTurn = 6.283184f;
constexpr float kPi = 3.141592653589793f;

constexpr uint32_t kSpark = EF_ADDITIVE | EF_PARTICLE | EF_NO_COLLISION;
constexpr uint32_t kGlow = EF_ADDITIVE | EF_FADE_IN_OUT | EF_NO_COLLISION;
constexpr uint32_t kLight = EF_ADDITIVE | EF_NO_COLLISION;

int32_t d();
float rand_angle();

// A particle (the dummy record at the particle limit or when no record can be had) or a full
// entity (the dummy only when no record can be had).
Entity* particle(uint8_t pending);
Entity* entity(uint8_t pending);

// Sets the common fields of a new record: size, facing (angle and target), position, speed
// (thrust and max_speed), life (life and life_total), sprite (by slot, loaded on first use; null
// for none), flags.
void setup(Entity* e, uint32_t w, uint32_t h, float facing, float x, float y, float speed, int32_t life,
           Animation** sprite, uint32_t flags);

// Face the point of another entity: target_angle towards it.
void face(Entity* e, const Entity* target);

// The recipes.
void exhaust(Entity* e);
void exhaust_fighter(Entity* e);
void exhaust_ending(Entity* e);
void sparkle(Entity* e);

// Behaviour groups, each returns true when it handled the state.
bool behave_player(Entity* e);
bool behave_enemy(Entity* e);
bool behave_shot(Entity* e);
// The bosses, their parts and the sub-bosses (entities/boss_common.cpp dispatches to the worlds).
bool behave_boss(Entity* e);
bool behave_boss_w1(Entity* e);
bool behave_boss_w2(Entity* e);
bool behave_boss_w3(Entity* e);
bool behave_boss_w4(Entity* e);
bool behave_boss_w5(Entity* e);
bool behave_boss_w6(Entity* e);

}  // namespace beh

// Spawners: each creates one kind of game object, or one fixed group of them, fully set up.
#pragma once
#include "entities/ent.h"

// Drops of a hostile entity removed dead.
void spawn_shield_orb(Entity* source);
void spawn_weapon_pickup(Entity* source);
// A firework spark at the source's position.
void spawn_debris(Entity* source);

// Spawners: each creates one kind of game object, or one fixed group of them, fully set up, and
// adds its allowance to the par time of the current node.
#pragma once
#include <cstdint>

#include "entities/ent.h"

// Level content (the spawn lists).
Entity* spawn_drone();
void spawn_zoomer();
void spawn_fighter();
void spawn_snowman();
void spawn_shard();
void spawn_wow();
void spawn_cloud_enemy();
Entity* spawn_ether();
void spawn_dfly();
void spawn_bee();
Entity* spawn_bubble();
void spawn_starfish();
// A pickup carrier holding pickup kind p (2..6 weapon, 7 shields, 8 points, 9 extra life).
void spawn_carrier(int32_t p);
void spawn_carrier_armed();
void spawn_dronel();
void spawn_beehive();
void spawn_waterel();
void spawn_snowhead();
void spawn_harrier();
void spawn_deva();
void spawn_triton();
void spawn_jormungand();
void spawn_pearl();
void spawn_zero();
void spawn_satellite();
void spawn_freya();
void spawn_wall_blocka();
void spawn_wall_blockb();
void spawn_wall_blockc();
void spawn_wall_blockd();
void spawn_wall_blocke();

// Minions released during play; the releasing behaviour places and links them. Null when no
// record could be had.
Entity* spawn_snowman_minion();
Entity* spawn_bee_minion();
Entity* spawn_freya_orb();

// Drops of a hostile entity removed dead.
void spawn_shield_orb(Entity* source);
void spawn_weapon_pickup(Entity* source);
// A firework spark at the source's position.
void spawn_debris(Entity* source);

// Decorations of the level, tutorial, intro and ending screens.
void spawn_streak();
void spawn_ambient_glimmer();
void spawn_ambient_cloud();
void spawn_ambient_sparks();
void spawn_ambient_playere();
void spawn_tutorial_glimmer_a();
void spawn_tutorial_glimmer_b();
void spawn_ending_particle();
void spawn_ending_glimmer();
void spawn_ending_cloud();

// Adds s seconds to the par time of node g_node (nothing when no node is current).
void level_add_par_time(int32_t s);
// The current world's ambience, once per tick of the level screen (EnviroEffects on).
void level_ambient_spawn();

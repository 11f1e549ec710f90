// What the entity module's files share among themselves.
#pragma once
#include <vector>

#include "entities/ent.h"

// Serial of the ticking pass in progress, 0 outside one. Records created while it runs carry it
// and take no part in that pass's collisions.
extern uint32_t g_ent_pass_serial;
extern uint32_t g_ent_pass_counter;
// 1 while a pass (ticking or not) walks the live list: removals are deferred.
extern uint8_t g_ent_in_pass;
// Records removed during a pass: out of the lists, freed (and every link to them cleared) when
// the pass ends, so that nothing walked later in the pass reads freed memory.
extern std::vector<Entity*> g_ent_graveyard;
void ent_bury_graveyard();

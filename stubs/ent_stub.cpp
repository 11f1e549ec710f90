// Stand-in for the entity module.
#include "entities/ent.h"

void ent_init() {}
void ent_cleanup() {}
void ent_merge_pending() {}
void ent_cache_one() {}
void player_respawn() {}

// Entities: the record, its lists and pool.
#pragma once
#include <cstdint>

void ent_init();
void ent_cleanup();
void ent_merge_pending();
void ent_cache_one();
void player_respawn();

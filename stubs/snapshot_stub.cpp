// Stand-in for the saved game: nothing is saved and nothing loads.
#include "game/snapshot.h"

int32_t snapshot_save() { return 0; }
int32_t snapshot_load() { return 0; }

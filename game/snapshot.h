// The saved game: one suspended run in resource/snapshot.qar, loadable once.
#pragma once
#include <cstdint>

// 1 when the run was written and rotated in, else 0.
int32_t snapshot_save();
// 1 when the run was restored (the file is then deleted), else 0.
int32_t snapshot_load();

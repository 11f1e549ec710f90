// Stand-in for the sound module.
#include "engine/snd.h"

uint8_t g_snd_installed = 0;

int32_t snd_init() { return 0; }
void snd_exit() {}
void snd_update() {}
void snd_play(const char*, int) {}

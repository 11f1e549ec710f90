// Music and sound effects.
#pragma once
#include <cstdint>

extern uint8_t g_snd_installed;

int32_t snd_init();
void snd_exit();
void snd_update();
void snd_play(const char* name, int sfx);

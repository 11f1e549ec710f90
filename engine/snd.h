// Music and sound effects: named sound containers over Ogg clips, fades and volumes.
#pragma once
#include <cstdint>

#include "engine/list.h"
#include "engine/ogg.h"

enum SoundFlags : uint32_t {
    SND_PLAYING = 1,
    SND_FADE_IN = 2,        // volume +10 a tick up to 255
    SND_FADE_OUT_FAST = 4,  // volume -10 a tick
    SND_FADE_OUT_SLOW = 8,  // volume -2 a tick
};

struct SoundContainer {
    OggClip* clip = nullptr;  // owned
    uint8_t* data = nullptr;  // the Ogg Vorbis bytes (owned; the clip reads them)
    uint32_t flags = 0;
    int32_t volume = 0;  // own level 0..255, scaled by the setting
};

// Every clip plays with this stream buffer, pan and speed.
constexpr int32_t SND_BUFFER_BYTES = 32768;
constexpr int32_t SND_PAN = 127;
constexpr int32_t SND_SPEED = 1000;

extern ListNode* g_snd_music;
extern ListNode* g_snd_sfx;
extern char* g_snd_current_music;
extern uint8_t g_snd_music_off;
extern uint8_t g_snd_installed;

int32_t snd_init();
void snd_exit();
// Plays a music track (fading every other one out) or an effect (loaded on first use).
SoundContainer* snd_play(const char* name, int sfx);
// The sound tick: feeds every playing clip and runs the fades.
void snd_update();
void snd_fade_music();
void snd_apply_volumes();

SoundContainer* snd_container_new(const char* name, int sfx);
void snd_container_free(SoundContainer* c);
SoundContainer* snd_load(const char* name, int sfx);
void snd_set_current_music(const char* name);
void snd_resume_music();
void snd_start(SoundContainer* c, int sfx);
void snd_stop(SoundContainer* c, int halt);
void snd_halt(SoundContainer* c);
void snd_halt_list(int sfx);
void snd_clear_all();

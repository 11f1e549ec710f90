// The library's own audio streams, counted: how often each stream handed out a free buffer.
#pragma once
#include <allegro.h>

#include <map>

#include "engine/ogg.h"

struct LibraryAudio {
    static std::map<AUDIOSTREAM*, int>& refills() {
        static std::map<AUDIOSTREAM*, int> m;
        return m;
    }
    static AUDIOSTREAM* play(int samples, int bits, int stereo, int freq, int vol, int pan) {
        AUDIOSTREAM* s = play_audio_stream(samples, bits, stereo, freq, vol, pan);
        if (s) refills()[s] = 0;
        return s;
    }
    static void* get_buffer(AUDIOSTREAM* s) {
        void* b = get_audio_stream_buffer(s);
        if (b) refills()[s]++;
        return b;
    }
    static void free_buffer(AUDIOSTREAM* s) { free_audio_stream_buffer(s); }
    static void stop(AUDIOSTREAM* s) {
        refills().erase(s);
        stop_audio_stream(s);
    }
    static void adjust(AUDIOSTREAM* s, int vol, int pan, int speed, int loop) { adjust_sample(s->samp, vol, pan, speed, loop); }
    static void install() {
        static const OggBackend b = {play, get_buffer, free_buffer, stop, adjust};
        refills().clear();
        ogg_set_backend(&b);
    }
    static int of(OggClip* clip) {
        auto it = clip && clip->stream ? refills().find(clip->stream) : refills().end();
        return it == refills().end() ? -1 : it->second;
    }
};

#include <dlfcn.h>
#include <link.h>

#include <cstring>

// The library loads its ALSA driver as a module and unloads it at exit; a block that the module
// still points to at that moment then looks leaked to the leak checker, which runs after the
// unload. Keeping the module mapped keeps that pointer visible.
inline void pin_library_sound_module() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && strstr(info->dlpi_name, "alleg-alsadigi")) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/settings.h"
#include "engine/snd.h"
#include "support/support.h"

// The game's sound on the library's real driver over the given ALSA device, at full volumes,
// with the library's streams counted. Use with ASSERT_NO_FATAL_FAILURE.
inline void start_game_sound(const char* alsa_device) {
    ASSERT_EQ(chdir(SOLVAR_BINARY_DIR), 0);
    ASSERT_EQ(allegro_init(), 0) << "the library needs an X display";
    test_install_box_recorder();
    set_config_string("sound", "alsa_device", alsa_device);
    g_cfg_audio_enable = 1;
    g_cfg_music_vol = 255;
    g_cfg_sound_vol = 255;
    LibraryAudio::install();
    ASSERT_EQ(snd_init(), 1);
    ASSERT_EQ(g_snd_installed, 1);
    pin_library_sound_module();
}
